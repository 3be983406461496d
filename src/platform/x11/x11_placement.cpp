/*
 * Takes a window away from its window manager and later maps it again with the position, size,
 * desktop and states it had. Reading is split in two: the send methods queue requests, and read or
 * withdraw collects the replies, so requests for several windows can share a round trip.
 * KeptStateRequest::withdraw writes what it read into a property on the window itself, and
 * mapRestoringState reads that property back, so the saved state lives in the X server and not in
 * this process. withdrawFromElsewhere expects a withdrawal to have been requested already and
 * waits to see whether the window manager obeys.
 */
#include "platform/x11/x11_placement.h"

#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace wendrix::x11 {
namespace {

// _WENDRIX_RESTORE: CARDINAL[] = version, x, y, width, height, has desktop, desktop, iconic,
// then the _NET_WM_STATE atoms.
constexpr uint32_t kRestoreVersion = 1;
// Also the index of the first state atom: a property of 10 values carries 10 - 8 = 2 atoms, and
// one of exactly 8 carries none.
constexpr size_t kRestoreFixed = 8;

// The share of the frame's extra width (or height) to the left of (or above) the reference
// point of a gravity, in halves: 0 west/north, 1 centre, 2 east/south.
int horizontalHalves(uint32_t g) {
    switch (g) {
        case XCB_GRAVITY_NORTH: case XCB_GRAVITY_CENTER: case XCB_GRAVITY_SOUTH: return 1;
        case XCB_GRAVITY_NORTH_EAST: case XCB_GRAVITY_EAST: case XCB_GRAVITY_SOUTH_EAST: return 2;
        default: return 0;
    }
}
int verticalHalves(uint32_t g) {
    switch (g) {
        case XCB_GRAVITY_WEST: case XCB_GRAVITY_CENTER: case XCB_GRAVITY_EAST: return 1;
        case XCB_GRAVITY_SOUTH_WEST: case XCB_GRAVITY_SOUTH: case XCB_GRAVITY_SOUTH_EAST: return 2;
        default: return 0;
    }
}

}  // namespace

// Waits for nothing; the five cookies stay pending until read or discard takes them. Sending again
// before that would overwrite them and leave their replies unclaimed.
void PlacementRequest::send(Connection& x, xcb_window_t w) {
    xcb_connection_t* c = x.xcb();
    geometry_ = xcb_get_geometry(c, w);
    // The geometry reply is relative to the parent, which is the frame once a window manager has
    // reparented the window, so the position on the root needs this translation.
    origin_ = xcb_translate_coordinates(c, w, x.root(), 0, 0);
    extents_ = xcb_ewmh_get_frame_extents(x.ewmh(), w);
    hints_ = xcb_icccm_get_wm_normal_hints(c, w);
    state_ = x.requestProperty(w, x.atoms().WM_STATE, 2);
    sent_ = true;
}

// Clearing sent_ makes a second discard, or a read after it, do nothing, so no cookie is used
// twice.
void PlacementRequest::discard(Connection& x) {
    if (!sent_) return;
    sent_ = false;
    for (unsigned sequence : {geometry_.sequence, origin_.sequence, extents_.sequence, hints_.sequence, state_.sequence})
        xcb_discard_reply(x.xcb(), sequence);
}

