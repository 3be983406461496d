#include "platform/x11/x11_pager.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace wendrix::x11 {
namespace {

constexpr auto kTimeWait = std::chrono::milliseconds(500);

constexpr auto kSettle = std::chrono::milliseconds(400);

// Polls the window manager's answer for a short while; true once it is there.
template <class Condition>
bool waitFor(Connection& x, Condition done) {
    const auto end = std::chrono::steady_clock::now() + kSettle;
    while (x.usable()) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Whether some client redirects the root's map and configure requests: a window manager,
// with or without EWMH.
bool windowManagerRuns(Connection& x) {
    auto a = x.reply(xcb_get_window_attributes_reply, xcb_get_window_attributes(x.xcb(), x.root()));
    return a && (a->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
}

// The input focus is in the window, or on the frame around it (a window manager without
// EWMH shows no _NET_ACTIVE_WINDOW).
bool focusIn(Connection& x, xcb_window_t w) {
    auto focus = x.reply(xcb_get_input_focus_reply, xcb_get_input_focus(x.xcb()));
    if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT) return false;
    const xcb_window_t f = focus->focus;
    if (f == x.root()) return false;
    auto isAncestor = [&](xcb_window_t up, xcb_window_t from) {
        for (int depth = 0; depth < 8 && from != XCB_NONE && from != x.root(); ++depth) {
            if (from == up) return true;
            auto t = x.reply(xcb_query_tree_reply, xcb_query_tree(x.xcb(), from));
            if (!t) return false;
            from = t->parent;
        }
        return false;
    };
    return isAncestor(w, f) || isAncestor(f, w);
}

}  // namespace

xcb_timestamp_t Pager::serverTime(Connection& x) {
    if (!x.usable()) return XCB_CURRENT_TIME;
    if (stamp_ == XCB_NONE) {
        // A window of our own to stamp: input only, off the screen, never mapped.
        stamp_ = xcb_generate_id(x.xcb());
        const uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
        xcb_create_window(x.xcb(), XCB_COPY_FROM_PARENT, stamp_, x.root(), -100, -100, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, mask);
    }
    const xcb_window_t w = stamp_;
    // An empty append changes nothing but still brings a PropertyNotify with the time.
    xcb_change_property(x.xcb(), XCB_PROP_MODE_APPEND, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
    x.flush();
    const auto end = std::chrono::steady_clock::now() + kTimeWait;
    while (std::chrono::steady_clock::now() < end) {
        xcb_generic_event_t* event = xcb_poll_for_event(x.xcb());
        if (!event) {
            if (!x.usable()) return XCB_CURRENT_TIME;
            // Nothing yet: a round trip lets the server answer.
            std::free(xcb_get_input_focus_reply(x.xcb(), xcb_get_input_focus(x.xcb()), nullptr));
            continue;
        }
        const bool ours = (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY &&
                          reinterpret_cast<xcb_property_notify_event_t*>(event)->window == w;
        const xcb_timestamp_t time = ours ? reinterpret_cast<xcb_property_notify_event_t*>(event)->time : 0;
        std::free(event);
        if (ours) return time;
    }
    return XCB_CURRENT_TIME;
}

bool Pager::activate(Connection& x, xcb_window_t w) {
    xcb_ewmh_connection_t* ewmh = x.ewmh();
    const int screen = x.screenNumber();
    auto desktopCookie = xcb_ewmh_get_wm_desktop(ewmh, w);
    auto currentCookie = xcb_ewmh_get_current_desktop(ewmh, screen);
    uint32_t desktop = kAllDesktops, current = kAllDesktops;
    const bool hasDesktop = xcb_ewmh_get_wm_desktop_reply(ewmh, desktopCookie, &desktop, nullptr);
    const bool hasCurrent = xcb_ewmh_get_current_desktop_reply(ewmh, currentCookie, &current, nullptr);
    if (hasDesktop && desktop != kAllDesktops && (!hasCurrent || desktop != current)) {
        xcb_ewmh_request_change_current_desktop(ewmh, screen, desktop, serverTime(x));
        x.flush();
        // The switch done before the activation: a window manager that gives the focus to a
        // window of the desktop it switched to (xfwm4) does so first.
        waitFor(x, [&] {
            uint32_t now = kAllDesktops;
            return xcb_ewmh_get_current_desktop_reply(ewmh, xcb_ewmh_get_current_desktop(ewmh, screen), &now, nullptr) &&
                   now == desktop;
        });
    }
    // Asked again once if another window took the activation meanwhile.
    for (int attempt = 0; attempt < 2; ++attempt) {
        xcb_ewmh_request_change_active_window(ewmh, screen, w, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, serverTime(x),
                                              XCB_NONE);
        x.flush();
        if (waitFor(x, [&] {
                xcb_window_t active = XCB_NONE;
                return (xcb_ewmh_get_active_window_reply(ewmh, xcb_ewmh_get_active_window(ewmh, screen), &active,
                                                         nullptr) &&
                        active == w) ||
                       focusIn(x, w);
            }))
            return true;
    }
    return x.usable() && !windowManagerRuns(x);
}

}  // namespace wendrix::x11
