#include "app/linux/backend_choice.h"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/os/app_info.h"
#ifdef WENDRIX_HAVE_X11
#include "platform/x11/x11_desktop.h"
#endif
#ifdef WENDRIX_HAVE_SWAY
#include "platform/sway/sway_desktop.h"
#endif
#ifdef WENDRIX_HAVE_WLR
#include "platform/wlr/wlr_desktop.h"
#endif

namespace wendrix {

const char* const kXWaylandOnlyNotice =
    "this Wayland desktop lets no program reach the windows of others: only its X11 "
    "(XWayland) windows are listed and hidden here";
const char* const kXWaylandOnlyAboutLine = "Only X11 (XWayland) windows are reachable here.";
const char* const kGnomeExtensionHint =
    "to reach GNOME's own windows, enable the program's GNOME Shell extension: "
    "gnome-extensions enable wendrix@ketravo (then log out and in again)";

namespace {

// An unset variable and one set to nothing both come back empty, so callers test only for
// emptiness.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

}  // namespace

const char* backendName(Backend backend) {
    switch (backend) {
    case Backend::X11: return "x11";
    case Backend::KWin: return "kwin";
    case Backend::Sway: return "sway";
    case Backend::Gnome: return "gnome";
    case Backend::Wlr: return "wlr";
    case Backend::Sim: return "sim";
    }
    return "?";
}

// Lets chooseBackend pass over a backend that was not compiled in and fall through to the next
// choice, instead of picking one that startDesktop could only refuse.
bool kwinBackendBuilt() {
#ifdef WENDRIX_HAVE_KWIN
    return true;
#else
    return false;
#endif
}

bool gnomeBackendBuilt() {
#ifdef WENDRIX_HAVE_GNOME
    return true;
#else
    return false;
#endif
}

bool wlrBackendBuilt() {
#ifdef WENDRIX_HAVE_WLR
    return true;
#else
    return false;
#endif
}

namespace {

// XDG_CURRENT_DESKTOP is a colon-separated list ("ubuntu:GNOME").
bool namesGnome(const std::string& desktops) {
    size_t start = 0;
    while (start <= desktops.size()) {
        // The last element has no colon, so npos is cut down to the length. With "ubuntu:GNOME"
        // the first pass compares 0 to 6, the second starts at 7 and ends at 12, and matches.
        // Whole elements are compared, case included, so "GNOME-Classic" alone does not match.
        const size_t end = std::min(desktops.find(':', start), desktops.size());
        if (desktops.compare(start, end - start, "GNOME") == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

SessionFacts sessionFactsFromEnvironment(bool demo) {
    SessionFacts f;
    f.forced = env("WENDRIX_BACKEND");
    f.waylandDisplay = env("WAYLAND_DISPLAY");
    f.sessionType = env("XDG_SESSION_TYPE");
    f.display = env("DISPLAY");
    f.swaySocket = env("SWAYSOCK");
    f.demo = demo;
    f.kwinOnBus = [] { return sessionBusHasName("org.kde.KWin"); };
    f.currentDesktop = env("XDG_CURRENT_DESKTOP");
    f.gnomeExtensionOnBus = [] { return sessionBusHasName("org.ketravo.Wendrix.GnomeShell"); };
#ifdef WENDRIX_HAVE_WLR
    f.foreignToplevelsOffered = [] { return wlrProtocolsOffered(); };
#endif
    return f;
}

BackendChoice chooseBackend(const SessionFacts& f) {
    BackendChoice c;
    if (!f.forced.empty()) {
        for (Backend b : {Backend::X11, Backend::KWin, Backend::Sway, Backend::Gnome, Backend::Wlr, Backend::Sim}) {
            if (f.forced == backendName(b)) {
                c.backend = b;
                c.why = "WENDRIX_BACKEND=" + f.forced;
                return c;
            }
        }
        c.error = "WENDRIX_BACKEND=" + f.forced + " names no backend (x11, kwin, sway, gnome, wlr or sim)";
        return c;
    }
    if (f.demo) {
        c.backend = Backend::Sim;
        c.why = "--demo: the built-in demonstration desktop";
        return c;
    }
    const bool wayland = !f.waylandDisplay.empty() || f.sessionType == "wayland";
    if (wayland) {
        if (!f.swaySocket.empty()) {
            c.backend = Backend::Sway;
            c.why = "a Wayland session with SWAYSOCK=" + f.swaySocket;
            return c;
        }
        if (f.kwinOnBus && f.kwinOnBus()) {
            if (kwinBackendBuilt()) {
                c.backend = Backend::KWin;
                c.why = "a Wayland session with KWin (org.kde.KWin) on the session bus";
                return c;
            }
            c.why = "KWin is on the session bus, but this build has no KWin backend; ";
        }
        if (namesGnome(f.currentDesktop)) {
            if (gnomeBackendBuilt() && f.gnomeExtensionOnBus && f.gnomeExtensionOnBus()) {
                c.backend = Backend::Gnome;
                c.why = "a GNOME Wayland session with the wendrix@ketravo Shell extension on the session bus";
                return c;
            }
            c.hint = kGnomeExtensionHint;
            c.why += gnomeBackendBuilt() ? "GNOME without the wendrix@ketravo Shell extension running; "
                                         : "GNOME, but this build has no GNOME backend; ";
        }
        if (f.foreignToplevelsOffered && f.foreignToplevelsOffered()) {
            c.backend = Backend::Wlr;
            c.why += "a Wayland compositor that offers the foreign-toplevel protocols";
            c.hint.clear();
            return c;
        }
        c.backend = Backend::X11;
        c.why += "a Wayland session without a compositor interface we speak: XWayland (DISPLAY=" +
                 (f.display.empty() ? std::string("unset") : f.display) + ")";
        c.notice = kXWaylandOnlyNotice;
        return c;
    }
    c.backend = Backend::X11;
    c.why = f.display.empty() ? "no Wayland session, and DISPLAY is not set" : "an X11 session (DISPLAY=" + f.display + ")";
    return c;
}

// Any failure, from opening the bus to reading the reply, counts as the name being absent, so the
// choice simply moves on.
bool sessionBusHasName(const char* name) {
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) return false;
    sd_bus_message* call = nullptr;
    sd_bus_message* reply = nullptr;
    // An int, not a bool: sd-bus writes a "b" value through an int pointer.
    int has = 0;
    if (sd_bus_message_new_method_call(bus, &call, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", "NameHasOwner") >= 0 &&
        sd_bus_message_append(call, "s", name) >= 0 &&
        sd_bus_call(bus, call, 2'000'000 /* µs */, nullptr, &reply) >= 0) {
        if (sd_bus_message_read(reply, "b", &has) < 0) has = 0;
    }
    // Reached on failure as well; either message may still be null then, which sd-bus's unref
    // accepts.
    sd_bus_message_unref(reply);
    sd_bus_message_unref(call);
    sd_bus_flush_close_unref(bus);
    return has != 0;
}

void setDesktopLostHandler(const std::function<void(const std::string& message)>& handler) {
#ifdef WENDRIX_HAVE_X11
    setX11ConnectionLostHandler(handler);
#endif
#ifdef WENDRIX_HAVE_SWAY
    setSwayConnectionLostHandler(handler);
#endif
#ifdef WENDRIX_HAVE_WLR
    setWlrConnectionLostHandler(handler);
#endif
    (void)handler;
}

int startDesktop(bool demo, bool verbose, const std::function<std::shared_ptr<WindowSystem>()>& demoDesktop,
                 bool* native) {
    *native = false;
    const BackendChoice choice = chooseBackend(sessionFactsFromEnvironment(demo));
    if (!choice.error.empty()) {
        std::fprintf(stderr, "wendrix: %s\n", choice.error.c_str());
        return 2;
    }
    const Backend backend = *choice.backend;
    if (verbose) std::fprintf(stderr, "wendrix: desktop backend %s: %s\n", backendName(backend), choice.why.c_str());
    try {
        switch (backend) {
        case Backend::Sim:
            setWindowSystem(demoDesktop());
            break;
        case Backend::X11:
#ifdef WENDRIX_HAVE_X11
            setWindowSystem(makeX11Desktop(nullptr));
            *native = true;
            // Our own windows must be windows of the same X11 desktop.
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            break;
#else
            throw std::runtime_error("this build has no X11 backend");
#endif
        case Backend::Sway:
#ifdef WENDRIX_HAVE_SWAY
        {
            auto desk = std::make_shared<SwayDesktop>(std::string{}, kSwayTimeout, SwayDesktop::FirstWalk::TreeAtConnect);
            if (verbose) std::fprintf(stderr, "wendrix: talking to %s\n", desk->version().c_str());
            setWindowSystem(desk);
            // Our windows are the compositor's own clients; sway lists them with the others.
            setenv("QT_QPA_PLATFORM", "wayland;xcb", 0);
            break;
        }
#else
            throw std::runtime_error("this build has no sway backend");
#endif
        case Backend::Gnome:
#ifdef WENDRIX_HAVE_GNOME
            setWindowSystem(makeGnomeDesktop());
            setenv("QT_QPA_PLATFORM", "wayland;xcb", 0);
            break;
#else
            throw std::runtime_error("this build has no GNOME backend");
#endif
        case Backend::Wlr:
#ifdef WENDRIX_HAVE_WLR
        {
            auto desk = std::make_shared<WlrDesktop>();
            if (verbose) std::fprintf(stderr, "wendrix: the compositor offers %s\n", desk->offered().c_str());
            setWindowSystem(desk);
            // Our windows are the compositor's own clients; it lists them with the others.
            setenv("QT_QPA_PLATFORM", "wayland;xcb", 0);
            break;
        }
#else
            throw std::runtime_error("this build has no wlr backend");
#endif
        case Backend::KWin:
#ifdef WENDRIX_HAVE_KWIN
            setWindowSystem(makeKWinDesktop());
            setenv("QT_QPA_PLATFORM", "wayland;xcb", 0);
            break;
#else
            throw std::runtime_error("this build has no KWin backend");
#endif
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wendrix: %s\n", e.what());
        // One line: for X11, the display that could not be opened says it all.
        if (backend != Backend::X11) std::fprintf(stderr, "wendrix: cannot reach the desktop's windows; ending.\n");
        return 1;
    }
    if (!choice.notice.empty()) {
        std::fprintf(stderr, "wendrix: %s\n", choice.notice.c_str());
        App().desktopNotice = kXWaylandOnlyAboutLine;
    }
    if (!choice.hint.empty()) std::fprintf(stderr, "wendrix: %s\n", choice.hint.c_str());
    return 0;
}

}  // namespace wendrix
