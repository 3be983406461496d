#include "platform/posix/state_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace wendrix {
namespace {

// A folder of ours alone: made if missing, and refused when it is a link, another user's, or
// open to others who could change what we keep there.
bool ensureFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
    if ((st.st_mode & 0077) != 0 && chmod(path.c_str(), 0700) != 0) return false;
    return true;
}

}  // namespace

std::string runtimeStateFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string base;
    if (runtime && *runtime == '/') {
        base = std::string(runtime) + "/wendrix";
    } else {
        const char* tmp = std::getenv("TMPDIR");
        base = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/wendrix-" + std::to_string(geteuid());
    }
    if (!ensureFolder(base)) throw std::runtime_error("cannot use the folder " + base);
    return base;
}

}  // namespace wendrix
