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

// The requests for a window's placement: send() them, read() the replies later (or
// discard() them), so that they share a round trip with other requests.
class PlacementRequest {
public:
    void send(Connection& x, xcb_window_t w);
    Placement read(Connection& x);
    void discard(Connection& x);

private:
    bool sent_ = false;
    xcb_get_geometry_cookie_t geometry_{};
    xcb_translate_coordinates_cookie_t origin_{};
    xcb_get_property_cookie_t extents_{}, hints_{}, state_{};
};

Placement readPlacement(Connection& x, xcb_window_t w);

// The position a client requests so that the outer corner of its frame lands on
// (frameX, frameY): window managers place frames by the window's gravity.
void requestedPosition(const Placement& p, int32_t frameX, int32_t frameY, int32_t& x,
                       int32_t& y);

// These send their requests and leave the flush to the caller.
//
// Withdraws the window: unmapped, with the synthetic UnmapNotify that also withdraws an
// iconic window, or one whose map request the window manager has still to handle.
void withdraw(Connection& x, xcb_window_t w);
// The same, keeping the window's geometry and window-manager state on it first.
void withdrawKeepingState(Connection& x, xcb_window_t w);

// withdrawKeepingState in two steps: send() the reads of what the window keeps, and later
// withdraw() it with their replies, or discard() them when it is not to be withdrawn.
class KeptStateRequest {
public:
    void send(Connection& x, xcb_window_t w);
    // True when the window was on a desktop out of view (see withdrawFromElsewhere).
    bool withdraw(Connection& x);
    void discard(Connection& x);

private:
    bool sent_ = false;
    xcb_window_t window_ = XCB_NONE;
    PlacementRequest placement_;
    xcb_get_property_cookie_t netState_{}, desktop_{}, currentDesktop_{};
};

// The mark a withdrawal by the program leaves on the window (see Atoms::WENDRIX_HIDDEN):
// later than every mark made before it by this process, and by the runs before it as long as
// the clock does not go back.
uint64_t nextHiddenMark();
// Sets that mark on the window now.
void markHidden(Connection& x, xcb_window_t w);
// The mark read back from a _WENDRIX_HIDDEN reply; 0 when the reply holds none.
uint64_t hiddenMarkOf(const xcb_get_property_reply_t* reply);
// After withdrawing a window on a desktop out of view: some window managers (JWM) let go of
// such a window only while its desktop is in view, and keep its empty frame otherwise. Waits
// a moment for the window manager to let go; if it does not, brings the window to the
// desktop in view and withdraws it there (its own desktop stays kept for its return); if even
// that fails, maps it again as it was. False then: the window is not hidden.
bool withdrawFromElsewhere(Connection& x, xcb_window_t w);
// Maps a withdrawn window again, where and as it was when withdrawn (when we withdrew it).
void mapRestoringState(Connection& x, xcb_window_t w);

}  // namespace wendrix::x11