// Returns a default Placement if nothing was sent or the geometry or origin is missing; otherwise
// the optional parts that did not arrive keep their defaults.
Placement PlacementRequest::read(Connection& x) {
    Placement p;
    if (!sent_) return p;
    sent_ = false;
    xcb_connection_t* c = x.xcb();
    // All five replies are collected before the check for a missing window, so that an early
    // return leaves none of them queued on the connection.
    auto geometry = x.reply(xcb_get_geometry_reply, geometry_);
    auto origin = x.reply(xcb_translate_coordinates_reply, origin_);
    xcb_ewmh_get_extents_reply_t extents{};
    const bool hasExtents = xcb_ewmh_get_frame_extents_reply(x.ewmh(), extents_, &extents, nullptr);
    xcb_size_hints_t hints{};
    const bool hasHints = xcb_icccm_get_wm_normal_hints_reply(c, hints_, &hints, nullptr);
    auto state = x.property(state_);
    if (!geometry || !origin) return p;

    p.exists = true;
    p.x = origin->dst_x;
    p.y = origin->dst_y;
    p.width = geometry->width;
    p.height = geometry->height;
    // The length is in bytes: 4 is the one 32-bit value read here, the state.
    if (state && state->format == 32 && xcb_get_property_value_length(state.get()) >= 4) {
        p.wmState = static_cast<int>(*static_cast<const uint32_t*>(xcb_get_property_value(state.get())));
    }
    // A withdrawn window may keep stale extents from its last window manager.
    if (hasExtents && (p.wmState == kNormalState || p.wmState == kIconicState)) {
        p.left = extents.left;
        p.right = extents.right;
        p.top = extents.top;
        p.bottom = extents.bottom;
    }
    if (hasHints && (hints.flags & XCB_ICCCM_SIZE_HINT_P_WIN_GRAVITY)) p.gravity = hints.win_gravity;
    return p;
}

Placement readPlacement(Connection& x, xcb_window_t w) {
    PlacementRequest request;
    request.send(x, w);
    return request.read(x);
}

// Turns the wanted corner of the frame into the position a client must ask for, since the window
// manager applies the window's gravity to a requested position.
void requestedPosition(const Placement& p, int32_t frameX, int32_t frameY, int32_t& x, int32_t& y) {
    if (p.gravity == XCB_GRAVITY_STATIC) {  // the client's own origin is the reference point
        x = frameX + static_cast<int32_t>(p.left);
        y = frameY + static_cast<int32_t>(p.top);
        return;
    }
    // Multiplied before halving, so that an odd sum loses nothing at 2 halves. With frameX 100,
    // left 4 and right 6: west gives 100, centre 105, east 110.
    x = frameX + horizontalHalves(p.gravity) * static_cast<int32_t>(p.left + p.right) / 2;
    y = frameY + verticalHalves(p.gravity) * static_cast<int32_t>(p.top + p.bottom) / 2;
}

void KeptStateRequest::send(Connection& x, xcb_window_t w) {
    window_ = w;
    placement_.send(x, w);
    netState_ = xcb_ewmh_get_wm_state(x.ewmh(), w);
    desktop_ = xcb_ewmh_get_wm_desktop(x.ewmh(), w);
    currentDesktop_ = xcb_ewmh_get_current_desktop(x.ewmh(), x.screenNumber());
    sent_ = true;
}

void KeptStateRequest::discard(Connection& x) {
    if (!sent_) return;
    sent_ = false;
    placement_.discard(x);
    xcb_discard_reply(x.xcb(), netState_.sequence);
    xcb_discard_reply(x.xcb(), desktop_.sequence);
    xcb_discard_reply(x.xcb(), currentDesktop_.sequence);
}

