// wendrix: the Linux program. The real desktop (X11, sway, KDE Plasma or GNOME, see
// backend_choice.h) with Qt widgets, or the built-in pretend desktop (--demo); the task
// commands (--list, --hide ...) need no widgets; --help and --version need no display. Every start that cannot open its display says so in one line
// and ends with status 1; a display lost while the program runs ends it once, cleanly, with
// its settings saved and status 1.
#include <fcntl.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/linux/backend_choice.h"
#include "core/app.h"
#include "core/command_line.h"
#include "core/console_toolkit.h"
#include "legal_strings.h"
#include "platform/forms/toolkit.h"
#include "platform/os/app_info.h"
#include "platform/os/global_keys.h"
#include "platform/os/text.h"
#include "platform/posix/portal_shortcuts.h"
#include "platform/posix/single_instance.h"
#include "platform/sim/sim_desktop.h"
#include "platform/winsys/window_system.h"
#include "ui/autohide/autohide_run.h"
#include "ui/shortcuts/shortcuts_run.h"
#include "version.h"
#ifdef WENDRIX_HAVE_QT
#include "app/linux/lazy_toolkit.h"
#include "platform/qt/qt_module.h"
#endif
#ifdef WENDRIX_HAVE_X11
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_hotkeys.h"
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

// The demonstration desktop: a few ordinary windows, for trying the program safely.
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

// Descriptors 0 to 2 that were closed when the program started. Each is opened on /dev/null
// at once, so that no connection the program opens (the X socket) takes its number and
// receives what is written there; a closed standard output still fails the command.
bool stdoutClosed = false;

void keepStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        if (fd == 1) stdoutClosed = true;
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd && opened >= 0) close(opened);  // another thread took the number: none here
    }
}

// The command's output to standard output, every write checked; the messages to standard
// error, which has nowhere else to tell of its own failure.
struct StdConsole : wendrix::Console {
    void out(std::string_view t) override {
        if (std::fwrite(t.data(), 1, t.size(), stdout) != t.size()) failed = true;
    }
    void err(std::string_view t) override { std::fwrite(t.data(), 1, t.size(), stderr); }
    bool failed = false;
};

// The exit status once the output is out: what could not be written (a closed output, a
// full disk, a reader gone) makes a command that was done fail, with a line that says so.
int finishOutput(int status, bool writeFailed) {
    const int flushed = std::fflush(stdout);
    const int error = errno;
    if (!stdoutClosed && !writeFailed && flushed == 0 && !std::ferror(stdout)) return status;
    const std::string why = stdoutClosed ? "it is closed" : std::strerror(error);
    std::fprintf(stderr, "wendrix: cannot write to standard output: %s\n", why.c_str());
    return wendrix::kExitFailed;
}

[[noreturn]] void fail(const std::string& message, int status = wendrix::kExitFailed) {
    std::fprintf(stderr, "wendrix: %s\n", message.c_str());
    std::fflush(nullptr);
    std::_Exit(status);
}

// The display the program is to use: -display, else $DISPLAY (empty on a Wayland desktop
// without one). A start with no display of any kind says what would work, and ends.
std::string chosenDisplay(const wendrix::Command& command) {
    if (!command.display.empty()) {
        setenv("DISPLAY", command.display.c_str(), 1);
        return command.display;
    }
    const char* display = std::getenv("DISPLAY");
    if (display && *display) return display;
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* forced = std::getenv("WENDRIX_BACKEND");
    if ((wayland && *wayland) || (forced && *forced)) return {};
    fail("no display to open: DISPLAY is not set. Run wendrix in a graphical session, or "
         "name the X display with -display NAME (wendrix --help tells more).");
}

// The demo's desktop is pretend, its window real: the X display must answer.
void checkDemoDisplay(const std::string& display) {
    if (display.empty()) return;  // Qt's Wayland platform then
    xcb_connection_t* probe = xcb_connect(display.c_str(), nullptr);
    const bool answers = xcb_connection_has_error(probe) == 0;
    xcb_disconnect(probe);
    if (!answers) fail("cannot open the X display \"" + display + "\" (is the X server running?)");
}

