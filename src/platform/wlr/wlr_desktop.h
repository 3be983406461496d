// The window-system services on a compositor of the wlroots family (labwc, wayfire, Hyprland,
// niri ...), through the foreign-toplevel protocols (wlr_toplevels.h).
//
// Top-level windows are the compositor's toplevels, native Wayland and XWayland alike, each
// listed once; the walk puts the most recently activated first (the protocols tell no stacking
// order). A handle stands for one toplevel for the life of this object. Hidden means minimized
// by this program: the window's earlier state and the hide's mark are kept in a file of the
// session (wlr_memory.h), so that a later run lists it as hidden and unhiding restores it. A
// window the user minimized is still a visible task.
//
// What the protocols cannot do, and so this backend cannot: take a window out of the taskbar
// (a hidden window is a minimized one there), name a native Wayland window's process (0:
// unknown; XWayland's windows name theirs through X11), keep a window on top, move a window,
// or reach the taskbar.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/scripted/scripted_desktop.h"

namespace wendrix {

namespace wlr {
class Connection;
class Memory;
class XWaylandProcesses;

struct Window {
    HWND handle = 0;
    std::uint64_t id = 0;  // the connection's serial of the toplevel
    std::string title, appId, identifier;
    DWORD pid = 0;  // ours for our own windows, XWayland's _NET_WM_PID for its; else 0
    bool minimized = false, activated = false;
    bool hidden = false;     // minimized by this program (its memory has it)
    std::uint64_t mark = 0;  // the hide's mark while hidden
    int x = 0, y = 0, width = 0, height = 0;
};
}  // namespace wlr

// Runs when the compositor closes the connection under the running program; by default it
// says so on standard error and ends the process. When the handler returns, the call that met
// the loss raises RuntimeError.
using WlrConnectionLostHandler = std::function<void(const std::string& message)>;
void setWlrConnectionLostHandler(WlrConnectionLostHandler handler);

class WlrDesktop : public ScriptedDesktop<wlr::Window, std::uint64_t> {
public:
    // display: null for $WAYLAND_DISPLAY. Throws std::runtime_error when the display cannot
    // be reached or offers neither foreign-toplevel protocol.
    explicit WlrDesktop(const char* display = nullptr);
    ~WlrDesktop() override;

    const char* name() const override { return "wlr"; }
    HWND FindWindowA(const char* className, const char* windowName) override;
    std::uint64_t HiddenMark(HWND hwnd) override;
    // The compositor's windows now, the most recently activated first.
    std::vector<wlr::Window> windows() override;
    // The file that keeps hidden windows' earlier state.
    const std::string& memoryPath() const;
    // What the compositor offers, for --verbose.
    std::string offered() const;

private:
    bool isHidden(const wlr::Window& w) const override { return w.hidden; }
    void markStandIn(wlr::Window& w, bool hidden, bool above) const override;
    BOOL requestHide(const std::uint64_t& id) override;
    BOOL requestShow(const std::uint64_t& id, bool minimize, bool activate) override;
    bool requestRaise(const std::uint64_t& id) override;
    void requestAbove(HWND hwnd, const std::optional<wlr::Window>& target, bool above) override;
    void requestMove(const wlr::Window& target, int x, int y, int cx, int cy, UINT flags) override;
    void requestClose(const std::uint64_t& id) override;
    // The window as the compositor has it now.
    std::optional<wlr::Window> now(std::uint64_t id);
    // Waits a short while for the compositor to carry out a request.
    bool waitFor(std::uint64_t id, bool minimized);
    bool waitUntil(const std::function<bool()>& condition);
    // What the compositor has sent so far (and the answers to every request).
    void sync();
    [[noreturn]] void lost(const std::string& why);
    // A change of the state file; one that cannot be written raises RuntimeError.
    static void keep(const std::function<void()>& change);

    std::unique_ptr<wlr::Connection> connection_;
    std::unique_ptr<wlr::Memory> memory_;
    std::unique_ptr<wlr::XWaylandProcesses> xwayland_;
    std::string ownAppId_;
    bool toldNoAbove_ = false;
};

std::shared_ptr<WindowSystem> makeWlrDesktop();
// Whether the Wayland display (null: $WAYLAND_DISPLAY) offers a foreign-toplevel protocol.
bool wlrProtocolsOffered(const char* display = nullptr);

}  // namespace wendrix
