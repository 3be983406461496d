// A small X client for the desktop tests and benchmarks: it opens titled top-level windows,
// prints "ready" and their ids, and closes a window when asked to (WM_DELETE_WINDOW); it ends
// when its last window is gone. With --churn it creates and destroys windows instead.
//
//   wendrix_x11_client [options] [--title TITLE]...
//     --title TITLE          one window with this title (repeatable)
//     --count N --prefix P   N windows titled "P 1" ... "P N"
//     --geometry WxH+X+Y     size and position, as the user asked for them (USPosition)
//     --wm-name-only         WM_NAME alone (Latin-1 STRING), no _NET_WM_NAME
//     --wm-name TYPE HEX     WM_NAME alone, with these bytes (hex) of this type
//     --no-delete            no WM_DELETE_WINDOW protocol
//     --withdrawn            create the windows, never map them
//     --withdraws-itself     map them, and once managed withdraw them (as a program that
//                            hides its window in a tray does)
//     --no-class             no WM_CLASS
//     --transient            every window after the first a dialog transient for the first
//     --skip-taskbar         the windows ask to be left out of the taskbar
//     --grab-server          hold the server grabbed (XGrabServer) from "ready" until it ends
//     --redirect-root        take the root's SubstructureRedirect and answer no request: a
//                            window manager that ignores every request of other programs
//     --churn MS             for MS milliseconds, keep creating and destroying windows
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

struct Options {
    std::vector<std::string> titles;
    int width = 200, height = 100, x = 0, y = 0;
    bool userPosition = false;
    bool netWmName = true;
    std::string rawType, rawBytes;
    bool deleteProtocol = true;
    bool map = true;
    bool withdrawItself = false;
    bool wmClass = true;
    bool grabServer = false;
    bool redirectRoot = false;
    bool transient = false;
    bool skipTaskbar = false;
    int churnMs = 0;
};

[[noreturn]] void usage(const char* why) {
    std::fprintf(stderr, "wendrix_x11_client: %s\n", why);
    std::exit(2);
}

// Reads two digits per byte, so "4142" gives "AB"; a single digit left over at the end is ignored.
std::string fromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

// Code points U+0080 to U+00FF are two UTF-8 bytes led by C2 or C3, and fold into one: C3 A9 gives
// (3 << 6) | 0x29 = 0xE9. Other bytes are copied as they are, so a character above U+00FF keeps
// its UTF-8 bytes.
std::string latin1(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
            out.push_back(static_cast<char>(((c & 3) << 6) | (utf8[++i] & 0x3F)));
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

Options parse(int argc, char** argv) {
    Options o;
    std::string prefix = "window";
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (++i >= argc) usage(("missing value after " + a).c_str());
            return argv[i];
        };
        if (a == "--title") {
            o.titles.push_back(next());
        } else if (a == "--count") {
            count = std::atoi(next().c_str());
        } else if (a == "--prefix") {
            prefix = next();
        } else if (a == "--geometry") {
            if (std::sscanf(next().c_str(), "%dx%d+%d+%d", &o.width, &o.height, &o.x, &o.y) != 4) {
                usage("geometry is WxH+X+Y");
            }
            o.userPosition = true;
        } else if (a == "--wm-name-only") {
            o.netWmName = false;
        } else if (a == "--wm-name") {
            o.rawType = next();
            o.rawBytes = fromHex(next());
            o.netWmName = false;
        } else if (a == "--no-delete") {
            o.deleteProtocol = false;
        } else if (a == "--withdrawn") {
            o.map = false;
        } else if (a == "--no-class") {
            o.wmClass = false;
        } else if (a == "--transient") {
            o.transient = true;
        } else if (a == "--skip-taskbar") {
            o.skipTaskbar = true;
        } else if (a == "--redirect-root") {
            o.redirectRoot = true;
        } else if (a == "--grab-server") {
            o.grabServer = true;
        } else if (a == "--withdraws-itself") {
            o.withdrawItself = true;
        } else if (a == "--churn") {
            o.churnMs = std::atoi(next().c_str());
        } else {
            usage(("unknown option " + a).c_str());
        }
    }
    for (int n = 1; n <= count; ++n) o.titles.push_back(prefix + " " + std::to_string(n));
    return o;
}

