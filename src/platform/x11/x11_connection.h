// One connection to the X server for the desktop backend: XCB for every request, Xlib on
// the same connection only for the one conversion that XCB lacks (COMPOUND_TEXT titles).
//
// Windows vanish at any moment, so every reply may be missing: the helpers give null for a
// failed request and never print anything. A lost connection is reported once to the
// connection-lost handler (see x11_desktop.h).
#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

struct _XDisplay;

namespace wendrix::x11 {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Atoms beyond those that xcb-ewmh interns.
struct Atoms {
    xcb_atom_t WM_STATE = XCB_NONE;
    xcb_atom_t WM_CHANGE_STATE = XCB_NONE;
    xcb_atom_t WM_DELETE_WINDOW = XCB_NONE;
    xcb_atom_t WM_CLIENT_MACHINE = XCB_NONE;
    xcb_atom_t COMPOUND_TEXT = XCB_NONE;
    // Where a window we withdrew keeps its geometry and state until it is shown again; on
    // the window itself, so that a later run of the program restores it too.
    xcb_atom_t WENDRIX_RESTORE = XCB_NONE;
    // The program's mark on a window it hid (see WindowSystem::HiddenMark): CARDINAL[2], the
    // high and low halves of when, in microseconds since 1970. Kept and removed with
    // _WENDRIX_RESTORE.
    xcb_atom_t WENDRIX_HIDDEN = XCB_NONE;
};

// ICCCM WM_STATE values; kNoWmState when the property is missing.
constexpr int kNoWmState = -1;
constexpr int kWithdrawnState = 0;
constexpr int kNormalState = 1;
constexpr int kIconicState = 3;
// _NET_WM_DESKTOP of a window on every desktop.
constexpr uint32_t kAllDesktops = 0xFFFFFFFF;

// The longest the program waits for the X server: a call of the backend that has not had
// its answers by then (a client holds XGrabServer, or the display's socket accepts and never
// answers) ends the program with one line on stderr and status 1.
constexpr auto kReplyLimit = std::chrono::seconds(10);

// Marks a stretch in which the program waits for the server; the watchdog (a thread started
// with the first connection) watches the outermost one. Nested ones change nothing.
class Waiting {
public:
    Waiting();
    ~Waiting();
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;
};

class Connection {
public:
    // Throws std::runtime_error when the display cannot be opened.
    explicit Connection(const char* displayName);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    xcb_connection_t* xcb() const { return xcb_; }
    xcb_ewmh_connection_t* ewmh() { return &ewmh_; }
    const Atoms& atoms() const { return atoms_; }
    xcb_screen_t* screen() const { return screen_; }
    xcb_window_t root() const { return screen_->root; }
    int screenNumber() const { return screenNumber_; }

    // False once the connection is lost; the first time it is seen, the handler runs.
    bool usable();
    // Throws away queued events and the errors of requests whose outcome we do not need
    // (a window that vanished before our request reached the server).
    void discardEvents();
    void flush() { xcb_flush(xcb_); }
    // A round trip: the server has carried out every request sent before it. Flushed
    // requests are not enough for a program that ends right after: the server may see the
    // connection close before it reads them, and then drops them.
    void sync() { std::free(xcb_get_input_focus_reply(xcb_, xcb_get_input_focus(xcb_), nullptr)); }

    // The reply to a request, or null when it failed (the error is dropped).
    template <class R, class Cookie>
    Reply<R> reply(R* (*fetch)(xcb_connection_t*, Cookie, xcb_generic_error_t**), Cookie cookie) {
        xcb_generic_error_t* error = nullptr;
        Reply<R> r(fetch(xcb_, cookie, &error));
        if (error) {
            std::free(error);
        } else if (!r) {
            usable();  // no reply and no error: the connection is gone
        }
        return r;
    }
    Reply<xcb_get_property_reply_t> property(xcb_get_property_cookie_t cookie) {
        return reply(xcb_get_property_reply, cookie);
    }

    // A property request of any type, up to maxLongs 32-bit units of value.
    xcb_get_property_cookie_t requestProperty(xcb_window_t w, xcb_atom_t property,
                                              uint32_t maxLongs) {
        return xcb_get_property(xcb_, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, maxLongs);
    }

    // COMPOUND_TEXT to UTF-8 (Xlib's converter); empty when it cannot be converted.
    std::string compoundTextToUtf8(std::string_view bytes);

    // Whether a window manager runs that announces the EWMH feature (_NET_SUPPORTED).
    bool windowManagerSupports(xcb_atom_t feature);

private:
    _XDisplay* display_ = nullptr;
    xcb_connection_t* xcb_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    int screenNumber_ = 0;
    xcb_ewmh_connection_t ewmh_{};
    bool ewmhReady_ = false;
    Atoms atoms_;
    std::string displayName_;
    bool lost_ = false;
};

}  // namespace wendrix::x11