// Returns true only if the window was known to be on a desktop other than the current one. The
// saved property is queued before the unmap because a window manager may drop the window's state
// and desktop on withdrawal. Nothing is flushed here: the caller does that.
bool KeptStateRequest::withdraw(Connection& x) {
    if (!sent_) return false;
    sent_ = false;
    const xcb_window_t w = window_;
    const Placement p = placement_.read(x);
    xcb_ewmh_get_atoms_reply_t netState{};
    const bool hasNetState = xcb_ewmh_get_wm_state_reply(x.ewmh(), netState_, &netState, nullptr);
    uint32_t desktop = 0;
    const bool hasDesktop = xcb_ewmh_get_wm_desktop_reply(x.ewmh(), desktop_, &desktop, nullptr);
    uint32_t current = 0;
    const bool hasCurrent = xcb_ewmh_get_current_desktop_reply(x.ewmh(), currentDesktop_, &current, nullptr);

    if (p.exists) {
        // Window managers (openbox, metacity, marco, fvwm3) make a window on a desktop out of
        // view iconic too; minimized by the user, it is also _NET_WM_STATE_HIDDEN. Without
        // that state, only an iconic window on the desktop in view was minimized.
        const bool hidden = hasNetState && std::find(netState.atoms, netState.atoms + netState.atoms_len,
                                                     x.ewmh()->_NET_WM_STATE_HIDDEN) != netState.atoms + netState.atoms_len;
        // If either desktop is unknown this is false, and an iconic window then counts as
        // minimized. Window on desktop 2, current 0, iconic: minimized only if it is also hidden.
        const bool elsewhere = hasDesktop && hasCurrent && desktop != current && desktop != kAllDesktops;
        const bool minimized = p.wmState == kIconicState && (hidden || !elsewhere);
        int32_t rx = 0, ry = 0;
        // The client's origin less the left and top extents is the frame's corner. With x 104 and
        // left 4 the corner is 100: a north-west window asks for 100, a static one for 104 again.
        requestedPosition(p, p.x - static_cast<int32_t>(p.left), p.y - static_cast<int32_t>(p.top), rx, ry);
        // Negative coordinates are stored as their 32-bit pattern (-10 as 4294967286), which
        // mapRestoringState hands unchanged to the configure request. An unknown desktop is stored
        // as 0 with its flag at 0.
        std::vector<uint32_t> saved = {kRestoreVersion,
                                       static_cast<uint32_t>(rx),
                                       static_cast<uint32_t>(ry),
                                       p.width,
                                       p.height,
                                       hasDesktop ? 1u : 0u,
                                       desktop,
                                       minimized ? 1u : 0u};
        if (hasNetState) {
            for (uint32_t i = 0; i < netState.atoms_len; ++i) {
                // Hidden follows from iconic; the rest is the window's own state.
                if (netState.atoms[i] != x.ewmh()->_NET_WM_STATE_HIDDEN) saved.push_back(netState.atoms[i]);
            }
        }
        xcb_change_property(x.xcb(), XCB_PROP_MODE_REPLACE, w, x.atoms().WENDRIX_RESTORE, XCB_ATOM_CARDINAL, 32,
                            static_cast<uint32_t>(saved.size()), saved.data());
        markHidden(x, w);
    }
    // Frees the reply that netState.atoms points into, so it must come after the last use of the
    // atoms.
    if (hasNetState) xcb_ewmh_get_atoms_reply_wipe(&netState);
    // Qualified because the member function of the same name hides the free one. It is sent even
    // if the placement could not be read; in that case nothing was saved.
    x11::withdraw(x, w);
    return p.exists && hasDesktop && hasCurrent && desktop != current && desktop != kAllDesktops;
}

