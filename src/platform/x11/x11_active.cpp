// The window in use on an X11 desktop: the window manager's _NET_ACTIVE_WINDOW, else the
// client window that holds the input focus (a window manager without EWMH).
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <algorithm>
#include <vector>

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_desktop.h"

namespace wendrix {
namespace {

bool hasWmState(x11::Connection& x, xcb_window_t w) {
    auto r = x.property(x.requestProperty(w, x.atoms().WM_STATE, 2));
    return r && r->type != XCB_NONE;
}

// The client window (the one with WM_STATE) that holds the focused window: the window itself
// or one above it, else one below the frame it is in.
xcb_window_t clientOf(x11::Connection& x, xcb_window_t w) {
    xcb_window_t frame = XCB_NONE;
    for (int depth = 0; w != XCB_NONE && w != x.root() && depth < 32; ++depth) {
        if (hasWmState(x, w)) return w;
        auto tree = x.reply(xcb_query_tree_reply, xcb_query_tree(x.xcb(), w));
        if (!tree) return XCB_NONE;
        frame = w;
        w = tree->parent;
    }
    if (frame == XCB_NONE) return XCB_NONE;
    // Focus on a frame: its client is among its descendants (two levels at most in practice).
    std::vector<xcb_window_t> level{frame};
    for (int depth = 0; depth < 3 && !level.empty(); ++depth) {
        std::vector<xcb_window_t> next;
        for (xcb_window_t parent : level) {
            auto tree = x.reply(xcb_query_tree_reply, xcb_query_tree(x.xcb(), parent));
            if (!tree) continue;
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            const int n = xcb_query_tree_children_length(tree.get());
            for (int i = 0; i < n; ++i) {
                if (hasWmState(x, children[i])) return children[i];
                next.push_back(children[i]);
            }
        }
        level = std::move(next);
    }
    return XCB_NONE;
}

// The desktop's own windows: its background and its panels and docks.
bool isDesktopsOwn(x11::Connection& x, xcb_window_t w) {
    auto r = x.property(x.requestProperty(w, x.ewmh()->_NET_WM_WINDOW_TYPE, 32));
    if (!r || r->format != 32) return false;
    const auto* types = static_cast<const xcb_atom_t*>(xcb_get_property_value(r.get()));
    const int n = xcb_get_property_value_length(r.get()) / 4;
    for (const xcb_atom_t own : {x.ewmh()->_NET_WM_WINDOW_TYPE_DESKTOP, x.ewmh()->_NET_WM_WINDOW_TYPE_DOCK})
        if (std::find(types, types + n, own) != types + n) return true;
    return false;
}

}  // namespace

HWND X11Desktop::GetForegroundWindow() {
    if (!ready()) return 0;
    x11::Connection& x = *x_;
    xcb_window_t active = XCB_NONE;
    auto r = x.property(x.requestProperty(x.root(), x.ewmh()->_NET_ACTIVE_WINDOW, 1));
    if (r && r->type == XCB_ATOM_WINDOW && r->format == 32 && xcb_get_property_value_length(r.get()) == 4)
        active = *static_cast<const xcb_window_t*>(xcb_get_property_value(r.get()));
    if (active == XCB_NONE || active == x.root()) {
        auto focus = x.reply(xcb_get_input_focus_reply, xcb_get_input_focus(x.xcb()));
        if (focus && focus->focus != XCB_NONE && focus->focus != XCB_INPUT_FOCUS_POINTER_ROOT)
            active = focus->focus;
    }
    if (active == XCB_NONE || active == x.root()) return 0;
    const xcb_window_t client = hasWmState(x, active) ? active : clientOf(x, active);
    if (client == XCB_NONE || isDesktopsOwn(x, client)) return 0;
    // One just withdrawn may still be named active a moment after.
    return IsWindowVisible(client) ? client : 0;
}

}  // namespace wendrix
