// Finding the desktop's top-level client windows, in stacking order, with a bounded number
// of round trips: every request of a round is sent before the first reply is read.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/x11/x11_connection.h"

namespace wendrix::x11 {

// What we read about a window besides its place in the stacking order.
struct Wanted {
    bool title = true;
    bool wmClass = false;
    bool windowType = false;
    // The window's attributes (map state, override-redirect, class). Without them a window
    // exists when its WM_STATE request succeeds, and counts as not mapped.
    bool attributes = true;
    // What says whether the window was ever a task: the program's mark, and what a window
    // manager leaves on a window it has managed (WM_STATE, _NET_FRAME_EXTENTS, _NET_WM_DESKTOP).
    bool traces = false;
};

struct WindowFacts {
    bool exists = false;
    bool overrideRedirect = false;
    bool inputOnly = false;
    bool mapped = false;  // map state Viewable or Unviewable
    int wmState = kNoWmState;
    std::string title;
    std::string instanceName, className;  // WM_CLASS
    bool dock = false;                    // _NET_WM_WINDOW_TYPE_DOCK
    // With Wanted::traces: the program's mark (1 for a window an older run hid, which has
    // only _WENDRIX_RESTORE), and whether the window bears a sign of ever having been
    // managed. A window with neither was never a task: a client leader, a selection owner, a
    // window manager's own window, a window never mapped.
    bool tracesRead = false;
    uint64_t hiddenMark = 0;
    bool everManaged = false;
    bool neverTask() const { return tracesRead && !hiddenMark && !everManaged && wmState == kNoWmState; }
};

// The requests for one window's facts: send() all of them, later read() all replies.
class Probe {
public:
    void send(Connection& x, xcb_window_t w, Wanted wanted);
    WindowFacts read(Connection& x);

private:
    Wanted wanted_;
    xcb_get_window_attributes_cookie_t attributes_{};
    xcb_get_property_cookie_t wmState_{}, netWmName_{}, wmName_{}, wmClass_{}, type_{};
    xcb_get_property_cookie_t mark_{}, restore_{}, extents_{}, desktop_{};
};

WindowFacts probeWindow(Connection& x, xcb_window_t w, Wanted wanted);

// What the program did to windows itself, which the server does not show yet (the window
// manager handles our requests a moment later) or no longer shows.
class Tracker {
public:
    void withdrew(xcb_window_t w);
    void mapped(xcb_window_t w);
    void forget(xcb_window_t w);
    const std::unordered_set<xcb_window_t>& withdrawn() const { return withdrawn_; }
    // Visible: managed by the window manager (normal or iconic), or mapped without one.
    bool visible(xcb_window_t w, const WindowFacts& facts);

private:
    std::unordered_set<xcb_window_t> withdrawn_;
    std::unordered_map<xcb_window_t, std::chrono::steady_clock::time_point> mapRequested_;
};

struct TopLevel {
    xcb_window_t id = XCB_NONE;
    WindowFacts facts;
    bool visible = false;
};

// Every top-level client window, topmost first: the root's children that carry WM_STATE or
// are not managed (withdrawn, or mapped without a window manager), and the clients inside
// window-manager frames, one level down. Windows the program withdrew are always included.
// WM_CLASS is read for the windows outside the window manager's list (a window without it
// that is not visible is a toolkit's helper, no task, unless the program hid it), and for all
// when wanted.wmClass. A window not visible that was never a task (WindowFacts::neverTask) is
// left out, unless it is in `kept` (the program's own windows).

//
// The cost is linear in the number of windows: a handful of rounds, each sending all its
// requests before it reads the first reply, and reading the replies in the order sent. A
// listed client costs four requests (WM_STATE, its two names, and the QueryTree that names
// its frame); any other child of the root that is not a frame of a known client costs its
// attributes, and more only when it is unmapped (a withdrawn window: its names, class, and
// the four properties that tell its past, see Wanted::traces) or holds no known client.
std::vector<TopLevel> scanTopLevels(Connection& x, Tracker& tracker, Wanted wanted,
                                    const std::unordered_set<xcb_window_t>& kept = {});

}  // namespace wendrix::x11
