/*
 * Lists the managed windows of an X11 desktop and withdraws chosen ones, with as few round trips
 * as the data allows. Requests go out in batches and the replies are collected afterwards in the
 * same order. The atoms from internAtoms are needed by walk, and hide starts with a walk of its
 * own and matches titles against that snapshot. No state is kept between calls; the caller owns
 * the connection.
 */
#include "x11_reference.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_set>

namespace reference {
namespace {

// xcb hands out replies allocated with malloc, so they must go back through free, not delete.
struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, Free>;

// Property lengths are requested in units of four bytes, so this reads at most 4096 bytes of a
// title.
constexpr uint32_t kTitleLongs = 1024;

// Gives an empty string for a failed request, and for a missing property, whose reply has format
// 0. The length is passed on because property data has no terminating zero.
std::string value(const xcb_get_property_reply_t* r) {
    if (!r || r->format != 8) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(r)),
                       static_cast<size_t>(xcb_get_property_value_length(r)));
}

}  // namespace

Atoms internAtoms(xcb_connection_t* c) {
    const char* names[] = {"_NET_CLIENT_LIST_STACKING", "_NET_WM_NAME", "WM_STATE", "_NET_WM_WINDOW_TYPE"};
    xcb_intern_atom_cookie_t cookies[4];
    // All four requests are sent before the first reply is awaited, so the interning costs one
    // round trip instead of four.
    for (int i = 0; i < 4; ++i) cookies[i] = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
    xcb_atom_t atoms[4] = {};
    for (int i = 0; i < 4; ++i) {
        Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, cookies[i], nullptr));
        atoms[i] = r ? r->atom : XCB_NONE;
    }
    // The order of names must match the order of the fields in Atoms.
    return {atoms[0], atoms[1], atoms[2], atoms[3]};
}

std::vector<Listed> walk(xcb_connection_t* c, xcb_window_t root, const Atoms& a) {
    // Round 1: the window manager's clients, bottom to top.
    Reply<xcb_get_property_reply_t> list(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, a.stacking, XCB_ATOM_WINDOW, 0, 1 << 16), nullptr));
    if (!list || list->format != 32) return {};
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
    // The length is in bytes and a window id takes four: 40 bytes are 10 windows.
    const size_t n = static_cast<size_t>(xcb_get_property_value_length(list.get())) / 4;

    // Round 2: every request for every window, then every reply in the order sent.
    struct Cookies {
        xcb_get_property_cookie_t netWmName, wmName, wmState;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_property_cookie_t type;
    };
    std::vector<Cookies> cookies(n);
    for (size_t i = 0; i < n; ++i) {
        const xcb_window_t w = ids[n - 1 - i];  // topmost first
        cookies[i] = {xcb_get_property(c, 0, w, a.netWmName, XCB_GET_PROPERTY_TYPE_ANY, 0, kTitleLongs),
                      xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, kTitleLongs),
                      xcb_get_property(c, 0, w, a.wmState, a.wmState, 0, 2),
                      xcb_get_window_attributes(c, w),
                      xcb_get_property(c, 0, w, a.windowType, XCB_ATOM_ATOM, 0, 64)};
    }
    std::vector<Listed> out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        // All five replies are fetched before a vanished window is skipped, so that none is left
        // queued in the connection.
        Reply<xcb_get_property_reply_t> netWmName(xcb_get_property_reply(c, cookies[i].netWmName, nullptr));
        Reply<xcb_get_property_reply_t> wmName(xcb_get_property_reply(c, cookies[i].wmName, nullptr));
        Reply<xcb_get_property_reply_t> wmState(xcb_get_property_reply(c, cookies[i].wmState, nullptr));
        Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(c, cookies[i].attributes, nullptr));
        Reply<xcb_get_property_reply_t> type(xcb_get_property_reply(c, cookies[i].type, nullptr));
        if (!attributes) continue;  // gone
        std::string title = value(netWmName.get());
        if (title.empty()) title = value(wmName.get());
        // The flag means that WM_STATE holds at least one 32-bit value; the map state in
        // attributes is not consulted. The id is found with the same reversed index as in the
        // sending loop.
        out.push_back({ids[n - 1 - i], std::move(title), wmState && xcb_get_property_value_length(wmState.get()) >= 4});
    }
    return out;
}

int hide(xcb_connection_t* c, xcb_window_t root, const Atoms& atoms, const std::vector<std::string>& titles) {
    const std::vector<Listed> windows = walk(c, root, atoms);
    std::unordered_set<xcb_window_t> taken;
    int withdrawn = 0;
    for (const std::string& t : titles) {
        for (const Listed& w : windows) {
            // The title is compared first, so only a matching window is marked as taken. With
            // windows 5 and 9 both titled A and A listed twice, the first entry takes 5; for the
            // second, inserting 5 fails and the search goes on to 9.
            if (w.title != t || !taken.insert(w.id).second) continue;
            xcb_unmap_window(c, w.id);
            xcb_unmap_notify_event_t event{};
            event.response_type = XCB_UNMAP_NOTIFY;
            event.event = root;
            event.window = w.id;
            xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&event));
            ++withdrawn;
            break;
        }
    }
    // The server handles a connection's requests in order, so this reply shows that the unmaps and
    // events before it have been processed.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return withdrawn;
}

}  // namespace reference