namespace {

// Still managed: listed, and normal or iconic (i3 lists a window it has let go, withdrawn,
// until it next redraws).
bool stillManaged(Connection& x, xcb_window_t w) {
    const int state = readPlacement(x, w).wmState;
    if (state != kNormalState && state != kIconicState) return false;
    xcb_ewmh_get_windows_reply_t reply{};
    if (!xcb_ewmh_get_client_list_reply(x.ewmh(), xcb_ewmh_get_client_list(x.ewmh(), x.screenNumber()), &reply,
                                        nullptr))
        return false;
    // A window missing from the list counts as let go, and so does a client list that cannot be
    // read, which ends the waits below.
    const bool found = std::find(reply.windows, reply.windows + reply.windows_len, w) != reply.windows + reply.windows_len;
    xcb_ewmh_get_windows_reply_wipe(&reply);
    return found;
}

template <class Condition>
bool within(Connection& x, std::chrono::milliseconds limit, Condition done) {
    // The condition is tested before the deadline, so it runs at least once and gets a last try
    // after the final sleep; the wait can overrun the limit a little.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (x.usable()) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

// True once the window is no longer managed. Otherwise it is brought to the current desktop and
// withdrawn again, and if that fails too it is mapped back and the result is false. The waits add
// up to about 2.3 seconds at worst, and they block the caller.
bool withdrawFromElsewhere(Connection& x, xcb_window_t w) {
    x.flush();
    if (within(x, std::chrono::milliseconds(300), [&] { return !stillManaged(x, w); })) return true;
    uint32_t current = 0;
    if (xcb_ewmh_get_current_desktop_reply(x.ewmh(), xcb_ewmh_get_current_desktop(x.ewmh(), x.screenNumber()),
                                           &current, nullptr)) {
        xcb_ewmh_request_change_wm_desktop(x.ewmh(), x.screenNumber(), w, current, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
        x.flush();
        // The window manager has taken the window back onto this desktop: it is mapped again.
        within(x, std::chrono::milliseconds(1000), [&] {
            auto a = x.reply(xcb_get_window_attributes_reply, xcb_get_window_attributes(x.xcb(), w));
            return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        });
        // The plain withdrawal, not the state-keeping one: saving again here would record the
        // current desktop in place of the window's own.
        x11::withdraw(x, w);
        x.flush();
        if (within(x, std::chrono::milliseconds(1000), [&] { return !stillManaged(x, w); })) return true;
    }
    // Giving up also removes the hidden mark and the saved state, so a window that stays managed
    // is not left marked as hidden.
    mapRestoringState(x, w);
    x.flush();
    return false;
}

// Microseconds of the system clock, but strictly rising within the process even if the clock
// stands still or steps back: after 1000, a clock at 990 gives 1001. The result is never 0, which
// hiddenMarkOf uses for no mark.
uint64_t nextHiddenMark() {
    static uint64_t last = 0;
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    last = std::max<uint64_t>(last + 1, static_cast<uint64_t>(std::max<int64_t>(1, now.count())));
    return last;
}

void markHidden(Connection& x, xcb_window_t w) {
    const uint64_t mark = nextHiddenMark();
    // Property items are at most 32 bits wide, so the mark goes as two, high half first:
    // 0x500000003 becomes 5, 3. hiddenMarkOf relies on this order.
    const uint32_t halves[] = {static_cast<uint32_t>(mark >> 32), static_cast<uint32_t>(mark)};
    xcb_change_property(x.xcb(), XCB_PROP_MODE_REPLACE, w, x.atoms().WENDRIX_HIDDEN, XCB_ATOM_CARDINAL, 32, 2, halves);
}

uint64_t hiddenMarkOf(const xcb_get_property_reply_t* r) {
    if (!r || r->format != 32 || r->type != XCB_ATOM_CARDINAL || xcb_get_property_value_length(r) < 8) return 0;
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
    // Widened before the shift, because shifting a 32-bit value by 32 is undefined.
    return (uint64_t{v[0]} << 32) | v[1];
}

// Drops the result of withdraw, so a caller that must know whether the window was on another
// desktop has to use KeptStateRequest itself.
void withdrawKeepingState(Connection& x, xcb_window_t w) {
    KeptStateRequest request;
    request.send(x, w);
    request.withdraw(x);
}

// An iconic window is usually unmapped already, and unmapping it again produces no event. The
// synthetic UnmapNotify sent to the root, which ICCCM asks for, tells the window manager of the
// withdrawal in that case too.
void withdraw(Connection& x, xcb_window_t w) {
    xcb_connection_t* c = x.xcb();
    xcb_unmap_window(c, w);
    xcb_unmap_notify_event_t event{};
    event.response_type = XCB_UNMAP_NOTIFY;
    event.event = x.root();
    event.window = w;
    event.from_configure = 0;
    xcb_send_event(c, 0, x.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

// Without a usable saved property the window is just mapped. The last requests are only queued, so
// the caller must flush.
void mapRestoringState(Connection& x, xcb_window_t w) {
    xcb_connection_t* c = x.xcb();
    // Reads at most 256 values, which leaves room for 248 state atoms after the 8 fixed ones.
    auto savedCookie = xcb_get_property(c, 0, w, x.atoms().WENDRIX_RESTORE, XCB_ATOM_CARDINAL, 0, 256);
    auto hintsCookie = xcb_icccm_get_wm_normal_hints(c, w);
    auto saved = x.property(savedCookie);
    xcb_size_hints_t hints{};
    const bool hasHints = xcb_icccm_get_wm_normal_hints_reply(c, hintsCookie, &hints, nullptr);

    bool iconic = false;
    bool maximizedVert = false, maximizedHorz = false;
    bool hasDesktop = false;
    uint32_t desktop = 0;
    if (saved && saved->format == 32 && saved->type == XCB_ATOM_CARDINAL &&
        static_cast<size_t>(xcb_get_property_value_length(saved.get())) >= kRestoreFixed * 4) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(saved.get()));
        const size_t n = static_cast<size_t>(xcb_get_property_value_length(saved.get())) / 4;
        if (v[0] == kRestoreVersion) {
            const uint32_t geometry[] = {v[1], v[2], v[3], v[4]};
            xcb_configure_window(c, w,
                                 XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                     XCB_CONFIG_WINDOW_HEIGHT,
                                 geometry);
            // The window manager places a window where it asks to be only when it says so.
            if (!hasHints) hints = {};
            // Added to the hints just read, so the window's other hints, such as its gravity and
            // size limits, survive the rewrite.
            hints.flags |= XCB_ICCCM_SIZE_HINT_US_POSITION | XCB_ICCCM_SIZE_HINT_US_SIZE;
            xcb_icccm_set_wm_normal_hints(c, w, &hints);
            // A withdrawn window's own _NET_WM_STATE and _NET_WM_DESKTOP are its initial state.
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, x.ewmh()->_NET_WM_STATE, XCB_ATOM_ATOM, 32,
                                static_cast<uint32_t>(n - kRestoreFixed), v + kRestoreFixed);
            if (v[5]) xcb_ewmh_set_wm_desktop(x.ewmh(), w, v[6]);
            hasDesktop = v[5] != 0;
            desktop = v[6];
            iconic = v[7] != 0;
            for (size_t i = kRestoreFixed; i < n; ++i) {
                maximizedVert = maximizedVert || v[i] == x.ewmh()->_NET_WM_STATE_MAXIMIZED_VERT;
                maximizedHorz = maximizedHorz || v[i] == x.ewmh()->_NET_WM_STATE_MAXIMIZED_HORZ;
            }
        }
        // Used once: a later call finds nothing to restore. A property of another version is
        // removed as well, without being applied.
        xcb_delete_property(c, w, x.atoms().WENDRIX_RESTORE);
    }
    xcb_delete_property(c, w, x.atoms().WENDRIX_HIDDEN);
    // The geometry, hints and initial state must be in place before this, since the window manager
    // reads them when it handles the map request. The client messages come after it because they
    // address a window that is already managed.
    xcb_map_window(c, w);
    // A window manager that puts a window it maps on the current desktop (i3) moves it back
    // to its own when asked as a pager asks; to the others it is where it already is.
    if (hasDesktop)
        xcb_ewmh_request_change_wm_desktop(x.ewmh(), x.screenNumber(), w, desktop, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    // Window managers that do not take a maximized state from a window they map (fvwm3,
    // Window Maker: one direction, and the size of the frame added) are asked again.
    if (maximizedVert || maximizedHorz) {
        // One message carries both directions, so a fully maximized window changes in a single
        // step; XCB_NONE fills the place of a direction that was not saved.
        xcb_ewmh_request_change_wm_state(x.ewmh(), x.screenNumber(), w, XCB_EWMH_WM_STATE_ADD,
                                         maximizedVert ? x.ewmh()->_NET_WM_STATE_MAXIMIZED_VERT : XCB_NONE,
                                         maximizedHorz ? x.ewmh()->_NET_WM_STATE_MAXIMIZED_HORZ : XCB_NONE,
                                         XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    }
    // Iconified after mapping, by the message a client sends to ask for it, so the window is
    // managed again and then minimized.
    if (iconic) {
        const uint32_t data[] = {kIconicState};
        xcb_ewmh_send_client_message(c, w, x.root(), x.atoms().WM_CHANGE_STATE, sizeof data, data);
    }
}

}  // namespace wendrix::x11