#ifdef WENDRIX_HAVE_QT
std::string qtDisplay;
wendrix::LazyQtToolkit* qtToolkit = nullptr;  // the process's toolkit, set once

// A start Qt cannot make (no display, no platform plugin): one line and status 1.
void qtStartFailed(const std::string& message) {
    fail("cannot show its window on the display \"" + qtDisplay + "\": " + message);
}

// A display lost under the running program: the main window unloads without touching a
// widget, saves what the settings say with the last geometry it knew, and the process ends
// once, with status 1, before any static destructor runs.
void displayLost(const std::string& reason) {
    static std::atomic<bool> ending{false};
    if (ending.exchange(true)) return;
    std::fprintf(stderr, "wendrix: %s; the program ends\n", reason.c_str());
    if (qtToolkit && qtToolkit->started()) qtToolkit->module()->detachFromDisplay(qtToolkit->real());
    wendrix::AppExitUnattended(wendrix::kExitFailed);
    std::_Exit(wendrix::kExitFailed);  // AppExit ends the process; this is the guard
}
#endif

// The desktop a copy of the program owns the keys and the tray on: one owner on each.
std::string desktopKey(const std::string& display) {
    if (!display.empty()) return "x11-" + display;
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return std::string("wayland-") + (wayland && *wayland ? wayland : "wayland-0");
}

#ifdef WENDRIX_HAVE_QT
// Reads the descriptor as the event loop runs, from Qt's start on.
void whenReadable(int fd, std::function<bool()> ready) {
    qtToolkit->whenStarted([fd, ready = std::move(ready)](const wendrix::qt::ModuleApi& module) {
        module.watchReadable(fd, ready);
    });
}

// The platform's global keys, read as the event loop runs (X11: a key grab of our own).
void startGlobalKeys(const std::string& display) {
    const std::string backend = wendrix::windowSystem().name();
    if (backend == "kwin" || backend == "gnome") {
        // The desktop portal's global shortcuts, where the desktop offers them.
        try {
            auto keys = std::make_shared<wendrix::PortalShortcuts>();
            whenReadable(keys->fd(), [keys] { return keys->dispatch(); });
            wendrix::setGlobalKeys(keys);
        } catch (const std::exception&) {
            // None: the keys set are said to do nothing, with the commands to bind instead.
        }
        return;
    }
#ifdef WENDRIX_HAVE_X11
    if (backend != "x11") return;
    try {
        auto keys = std::make_shared<wendrix::X11Hotkeys>(display.c_str());
        whenReadable(keys->fd(), [keys] { return keys->dispatch(); });
        wendrix::setGlobalKeys(keys);
    } catch (const std::exception&) {
        // No keys then: the settings' keys are said to be refused when they are applied.
    }
#else
    (void)display;
#endif
}

// The copy that owns the keys and the tray answers a second start by showing its window.
void answerSecondStarts(wendrix::InstanceLock& lock) {
    std::string why;
    if (!lock.claim(&why)) {
        std::fprintf(stderr, "wendrix: a second start cannot show this window: %s\n", why.c_str());
        return;
    }
    whenReadable(lock.fd(), [&lock] {
        lock.dispatch([] { wendrix::ShowMainWindow(); });
        return true;
    });
}
#endif

}  // namespace