class Client {
public:
    explicit Client(const Options& o) : o_(o) {
        c_ = xcb_connect(nullptr, nullptr);
        // xcb_connect returns a connection object even on failure, so the error has to be asked
        // for.
        if (xcb_connection_has_error(c_)) usage("cannot open the display");
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        const char* names[] = {"_NET_WM_NAME", "UTF8_STRING", "WM_PROTOCOLS", "WM_DELETE_WINDOW",
                               "_NET_WM_PID", "WM_CLIENT_MACHINE", nullptr};
        // Must keep the order of names: reply i is stored through slot i.
        xcb_atom_t* slots[] = {&netWmName_, &utf8_, &protocols_, &delete_, &pid_, &machine_};
        std::vector<xcb_intern_atom_cookie_t> cookies;
        // All requests go out before the first reply is awaited, so the six atoms cost about one
        // round trip instead of six.
        for (int i = 0; names[i]; ++i) {
            cookies.push_back(xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]));
        }
        for (size_t i = 0; i < cookies.size(); ++i) {
            xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c_, cookies[i], nullptr);
            if (!r) usage("cannot intern atoms");
            *slots[i] = r->atom;
            std::free(r);
        }
        if (!o.rawType.empty()) {
            auto cookie = xcb_intern_atom(c_, 0, static_cast<uint16_t>(o.rawType.size()), o.rawType.c_str());
            xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c_, cookie, nullptr);
            // Without a reply the type falls back to STRING.
            rawType_ = r ? r->atom : xcb_atom_t{XCB_ATOM_STRING};
            std::free(r);
        }
    }
    ~Client() { xcb_disconnect(c_); }

    xcb_window_t open(const std::string& title) {
        const xcb_window_t w = xcb_generate_id(c_);
        const uint32_t values[] = {screen_->white_pixel};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, screen_->root, static_cast<int16_t>(o_.x),
                          static_cast<int16_t>(o_.y), static_cast<uint16_t>(o_.width),
                          static_cast<uint16_t>(o_.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen_->root_visual, XCB_CW_BACK_PIXEL, values);
        setTitle(w, title);
        static constexpr char kClass[] = "wendrix_x11_client\0WendrixX11Client";
        if (o_.wmClass) {
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                                sizeof kClass, kClass);
        }
        const uint32_t pid = static_cast<uint32_t>(getpid());
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, pid_, XCB_ATOM_CARDINAL, 32, 1, &pid);
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, machine_, XCB_ATOM_STRING, 8,
                            static_cast<uint32_t>(std::strlen(host)), host);
        if (o_.deleteProtocol) {
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, protocols_, XCB_ATOM_ATOM, 32, 1, &delete_);
        }
        if (o_.userPosition) {
            // WM_NORMAL_HINTS: flags USPosition | USSize, then x, y, width, height.
            uint32_t hints[18] = {1 | 2, static_cast<uint32_t>(o_.x), static_cast<uint32_t>(o_.y),
                                  static_cast<uint32_t>(o_.width), static_cast<uint32_t>(o_.height)};
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS,
                                XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
        }
        if (o_.transient && first_ != XCB_NONE) {
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &first_);
            const xcb_atom_t type[] = {atom("_NET_WM_WINDOW_TYPE_DIALOG")};
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, type);
        }
        if (o_.skipTaskbar) {
            const xcb_atom_t state[] = {atom("_NET_WM_STATE_SKIP_TASKBAR")};
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1, state);
        }
        if (first_ == XCB_NONE) first_ = w;
        if (o_.map) xcb_map_window(c_, w);
        windows_.insert(w);
        return w;
    }

    void setTitle(xcb_window_t w, const std::string& title) {
        if (!o_.rawType.empty()) {
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, rawType_, 8,
                                static_cast<uint32_t>(o_.rawBytes.size()), o_.rawBytes.data());
            return;
        }
        if (o_.netWmName) {
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, netWmName_, utf8_, 8,
                                static_cast<uint32_t>(title.size()), title.data());
        }
        // WM_NAME is written even beside _NET_WM_NAME, for readers that know only the older
        // property.
        const std::string l1 = latin1(title);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            static_cast<uint32_t>(l1.size()), l1.data());
    }

    // The destroy request is only queued: serve flushes after it, churn relies on sync.
    void close(xcb_window_t w) {
        xcb_destroy_window(c_, w);
        windows_.erase(w);
    }

    // Each window, once its window manager has taken it (or a moment without one), withdrawn
    // the ICCCM way: unmapped, and the synthetic UnmapNotify to the root.
    void withdrawOnceManaged() {
        auto cookie = xcb_intern_atom(c_, 0, 8, "WM_STATE");
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c_, cookie, nullptr);
        const xcb_atom_t wmState = r ? r->atom : 0;
        std::free(r);
        auto hasState = [&](xcb_window_t w) {
            auto* p = xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, wmState, wmState, 0, 2), nullptr);
            const bool normal = p && p->format == 32 && xcb_get_property_value_length(p) >= 4 &&
                                *static_cast<const uint32_t*>(xcb_get_property_value(p)) == 1;
            std::free(p);
            return normal;
        };
        for (xcb_window_t w : windows_) {
            for (int i = 0; i < 250 && !hasState(w); ++i) usleep(20000);
            usleep(100000);  // the window manager is done taking it
            xcb_unmap_window(c_, w);
            xcb_unmap_notify_event_t event{};
            event.response_type = XCB_UNMAP_NOTIFY;
            event.event = screen_->root;
            event.window = w;
            xcb_send_event(c_, 0, screen_->root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&event));
        }
        sync();
        for (xcb_window_t w : windows_)
            for (int i = 0; i < 100 && hasState(w); ++i) usleep(20000);
    }

    xcb_atom_t atom(const char* name) {
        auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : XCB_NONE;
        std::free(r);
        return a;
    }

    void redirectRoot() {
        const uint32_t mask[] = {XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT};
        xcb_change_window_attributes(c_, screen_->root, XCB_CW_EVENT_MASK, mask);
        sync();
    }

    void grabServer() {
        xcb_grab_server(c_);
        sync();
    }

    // A round trip: the reply comes only after the server has processed every earlier request on
    // this connection.
    void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

    // Serves WM_DELETE_WINDOW until the last window is closed.
    int serve() {
        while (!windows_.empty()) {
            xcb_generic_event_t* e = xcb_wait_for_event(c_);
            if (!e) return 1;  // the connection is gone
            // The top bit marks an event sent by another client, as a window manager's close
            // request is; 161 & 0x7F = 33, the client message code.
            if ((e->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                if (m->type == protocols_ && m->data.data32[0] == delete_) close(m->window);
                xcb_flush(c_);
            }
            std::free(e);
        }
        return 0;
    }

    // Opens and closes windows as fast as the server takes them, for ms milliseconds.
    int churn(int ms) {
        // Seeded by process id, so clients running side by side follow different sequences.
        std::mt19937 random(static_cast<unsigned>(getpid()));
        std::deque<xcb_window_t> open;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (int n = 0; std::chrono::steady_clock::now() < end; ++n) {
            open.push_back(this->open("churn " + std::to_string(getpid()) + " " + std::to_string(n)));
            // The 21st window always forces a close, so at most 20 stay open; below that, about
            // one pass in three closes one.
            if (open.size() > 20 || (random() % 3 == 0 && !open.empty())) {
                const size_t victim = random() % open.size();
                close(open[victim]);
                open.erase(open.begin() + static_cast<long>(victim));
            }
            if (random() % 4 == 0 && !open.empty()) setTitle(open.back(), "churn renamed " + std::to_string(n));
            // Every eighth pass waits for the server, which also sends what is queued and keeps
            // the client from running far ahead.
            if (n % 8 == 0) sync();
            usleep(1000);  // brisk, but within what a window manager keeps up with
            while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) std::free(e);
            // Polling returns null both for no event and for a lost connection; this tells them
            // apart.
            if (xcb_connection_has_error(c_)) return 1;
        }
        for (xcb_window_t w : open) close(w);
        sync();
        return 0;
    }

private:
    const Options& o_;
    xcb_connection_t* c_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    xcb_atom_t netWmName_ = 0, utf8_ = 0, protocols_ = 0, delete_ = 0, pid_ = 0, machine_ = 0;
    xcb_atom_t rawType_ = XCB_ATOM_STRING;
    std::set<xcb_window_t> windows_;
    xcb_window_t first_ = XCB_NONE;
};

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    Client client(o);
    if (o.churnMs > 0) {
        std::printf("ready\n");
        std::fflush(stdout);
        return client.churn(o.churnMs);
    }
    if (o.titles.empty()) usage("no window to open (--title or --count)");
    std::string ids;
    for (const auto& t : o.titles) {
        char id[16];
        std::snprintf(id, sizeof id, " 0x%x", client.open(t));
        ids += id;
    }
    client.sync();
    if (o.withdrawItself) client.withdrawOnceManaged();
    if (o.grabServer) client.grabServer();
    if (o.redirectRoot) client.redirectRoot();
    std::printf("ready%s\n", ids.c_str());
    std::fflush(stdout);
    return client.serve();
}
