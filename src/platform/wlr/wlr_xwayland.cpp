#include "platform/wlr/wlr_xwayland.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace wendrix::wlr {

struct XWaylandProcesses::Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t clientList = 0, name = 0, utf8 = 0, pid = 0;
    ~Connection() {
        if (c) xcb_disconnect(c);
    }
};

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_NONE;
    std::free(r);
    return a;
}

std::string text(xcb_get_property_reply_t* r) {
    if (!r || r->format != 8) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(r)),
                       static_cast<size_t>(xcb_get_property_value_length(r)));
}

}  // namespace

XWaylandProcesses::XWaylandProcesses(const char* display) {
    const char* d = display ? display : std::getenv("DISPLAY");
    hasDisplay_ = d && *d;
    if (hasDisplay_) display_ = d;
}

XWaylandProcesses::~XWaylandProcesses() = default;

std::vector<XWindow> XWaylandProcesses::windows() {
    std::vector<XWindow> out;
    if (!hasDisplay_) return out;
    if (x_ && xcb_connection_has_error(x_->c)) x_.reset();  // XWayland went: ask a new one
    if (!x_) {
        auto x = std::make_unique<Connection>();
        int screen = 0;
        x->c = xcb_connect(display_.c_str(), &screen);
        if (xcb_connection_has_error(x->c)) return out;
        const xcb_setup_t* setup = xcb_get_setup(x->c);
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
        for (int i = 0; i < screen && it.rem; ++i) xcb_screen_next(&it);
        if (!it.rem) return out;
        x->root = it.data->root;
        x->clientList = atom(x->c, "_NET_CLIENT_LIST");
        x->name = atom(x->c, "_NET_WM_NAME");
        x->utf8 = atom(x->c, "UTF8_STRING");
        x->pid = atom(x->c, "_NET_WM_PID");
        x_ = std::move(x);
    }
    xcb_connection_t* c = x_->c;
    if (!x_->clientList) return out;
    auto* list = xcb_get_property_reply(
        c, xcb_get_property(c, 0, x_->root, x_->clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr);
    if (!list) return out;
    std::vector<xcb_window_t> ids;
    if (list->format == 32) {
        const auto* v = static_cast<const xcb_window_t*>(xcb_get_property_value(list));
        ids.assign(v, v + xcb_get_property_value_length(list) / 4);
    }
    std::free(list);
    // All the questions first, then the answers: one round trip for the lot.
    struct Asked {
        xcb_get_property_cookie_t name, legacyName, wmClass, pid;
    };
    std::vector<Asked> asked;
    for (xcb_window_t w : ids) {
        asked.push_back({xcb_get_property(c, 0, w, x_->name, x_->utf8, 0, 1024),
                         xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                         xcb_get_property(c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 1024),
                         xcb_get_property(c, 0, w, x_->pid, XCB_ATOM_CARDINAL, 0, 1)});
    }
    for (const Asked& a : asked) {
        XWindow w;
        auto* name = xcb_get_property_reply(c, a.name, nullptr);
        auto* legacy = xcb_get_property_reply(c, a.legacyName, nullptr);
        auto* wmClass = xcb_get_property_reply(c, a.wmClass, nullptr);
        auto* pid = xcb_get_property_reply(c, a.pid, nullptr);
        w.title = name && xcb_get_property_value_length(name) > 0 ? text(name) : text(legacy);
        const std::string classes = text(wmClass);  // "instance\0class\0"
        w.instance = classes.substr(0, classes.find('\0'));
        if (const size_t nul = classes.find('\0'); nul != std::string::npos) {
            const std::string rest = classes.substr(nul + 1);
            w.windowClass = rest.substr(0, rest.find('\0'));
        }
        if (pid && pid->format == 32 && xcb_get_property_value_length(pid) == 4) {
            w.pid = *static_cast<const std::uint32_t*>(xcb_get_property_value(pid));
        }
        std::free(name);
        std::free(legacy);
        std::free(wmClass);
        std::free(pid);
        out.push_back(std::move(w));
    }
    return out;
}

std::uint32_t XWaylandProcesses::processOf(const std::vector<XWindow>& windows, const std::string& title,
                                           const std::string& appId) {
    std::uint32_t found = 0;
    for (const XWindow& w : windows) {
        if (w.title != title || (w.instance != appId && w.windowClass != appId) || !w.pid) continue;
        if (found && found != w.pid) return 0;  // twins of two processes: which is which is not known
        found = w.pid;
    }
    return found;
}

}  // namespace wendrix::wlr
