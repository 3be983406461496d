/*
 * Searches the window tree breadth first for panels and bars, and reports for each the window to
 * act on, whether it is managed and whether it shows. Each level's requests go out together, the
 * replies are read in the same order, and the children found form the next level. Every window
 * carries the root child it lies under, which decides what is reported for a framed bar and
 * whether an unmanaged dock counts.
 */
#include "platform/x11/x11_taskbar.h"

#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace wendrix::x11 {
namespace {

constexpr int kDepth = 3;  // root children, the windows in their frames, and one more

struct Probe {
    xcb_window_t id = XCB_NONE;
    xcb_window_t top = XCB_NONE;  // the root's child it lies in
    xcb_get_window_attributes_cookie_t attributes{};
    xcb_get_property_cookie_t type{}, role{}, wmClass{}, wmState{};
    xcb_query_tree_cookie_t tree{};
};

// The view points into the reply, so the reply must outlive it.
std::string_view text(const xcb_get_property_reply_t* r) {
    if (!r || r->format != 8) return {};
    return {static_cast<const char*>(xcb_get_property_value(r)), static_cast<size_t>(xcb_get_property_value_length(r))};
}

bool hasAtom(const xcb_get_property_reply_t* r, xcb_atom_t atom) {
    if (!r || r->format != 32) return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
    const int n = xcb_get_property_value_length(r) / 4;
    return std::find(atoms, atoms + n, atom) != atoms + n;
}

}  // namespace

std::vector<TaskbarWindow> findTaskbar(Connection& x) {
    xcb_connection_t* c = x.xcb();
    const xcb_atom_t dock = x.ewmh()->_NET_WM_WINDOW_TYPE_DOCK;
    auto roleCookie = xcb_intern_atom(c, 0, 14, "WM_WINDOW_ROLE");
    auto roleAtom = x.reply(xcb_intern_atom_reply, roleCookie);
    const xcb_atom_t role = roleAtom ? roleAtom->atom : XCB_NONE;

    std::vector<TaskbarWindow> found;  // bottom to top while collected
    std::unordered_set<xcb_window_t> taken;
    auto add = [&](xcb_window_t id, bool managed, bool visible) {
        // Two matches can name the same window, as when two bars share a top frame; the first one
        // found keeps its flags.
        if (taken.insert(id).second) found.push_back({id, managed, visible});
    };

    // One level of the tree at a time, every request of a level sent before a reply is read.
    std::vector<std::pair<xcb_window_t, xcb_window_t>> level;  // window, its top
    {
        auto tree = x.reply(xcb_query_tree_reply, xcb_query_tree(c, x.root()));
        if (!tree) return {};
        const xcb_window_t* kids = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) level.emplace_back(kids[i], kids[i]);
    }
    for (int depth = 0; depth < kDepth && !level.empty(); ++depth) {
        std::vector<Probe> probes;
        probes.reserve(level.size());
        for (const auto& [w, top] : level) {
            Probe p;
            p.id = w;
            p.top = top;
            p.attributes = xcb_get_window_attributes(c, w);
            p.type = x.requestProperty(w, x.ewmh()->_NET_WM_WINDOW_TYPE, 32);
            p.role = role ? x.requestProperty(w, role, 16) : xcb_get_property_cookie_t{};
            p.wmClass = x.requestProperty(w, XCB_ATOM_WM_CLASS, 64);
            p.wmState = x.requestProperty(w, x.atoms().WM_STATE, 2);
            // The deepest level asks for no children, so next stays empty and the search ends. The
            // read below must keep the same condition, or it would use a cookie that was never
            // sent.
            if (depth + 1 < kDepth) p.tree = xcb_query_tree(c, w);
            probes.push_back(p);
        }
        std::vector<std::pair<xcb_window_t, xcb_window_t>> next;
        for (const Probe& p : probes) {
            auto attributes = x.reply(xcb_get_window_attributes_reply, p.attributes);
            auto type = x.property(p.type);
            auto roleValue = role ? x.property(p.role) : Reply<xcb_get_property_reply_t>();
            auto wmClass = x.property(p.wmClass);
            auto wmState = x.property(p.wmState);
            Reply<xcb_query_tree_reply_t> tree;
            if (depth + 1 < kDepth) tree = x.reply(xcb_query_tree_reply, p.tree);
            // Tested after all the window's replies are taken, so that none stays queued unread in
            // the connection.
            if (!attributes) continue;  // gone
            const bool mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
            const bool hasState = wmState && wmState->format == 32 && xcb_get_property_value_length(wmState.get()) >= 4;
            // WM_CLASS holds two NUL-terminated strings, so the comparison below needs an explicit
            // length: 5 + 1 + 7 + 1 = 14 bytes.
            const std::string_view cls = text(wmClass.get());
            if (text(roleValue.get()) == "fluxbox-toolbar" && p.id == p.top) {
                add(p.id, false, mapped);
            } else if (cls == std::string_view("icewm\0TaskBar\0", 14)) {
                // The frame icewm keeps its taskbar in.
                auto topAttributes = x.reply(xcb_get_window_attributes_reply, xcb_get_window_attributes(c, p.top));
                // The frame's own map state is reported, since the bar inside can be mapped while
                // its frame is not. Reading it costs this match one more round trip.
                add(p.top, false, topAttributes && topAttributes->map_state != XCB_MAP_STATE_UNMAPPED);
            } else if (hasAtom(type.get(), dock) && !attributes->override_redirect) {
                uint32_t state = 0;
                if (hasState) state = *static_cast<const uint32_t*>(xcb_get_property_value(wmState.get()));
                // A dock without WM_STATE, or in the withdrawn state, is unmanaged: it is taken
                // only as a root child, and its map state decides visibility. A managed one counts
                // as visible even while unmapped, for instance when iconic.
                const bool managed = hasState && state != kWithdrawnState;
                if (managed || p.id == p.top) add(p.id, managed, managed || mapped);
            }
            if (tree) {
                const xcb_window_t* kids = xcb_query_tree_children(tree.get());
                // Children inherit the top: with B inside root child A, and C inside B, C is
                // probed at depth 2 with A as its top.
                for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) next.emplace_back(kids[i], p.top);
            }
        }
        level = std::move(next);
    }
    // Topmost first, as the root's children are bottom to top.
    std::reverse(found.begin(), found.end());
    return found;
}

}  // namespace wendrix::x11
