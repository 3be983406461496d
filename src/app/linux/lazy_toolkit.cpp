#include "app/linux/lazy_toolkit.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "platform/qt/qt_module.h"

// The Qt module, carried inside the program (qt_module_embed.S).
extern "C" const unsigned char wendrix_embedded_qt_module[];
extern "C" const unsigned char wendrix_embedded_qt_module_end[];

namespace wendrix {
namespace {

// Loads the module from an anonymous file in memory: nothing outside the program decides
// which code is loaded, and a copy of the program alone is complete. Null, with the reason
// in why, when it cannot be loaded.
const qt::ModuleApi* loadEmbeddedModule(std::string& why) {
    const size_t size = static_cast<size_t>(wendrix_embedded_qt_module_end - wendrix_embedded_qt_module);
    const int fd = memfd_create("wendrix-qt.so", MFD_CLOEXEC);
    if (fd < 0) {
        why = std::string("no memory file for it: ") + std::strerror(errno);
        return nullptr;
    }
    for (size_t done = 0; done < size;) {
        const ssize_t n = write(fd, wendrix_embedded_qt_module + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why = std::string("cannot write it to memory: ") + std::strerror(errno);
            close(fd);
            return nullptr;
        }
        done += static_cast<size_t>(n);
    }
    // RTLD_NOW: a module that does not fit this program is refused here, not halfway. The
    // descriptor stays open: the mapping keeps what it needs either way.
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        why = error ? error : "it cannot be loaded";
        close(fd);
        return nullptr;
    }
    close(fd);
    using Entry = const qt::ModuleApi* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(handle, kQtModuleEntry));
    const qt::ModuleApi* api = entry ? entry() : nullptr;
    if (!api || api->version != qt::kModuleVersion) {
        why = "it belongs to another build of the program";
        return nullptr;
    }
    return api;
}

}  // namespace

LazyQtToolkit::LazyQtToolkit(char* argv0, bool nativeHandles, std::function<void(const std::string&)> startFailed)
    : argv_{argv0, nullptr}, native_(nativeHandles), startFailed_(std::move(startFailed)) {}

Toolkit& LazyQtToolkit::real() {
    if (real_) return *real_;
    std::string why;
    module_ = loadEmbeddedModule(why);
    if (!module_) startFailed_("cannot load its window toolkit: " + why);
    real_ = module_->makeToolkit(argc_, argv_, native_, startFailed_);
    if (pointer_) real_->setMousePointer(pointer_);
    if (onStarted_) onStarted_(*module_);
    for (auto& use : std::exchange(waiting_, {})) use(*module_);
    return *real_;
}

void LazyQtToolkit::whenStarted(std::function<void(const qt::ModuleApi&)> use) {
    if (started()) use(*module_);
    else waiting_.push_back(std::move(use));
}

TrayIcon& LazyQtTrayIcon::real() {
    if (!real_) {
        toolkit_.real();
        real_ = toolkit_.module()->makeTrayIcon();
    }
    return *real_;
}

void LazyQtToolkit::setMousePointer(int pointer) {
    if (real_) real_->setMousePointer(pointer);
    else pointer_ = pointer;
}

}  // namespace wendrix
