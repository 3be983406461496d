// The desktop's taskbar on X11: every panel and bar the desktop shows, however it is made.
//
//   - dock windows (_NET_WM_WINDOW_TYPE_DOCK): panels such as tint2 or xfce4-panel, and
//     i3bar; managed by the window manager (then withdrawn and mapped again, as a task is)
//     or not (then unmapped and mapped);
//   - the window manager's own bars, which are no clients at all: fluxbox's toolbar (its
//     role "fluxbox-toolbar") and icewm's taskbar (class "icewm", "TaskBar", inside a frame
//     of icewm's that is what gets unmapped: icewm does not survive losing the bar itself).
#pragma once

#include <xcb/xcb.h>

#include <vector>

#include "platform/x11/x11_connection.h"

namespace wendrix::x11 {

struct TaskbarWindow {
    xcb_window_t id = XCB_NONE;  // the window that is hidden and shown
    bool managed = false;        // a client of the window manager: withdrawn, not unmapped
    bool visible = false;
};

// The taskbar windows of the desktop, shown or hidden (a search three levels into the tree),
// the root's own children first, topmost first among them.
std::vector<TaskbarWindow> findTaskbar(Connection& x);

}  // namespace wendrix::x11
