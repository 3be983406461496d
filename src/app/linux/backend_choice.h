// Which desktop the Linux program manages, chosen at start-up by the session it finds:
//
//   WENDRIX_BACKEND=x11|kwin|sway|gnome|wlr|sim  that one, whatever the session
//   a Wayland session with $SWAYSOCK       sway (the i3 IPC protocol)
//   a Wayland session with KWin on D-Bus   kwin (KWin's scripting)
//   a GNOME Wayland session whose Shell    gnome (the program's Shell extension
//     runs our extension                     wendrix@ketravo); GNOME without it: x11 on
//                                            XWayland with the notice below, and how to
//                                            enable the extension
//   a Wayland compositor that offers the   wlr (labwc, wayfire, Hyprland, niri ...)
//     foreign-toplevel protocols (read
//     from its globals)
//   any other Wayland session              x11 on XWayland, with a notice that only the
//                                          X11 windows are reachable there
//   an X11 session                         x11 (EWMH), i3 included
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/winsys/window_system.h"

namespace wendrix {

enum class Backend { X11, KWin, Sway, Gnome, Wlr, Sim };
const char* backendName(Backend backend);

// What the choice looks at; from the environment, or made up by a test.
struct SessionFacts {
    std::string forced{};          // WENDRIX_BACKEND
    std::string waylandDisplay{};  // WAYLAND_DISPLAY
    std::string sessionType{};     // XDG_SESSION_TYPE
    std::string display{};         // DISPLAY
    std::string swaySocket{};      // SWAYSOCK
    bool demo = false;           // --demo
    // Whether KWin's service is on the session bus; asked only when it decides.
    std::function<bool()> kwinOnBus{};
    std::string currentDesktop{};  // XDG_CURRENT_DESKTOP
    // Whether the extension's name is on the session bus; asked only when it decides.
    std::function<bool()> gnomeExtensionOnBus{};
    // Whether the Wayland display offers zwlr_foreign_toplevel_manager_v1 or
    // ext_foreign_toplevel_list_v1; asked only when it decides.
    std::function<bool()> foreignToplevelsOffered{};
};
SessionFacts sessionFactsFromEnvironment(bool demo);

struct BackendChoice {
    std::optional<Backend> backend;  // none: error says why
    std::string why;                 // for --verbose
    std::string notice;              // set on a Wayland desktop reached through XWayland only
    std::string error;
    std::string hint;                // a second line after the notice: how to do better
};
BackendChoice chooseBackend(const SessionFacts& facts);

// The line on standard error, and the shorter one in the About box, for a Wayland desktop
// whose own windows cannot be reached.
extern const char* const kXWaylandOnlyNotice;
extern const char* const kXWaylandOnlyAboutLine;
// The line after the notice on GNOME when the program's Shell extension is not running.
extern const char* const kGnomeExtensionHint;

// Whether a bus name has an owner on the session bus (within a short timeout).
bool sessionBusHasName(const char* name);

// Defined by the KWin backend (its library wendrix_kwin, linked in when it is built): the
// KWin desktop, or std::runtime_error when KWin's scripting cannot be reached.
std::shared_ptr<WindowSystem> makeKWinDesktop();
bool kwinBackendBuilt();
// Defined by the GNOME backend (wendrix_gnome): the GNOME Shell desktop through the
// extension, or std::runtime_error when the extension cannot be reached.
std::shared_ptr<WindowSystem> makeGnomeDesktop();
bool gnomeBackendBuilt();
bool wlrBackendBuilt();

// Runs when the desktop's connection is lost under the running program (the X display, sway's
// socket, or the Wayland connection of the wlr backend), whichever backend is in use.
void setDesktopLostHandler(const std::function<void(const std::string& message)>& handler);

// Chooses, makes and installs the backend (the demonstration desktop for sim), prints the
// notice and, with verbose, the choice on stderr. Returns 0, or the exit status when there
// is no desktop to manage (it has said why). *native: our Qt windows are windows of the
// same desktop (X11), whose handles the backend knows.
int startDesktop(bool demo, bool verbose, const std::function<std::shared_ptr<WindowSystem>()>& demoDesktop,
                 bool* native);

}  // namespace wendrix
