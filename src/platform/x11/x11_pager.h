// What a pager does to the window manager: the server's time, switching desktops, and
// activating a window the way the user asked for it (source indication 2, a real timestamp),
// which window managers honour where they refuse a program's own request.
#pragma once

#include <xcb/xcb.h>

#include "platform/x11/x11_connection.h"

namespace wendrix::x11 {

class Pager {
public:
    // The X server's time now: the timestamp of a property change on a window of our own
    // (made at the first call, never mapped). XCB_CURRENT_TIME when no answer comes.
    xcb_timestamp_t serverTime(Connection& x);

    // Switches to the desktop the window is on, unless it is on every desktop or on the
    // current one, then asks for the window to be activated (raised, given the focus) as a
    // pager does. Waits a moment (at most about a second) for the window manager to answer.
    // True once the window is active (_NET_ACTIVE_WINDOW, or the input focus in it), or when
    // no window manager runs (the raise itself is done then).
    bool activate(Connection& x, xcb_window_t w);

private:
    xcb_window_t stamp_ = XCB_NONE;
};

}  // namespace wendrix::x11
