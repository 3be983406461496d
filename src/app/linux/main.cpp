// wendrix: the Linux program. The real X11 desktop with Qt widgets; without an X display it
// says so and ends, unless asked for the built-in demonstration desktop (--demo).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/app.h"
#include "legal_strings.h"
#include "platform/os/app_info.h"
#include "platform/sim/sim_desktop.h"
#include "platform/forms/toolkit.h"
#include "platform/winsys/window_system.h"
#include "version.h"
#ifdef WENDRIX_HAVE_QT
#include "platform/qt/qt_toolkit.h"
#endif
#ifdef WENDRIX_HAVE_X11
#include "platform/x11/x11_desktop.h"
#endif

namespace {

void describeProgram(const char* argv0) {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) exe = std::filesystem::absolute(argv0);
    wendrix::AppInfo& app = wendrix::App();
    app.title = "Ketravo Wendrix";
    app.path = exe.parent_path().string();
    app.exeName = exe.stem().string();
    app.major = WENDRIX_VERSION_MAJOR;
    app.minor = WENDRIX_VERSION_MINOR;
    app.revision = WENDRIX_VERSION_PATCH;
    // The same lines the Windows build reads from its version information.
    app.legalCopyright = WENDRIX_LEGAL_COPYRIGHT;
    app.legalTrademarks = WENDRIX_LEGAL_TRADEMARKS;
}

// The demonstration desktop: a few ordinary windows, for trying the program without X11.
std::shared_ptr<wendrix::WindowSystem> demoDesktop() {
    auto desk = std::make_shared<wendrix::SimDesktop>();
    const wendrix::DWORD editor = desk->addProcess("/usr/bin/gedit");
    desk->addTaskbar();
    desk->addWindow("Untitled Document 1 - gedit", true, "gedit", editor);
    desk->addWindow("Terminal", true, "xterm", desk->addProcess("/usr/bin/xterm"));
    desk->addWindow("Calculator", true, "gnome-calculator", desk->addProcess("/usr/bin/gnome-calculator"));
    desk->addWindow("Notes (hidden)", false, "gedit", editor);
    return desk;
}

}  // namespace

int main(int argc, char** argv) {
    describeProgram(argv[0]);
    bool demo = false;
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--demo") {
            demo = true;
            continue;
        }
        if (!commandLine.empty()) commandLine += ' ';
        commandLine += arg;
    }
    wendrix::App().commandLine = commandLine;

    bool native = false;
    if (demo) {
        wendrix::setWindowSystem(demoDesktop());
    } else {
#ifdef WENDRIX_HAVE_X11
        try {
            wendrix::setWindowSystem(wendrix::makeX11Desktop(nullptr));
            native = true;
            // Our own windows must be windows of the same X11 desktop.
            setenv("QT_QPA_PLATFORM", "xcb", 1);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "wendrix: %s\n", e.what());
            std::fprintf(stderr, "wendrix: it manages the windows of an X11 desktop (on Wayland, "
                                 "the XWayland ones); run it there, or try it with --demo.\n");
            return 1;
        }
#else
        wendrix::setWindowSystem(demoDesktop());
#endif
    }
#ifdef WENDRIX_HAVE_QT
    wendrix::setToolkit(wendrix::makeQtToolkit(argc, argv, native));
#else
    (void)native;
    std::fprintf(stderr, "wendrix: built without a toolkit\n");
    return 1;
#endif
    wendrix::Main();
    wendrix::toolkit().runEventLoop();
    return 0;
}
