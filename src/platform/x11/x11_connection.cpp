#include "platform/x11/x11_connection.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include "platform/x11/x11_desktop.h"

namespace wendrix {
namespace {

void defaultConnectionLost(const std::string& message) {
    std::fprintf(stderr, "wendrix: %s\n", message.c_str());
    // _Exit does not flush stdio buffers, so output still pending in any stream is written here.
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);  // no destructors: nothing may talk to the dead connection
}

X11ConnectionLostHandler& connectionLostHandler() {
    static X11ConnectionLostHandler handler = defaultConnectionLost;
    return handler;
}

// The watchdog's view: since when the outermost wait has lasted (steady clock, in ms; 0: none),
// and the display's name for its message (a fixed buffer: the thread outlives everything).
std::atomic<int64_t> waitingSince{0};
std::atomic<int> waitingDepth{0};
char watchedDisplay[256] = {};
std::once_flag watchdogStarted;

int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void startWatchdog(const std::string& display) {
    std::call_once(watchdogStarted, [&] {
        std::snprintf(watchedDisplay, sizeof watchedDisplay, "%s", display.c_str());
        std::thread([] {
            const int64_t limit = std::chrono::duration_cast<std::chrono::milliseconds>(x11::kReplyLimit).count();
            for (;;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                const int64_t since = waitingSince.load();
                if (since == 0 || nowMs() - since < limit) continue;
                std::fprintf(stderr, "wendrix: the X display \"%s\" does not answer (no reply in %lld seconds)\n",
                             watchedDisplay, static_cast<long long>(limit / 1000));
                std::fflush(nullptr);
                std::_Exit(EXIT_FAILURE);  // the main thread is stuck in a call to the server
            }
        }).detach();
    });
}

}  // namespace

void setX11ConnectionLostHandler(X11ConnectionLostHandler handler) {
    // An empty handler brings back the default, so usable() has something to call.
    connectionLostHandler() = handler ? std::move(handler) : defaultConnectionLost;
}

namespace x11 {

Waiting::Waiting() {
    if (waitingDepth.fetch_add(1) == 0) waitingSince.store(nowMs());
}

Waiting::~Waiting() {
    if (waitingDepth.fetch_sub(1) == 1) waitingSince.store(0);
}

Connection::Connection(const char* displayName) {
    const char* shown = displayName ? displayName : std::getenv("DISPLAY");
    displayName_ = shown ? shown : "";
    startWatchdog(displayName_);
    const Waiting waiting;  // a socket that accepts and never answers hangs the opening
    display_ = XOpenDisplay(displayName);
    if (!display_) {
        throw std::runtime_error("cannot open the X display \"" + displayName_ +
                                 "\" (is DISPLAY set and the X server running?)");
    }
    // Our requests and their errors stay with XCB; Xlib never reads this connection's events.
    XSetEventQueueOwner(display_, XCBOwnsEventQueue);
    xcb_ = XGetXCBConnection(display_);
    screenNumber_ = DefaultScreen(display_);

    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(xcb_));
    for (int i = 0; i < screenNumber_ && it.rem; ++i) xcb_screen_next(&it);
    screen_ = it.data;

    // All atoms in one round trip.
    xcb_intern_atom_cookie_t* ewmhCookies = xcb_ewmh_init_atoms(xcb_, &ewmh_);
    const std::pair<xcb_atom_t*, const char*> own[] = {
        {&atoms_.WM_STATE, "WM_STATE"},
        {&atoms_.WM_CHANGE_STATE, "WM_CHANGE_STATE"},
        {&atoms_.WM_DELETE_WINDOW, "WM_DELETE_WINDOW"},
        {&atoms_.WM_CLIENT_MACHINE, "WM_CLIENT_MACHINE"},
        {&atoms_.COMPOUND_TEXT, "COMPOUND_TEXT"},
        {&atoms_.WENDRIX_RESTORE, "_WENDRIX_RESTORE"},
        {&atoms_.WENDRIX_HIDDEN, "_WENDRIX_HIDDEN"},
    };
    xcb_intern_atom_cookie_t cookies[std::size(own)];
    for (size_t i = 0; i < std::size(own); ++i) {
        cookies[i] = xcb_intern_atom(xcb_, 0, static_cast<uint16_t>(std::strlen(own[i].second)),
                                     own[i].second);
    }
    ewmhReady_ = xcb_ewmh_init_atoms_replies(&ewmh_, ewmhCookies, nullptr) != 0;
    for (size_t i = 0; i < std::size(own); ++i) {
        if (auto r = reply(xcb_intern_atom_reply, cookies[i])) *own[i].first = r->atom;
    }
    if (!ewmhReady_ || !screen_ || xcb_connection_has_error(xcb_)) {
        if (ewmhReady_) xcb_ewmh_connection_wipe(&ewmh_);
        XCloseDisplay(display_);
        throw std::runtime_error("the X display \"" + displayName_ + "\" does not answer");
    }
}

Connection::~Connection() {
    if (ewmhReady_) xcb_ewmh_connection_wipe(&ewmh_);
    // Closing a broken connection would make Xlib call its fatal I/O handler.
    if (!xcb_connection_has_error(xcb_)) XCloseDisplay(display_);
}

bool Connection::usable() {
    if (lost_) return false;
    if (!xcb_connection_has_error(xcb_)) return true;
    // Set before the handler runs, so a handler that calls back into this object gets false
    // instead of being started again.
    lost_ = true;
    connectionLostHandler()("lost the connection to the X display \"" + displayName_ + "\"");
    return false;
}

// Polling does not wait for the server, and errors of unchecked requests arrive in this same
// queue.
void Connection::discardEvents() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(xcb_)) std::free(event);
}

std::string Connection::compoundTextToUtf8(std::string_view bytes) {
    XTextProperty property;
    property.value = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
    property.encoding = atoms_.COMPOUND_TEXT;
    property.format = 8;
    property.nitems = bytes.size();
    char** list = nullptr;
    int count = 0;
    std::string out;
    // A positive result counts characters that could not be converted, with the rest still usable;
    // only negative values are failures.
    if (Xutf8TextPropertyToTextList(display_, &property, &list, &count) >= Success && list) {
        for (int i = 0; i < count; ++i) out += list[i];  // the segments of one text
        XFreeStringList(list);
    }
    return out;
}

bool Connection::windowManagerSupports(xcb_atom_t feature) {
    // A running EWMH window manager keeps a check window that names itself; _NET_SUPPORTED
    // may outlive a window manager that has gone.
    auto check = property(xcb_ewmh_get_supporting_wm_check(&ewmh_, root()));
    auto supported = property(xcb_ewmh_get_supported(&ewmh_, screenNumber_));
    xcb_window_t wm = XCB_NONE;
    if (!check || !xcb_ewmh_get_window_from_reply(&wm, check.get()) || wm == XCB_NONE) {
        return false;
    }
    xcb_window_t self = XCB_NONE;
    auto selfCheck = property(xcb_ewmh_get_supporting_wm_check(&ewmh_, wm));
    // The id on the root window may be left over, or reused by an unrelated window, so the window
    // must point to itself.
    if (!selfCheck || !xcb_ewmh_get_window_from_reply(&self, selfCheck.get()) || self != wm) {
        return false;
    }
    if (!supported || supported->format != 32) return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
    // The length is in bytes and an atom takes four: 240 bytes hold 60 atoms.
    const int n = xcb_get_property_value_length(supported.get()) / 4;
    for (int i = 0; i < n; ++i) {
        if (atoms[i] == feature) return true;
    }
    return false;
}

}  // namespace x11
}  // namespace wendrix
