// The Qt renderer as a module of its own (wendrix-qt.so, carried inside the program), which
// the program loads the first time it must show a window or a message box: a command that
// shows nothing (--list, --hide, an AutoHide pass with nothing to report) never maps Qt's
// libraries nor opens Qt's own connection to the display. This header names what the module
// offers; it includes no Qt.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace wendrix {
class Toolkit;
class TrayIcon;
}

namespace wendrix::qt {

// Raised when this layout changes, so that a program never uses a module of another build.
inline constexpr int kModuleVersion = 4;

struct ModuleApi {
    int version = kModuleVersion;
    // Starts Qt on the display (empty: Qt's own choice) and makes the toolkit. A start Qt
    // cannot make (no display, no platform plugin) calls startFailed with Qt's first line,
    // which must end the process.
    std::shared_ptr<Toolkit> (*makeToolkit)(int& argc, char** argv, bool nativeHandles,
                                            std::function<void(const std::string&)> startFailed) = nullptr;
    // What qt_session.h says of each.
    void (*watchEndSignals)(std::function<void()> end) = nullptr;
    void (*onToolkitExit)(std::function<void()> ended) = nullptr;
    void (*onWaylandConnectionLost)(std::function<void(const std::string& message)> lost) = nullptr;
    void (*watchEventLoop)(int seconds, const std::string& message) = nullptr;
    // The display went away: the toolkit stops touching its widgets.
    void (*detachFromDisplay)(Toolkit& toolkit) = nullptr;
    // The event loop runs `ready` each time the descriptor can be read (the global keys'
    // connection, a second start knocking), until `ready` returns false (the peer is gone).
    void (*watchReadable)(int fd, std::function<bool()> ready) = nullptr;
    // The tray icon (qt_tray.h), once the toolkit is made.
    std::shared_ptr<TrayIcon> (*makeTrayIcon)() = nullptr;
};

}  // namespace wendrix::qt

// The module's one entry point, found with dlsym.
extern "C" const wendrix::qt::ModuleApi* wendrix_qt_module();
inline constexpr const char* kQtModuleEntry = "wendrix_qt_module";
