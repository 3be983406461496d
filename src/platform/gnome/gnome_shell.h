// The conversation with the program's GNOME Shell extension (wendrix@ketravo) over the session
// bus (sd-bus): plain method calls on its object, windows named by Mutter's window id, every
// text passed as D-Bus data. Every call has a deadline: a Shell that does not answer in time is
// an error, never a hang. Only GNOME Shell itself is believed: the extension's name must be held
// by the connection that holds org.gnome.Shell, and every call goes to that connection.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <systemd/sd-bus.h>

namespace wendrix::gnome {

// The extension's names, written the same in extension.js.
inline constexpr const char* kShellService = "org.ketravo.Wendrix.GnomeShell";
inline constexpr const char* kShellPath = "/org/ketravo/Wendrix/GnomeShell";
inline constexpr const char* kShellInterface = "org.ketravo.Wendrix.GnomeShell";
inline constexpr const char* kGnomeShellService = "org.gnome.Shell";
// The most windows one list is read with: an answer beyond it is no Shell's.
inline constexpr std::size_t kMaxWindows = 100'000;

// One of the Shell's windows as the extension reports it.
struct ShellWindow {
    std::uint64_t id = 0;  // Mutter's window id
    std::string title;
    std::uint32_t pid = 0;
    bool minimized = false, skipTaskbar = false;
    bool hidden = false;  // hidden through the extension (and still minimized)
    bool above = false;
    int workspace = -1;  // -1: on every workspace
    int x = 0, y = 0, width = 0, height = 0;
    std::string wmClass;
    bool focused = false;
};

struct HideResult {
    bool found = false, wasVisible = false, hidden = false;
};

class Shell {
public:
    // Connects to the session bus. Throws std::runtime_error when there is none, when the
    // extension's name has no owner (GNOME Shell without the extension enabled), or when its
    // owner is not GNOME Shell.
    Shell();
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // Topmost first, each id once (a repeated one is dropped). All of these throw RuntimeError
    // when the Shell does not answer in time, or says why it cannot.
    std::vector<ShellWindow> list();
    HideResult hide(std::uint64_t id);
    // found, wasVisible
    std::pair<bool, bool> unhide(std::uint64_t id, bool minimize, bool activate);
    // Whether the window was found and has the focus now (a hidden one stays hidden: true).
    bool activate(std::uint64_t id);
    bool setAbove(std::uint64_t id, bool above);
    // Always on Top for this process's window of that title, also when the Shell lists it only
    // later; whether it is listed now.
    bool setOwnAbove(const std::string& title, bool above);
    bool move(std::uint64_t id, int x, int y, int width, int height);
    bool close(std::uint64_t id);

    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

private:
    sd_bus_message* call(const char* method, const char* signature, ...);
    bool answerBool(const char* method, std::uint64_t id);
    std::string nameOwner(const char* name);
    // Why a call failed, in words: the Shell left the bus, the extension went, no answer in time.
    std::string failure(const char* method, int r, const sd_bus_error& error);

    sd_bus* bus_ = nullptr;
    std::string shellOwner_;  // GNOME Shell's unique name on the bus
    std::chrono::milliseconds timeout_{5000};
};

// The line that tells the user how to let the program reach GNOME's windows, from what GNOME
// Shell says of the extension (org.gnome.Shell.Extensions): not installed, switched off, out of
// date, failed; empty when the Shell does not say.
std::string extensionAdvice();

}  // namespace wendrix::gnome
