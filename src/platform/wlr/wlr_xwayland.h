// The process behind an XWayland window, which the foreign-toplevel protocols do not name:
// XWayland's own list of client windows (_NET_CLIENT_LIST on the root, as the compositor's
// window manager keeps it) gives each window's title, WM_CLASS and _NET_WM_PID. A toplevel is
// an XWayland window when one of these has its title and, as its app id, the WM_CLASS
// instance (labwc) or class (sway). Native Wayland windows have no process here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wendrix::wlr {

struct XWindow {
    std::string title, instance, windowClass;
    std::uint32_t pid = 0;
};

class XWaylandProcesses {
public:
    // display: null for $DISPLAY; nothing is asked when there is none.
    explicit XWaylandProcesses(const char* display = nullptr);
    ~XWaylandProcesses();
    XWaylandProcesses(const XWaylandProcesses&) = delete;
    XWaylandProcesses& operator=(const XWaylandProcesses&) = delete;

    // XWayland's client windows now; empty when it cannot be reached.
    std::vector<XWindow> windows();
    // The process of the window with this title and app id among `windows`: 0 when none has
    // them, or when two of other processes do.
    static std::uint32_t processOf(const std::vector<XWindow>& windows, const std::string& title,
                                   const std::string& appId);

private:
    struct Connection;
    std::unique_ptr<Connection> x_;
    std::string display_;
    bool hasDisplay_ = false;
};

}  // namespace wendrix::wlr