int main(int argc, char** argv) {
    keepStandardDescriptors();
    describeProgram(argv[0]);
    const wendrix::Command command = wendrix::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (command.kind) {
    case wendrix::CommandKind::Help: {
        const bool failed = std::fputs(wendrix::UsageText().c_str(), stdout) < 0;
        return finishOutput(wendrix::kExitDone, failed);
    }
    case wendrix::CommandKind::Version: {
        const bool failed = std::printf("%s\n", wendrix::VersionText().c_str()) < 0;
        return finishOutput(wendrix::kExitDone, failed);
    }
    case wendrix::CommandKind::UsageError:
        std::fprintf(stderr, "wendrix: %s (wendrix --help lists the options)\n", command.error.c_str());
        return wendrix::kExitUsage;
    default: break;
    }
    wendrix::App().commandLine = command.rest;
    wendrix::autoHideOptions().waitSeconds = command.waitSeconds;

    // The pretend desktop's commands need no display; its window does.
    const bool needsDisplay = !(command.demo && command.kind != wendrix::CommandKind::Window);
    const std::string display = needsDisplay ? chosenDisplay(command) : std::string();
    if (command.demo && needsDisplay) checkDemoDisplay(display);
    // The desktop: x11, kwin, sway or gnome by the session found (WENDRIX_BACKEND overrides).
    bool native = false;
    if (const int status = wendrix::startDesktop(command.demo, command.verbose, demoDesktop, &native)) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    if (command.kind != wendrix::CommandKind::Window) {
        StdConsole console;
        const int status = wendrix::RunTaskCommand(command, console);
        // The desktop's connection is closed here, everything sent.
        wendrix::setToolkit(nullptr);
        wendrix::setWindowSystem(nullptr);
        return finishOutput(status, console.failed);
    }
    if (command.noPrompt) {
        // The AutoHide pass with no boxes: what it would show goes to standard error, and
        // the Program Manager question is answered No. The pass ends the process.
        StdConsole console;
        wendrix::setToolkit(std::make_shared<wendrix::ConsoleToolkit>(console, false));
        wendrix::Main();
        return wendrix::kExitFailed;  // not reached
    }
    if (command.demo) wendrix::App().title = "Ketravo Wendrix - Demo (a pretend desktop)";
    // A copy that owns the keys and the tray runs already: it shows its window instead (the
    // AutoHide pass runs all the same).
    static wendrix::InstanceLock instance(desktopKey(display));
    const bool autoHide = wendrix::text::equalsIgnoreCase(wendrix::text::trim(command.rest), "/autohide");
    if (!command.demo && !autoHide && instance.askOwnerToShow()) {
        std::fflush(nullptr);
        std::_Exit(wendrix::kExitDone);
    }
    wendrix::SetStartedInBackground(command.background);

#ifdef WENDRIX_HAVE_QT
    qtDisplay = display;
    // Qt starts when the first window or message box is shown; an AutoHide pass with nothing
    // to tell ends without it.
    auto lazy = std::make_shared<wendrix::LazyQtToolkit>(argv[0], native, qtStartFailed);
    qtToolkit = lazy.get();
    bool mainLoaded = false;
    // Exit handlers run in the reverse order of their making: this one must come after the
    // program's state that the unload needs (the settings engine, the forms' registry ...),
    // made by the main window's load.
    auto watchToolkitExit = [] {
        qtToolkit->module()->onToolkitExit(
            [] { displayLost("lost the connection to the X display \"" + qtDisplay + "\""); });
    };
    lazy->onStarted([&mainLoaded, watchToolkitExit](const wendrix::qt::ModuleApi& module) {
        // A signal ends the program without waiting for anybody: a save that fails is reported.
        module.watchEndSignals([] { wendrix::AppExitUnattended(); });
        module.onWaylandConnectionLost([](const std::string&) {
            const char* wayland = std::getenv("WAYLAND_DISPLAY");
            displayLost(std::string("lost the connection to the Wayland display \"") + (wayland ? wayland : "") +
                        "\" (the compositor ended or closed it)");
        });
        module.watchEventLoop(30, "the display does not answer (the main window has waited 30 seconds for it)");
        if (mainLoaded) watchToolkitExit();
    });
    wendrix::setToolkit(lazy);
    wendrix::setDesktopLostHandler([](const std::string& message) { displayLost(message); });
    if (!command.demo) startGlobalKeys(display);
    wendrix::setTrayIcon(std::make_shared<wendrix::LazyQtTrayIcon>(*lazy));
    wendrix::Main();
    mainLoaded = true;
    if (lazy->started()) watchToolkitExit();
    if (!command.demo && wendrix::OwnsKeysOrTray()) answerSecondStarts(instance);
    wendrix::RunUntilExit();
    return 0;
#else
    std::fprintf(stderr, "wendrix: built without a toolkit\n");
    return wendrix::kExitFailed;
#endif
}
