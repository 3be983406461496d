// Where a client window is on the screen, and withdrawing and mapping it again in place.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>

#include "platform/x11/x11_connection.h"

namespace wendrix::x11 {

struct Placement {
    bool exists = false;
    int32_t x = 0, y = 0;          // the client area's origin on the root window
    uint32_t width = 0, height = 0;  // the client area's size
    // The window manager's frame around it (_NET_FRAME_EXTENTS), while it is managed.
    uint32_t left = 0, right = 0, top = 0, bottom = 0;
    uint32_t gravity = XCB_GRAVITY_NORTH_WEST;  // WM_NORMAL_HINTS win_gravity
    int wmState = kNoWmState;
};

Placement readPlacement(Connection& x, xcb_window_t w);

// The position a client requests so that the outer corner of its frame lands on
// (frameX, frameY): window managers place frames by the window's gravity.
void requestedPosition(const Placement& p, int32_t frameX, int32_t frameY, int32_t& x,
                       int32_t& y);

// Withdraws the window: unmapped, with the synthetic UnmapNotify that also withdraws an
// iconic window, or one whose map request the window manager has still to handle.
void withdraw(Connection& x, xcb_window_t w);
// The same, keeping the window's geometry and window-manager state on it first.
void withdrawKeepingState(Connection& x, xcb_window_t w);
// Maps a withdrawn window again, where and as it was when withdrawn (when we withdrew it).
void mapRestoringState(Connection& x, xcb_window_t w);

}  // namespace wendrix::x11
