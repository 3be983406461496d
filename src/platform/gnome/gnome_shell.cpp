#include "platform/gnome/gnome_shell.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <set>
#include <stdexcept>

#include "platform/errors/runtime_error.h"

namespace wendrix::gnome {

namespace {

// Frees whatever sd-bus put into the error on every way out of the scope, a throw included.
struct ErrorFree {
    sd_bus_error e = SD_BUS_ERROR_NULL;
    ~ErrorFree() { sd_bus_error_free(&e); }
};

// Owns one reference to an answer, so a throw from check() halfway through reading does not leak
// it.
struct Reply {
    sd_bus_message* m;
    ~Reply() { sd_bus_message_unref(m); }
};

[[noreturn]] void fail(const std::string& what) {
    throw RuntimeError(err::kWindowSystem, "GNOME Shell: " + what);
}

// sd-bus reports failure as a negative errno value, hence the -r for strerror; 0 and above pass.
void check(int r, const char* what) {
    if (r < 0) fail(std::string("unreadable answer to ") + what + ": " + std::strerror(-r));
}

}  // namespace

Shell::Shell() {
    if (sd_bus_open_user(&bus_) < 0) {
        bus_ = nullptr;
        throw std::runtime_error("GNOME Shell: no session bus");
    }
    const std::string extension = nameOwner(kShellService);
    shellOwner_ = nameOwner(kGnomeShellService);
    std::string problem;
    if (extension.empty()) {
        problem = "GNOME Shell: the wendrix@ketravo extension is not running (gnome-extensions enable wendrix@ketravo, "
                  "then log out and in again)";
    } else if (extension != shellOwner_) {
        // Another process took the name (the extension is off while the screen is locked).
        problem = std::string("GNOME Shell: ") + kShellService + " is held by a process that is not GNOME Shell (" +
                  extension + "); its windows are not believed";
    }
    if (!problem.empty()) {
        sd_bus_flush_close_unref(bus_);
        bus_ = nullptr;
        throw std::runtime_error(problem);
    }
}

std::string Shell::nameOwner(const char* name) {
    ErrorFree error;
    sd_bus_message* raw = nullptr;
    if (sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "GetNameOwner", &error.e, &raw, "s", name) < 0) {
        return {};
    }
    Reply reply{raw};
    const char* owner = nullptr;
    if (sd_bus_message_read(reply.m, "s", &owner) < 0 || !owner) return {};
    return owner;
}

Shell::~Shell() {
    if (bus_) sd_bus_flush_close_unref(bus_);
}

sd_bus_message* Shell::call(const char* method, const char* signature, ...) {
    sd_bus_message* m = nullptr;
    int r = sd_bus_message_new_method_call(bus_, &m, shellOwner_.c_str(), kShellPath, kShellInterface, method);
    if (r >= 0 && signature && *signature) {
        va_list ap;
        va_start(ap, signature);
        r = sd_bus_message_appendv(m, signature, ap);
        va_end(ap);
    }
    if (r < 0) {
        sd_bus_message_unref(m);
        fail(std::string("cannot make the call ") + method);
    }
    ErrorFree error;
    sd_bus_message* reply = nullptr;
    const auto usec = static_cast<uint64_t>(timeout_.count()) * 1000;
    r = sd_bus_call(bus_, m, usec, &error.e, &reply);
    sd_bus_message_unref(m);
    if (r < 0) fail(failure(method, r, error.e));
    return reply;
}

std::string Shell::failure(const char* method, int r, const sd_bus_error& error) {
    // A Shell that ends mid-call is told by the bus as "no reply" (which sd-bus reads as a time
    // out) or as a name without owner: who holds the names now says what happened.
    const std::string shell = nameOwner(kGnomeShellService);
    if (shell != shellOwner_) return std::string("GNOME Shell left the session bus during ") + method;
    if (nameOwner(kShellService) != shellOwner_) {
        return std::string("the wendrix@ketravo extension was switched off during ") + method;
    }
    if (r == -ETIMEDOUT && !sd_bus_error_has_name(&error, SD_BUS_ERROR_NO_REPLY)) {
        return std::string("no answer to ") + method + " in time";
    }
    return std::string(method) + " failed: " + (error.message ? error.message : std::strerror(-r));
}

std::vector<ShellWindow> Shell::list() {
    Reply reply{call("List", "")};
    std::vector<ShellWindow> out;
    std::set<std::uint64_t> seen;
    check(sd_bus_message_enter_container(reply.m, 'a', "(tsubbbbiiiiisb)"), "List");
    for (std::size_t rows = 0;; ++rows) {
        if (rows > kMaxWindows) fail("List names more than " + std::to_string(kMaxWindows) + " windows");
        const int r = sd_bus_message_enter_container(reply.m, 'r', "tsubbbbiiiiisb");
        check(r, "List");
        if (r == 0) break;
        ShellWindow w;
        const char* title = nullptr;
        const char* wmClass = nullptr;
        int minimized = 0, skipTaskbar = 0, hidden = 0, above = 0, focused = 0;
        check(sd_bus_message_read(reply.m, "tsubbbbiiiiisb", &w.id, &title, &w.pid, &minimized, &skipTaskbar,
                                  &hidden, &above, &w.workspace, &w.x, &w.y, &w.width, &w.height, &wmClass,
                                  &focused),
              "List");
        check(sd_bus_message_exit_container(reply.m), "List");
        w.title = title ? title : "";
        w.wmClass = wmClass ? wmClass : "";
        w.minimized = minimized;
        w.skipTaskbar = skipTaskbar;
        w.hidden = hidden;
        w.above = above;
        w.focused = focused;
        // An id the Shell names twice is one window (the first is the topmost): a walk never
        // meets a window twice, so it ends.
        if (seen.insert(w.id).second) out.push_back(std::move(w));
    }
    check(sd_bus_message_exit_container(reply.m), "List");
    return out;
}

HideResult Shell::hide(std::uint64_t id) {
    Reply reply{call("Hide", "t", id)};
    int found = 0, wasVisible = 0, hidden = 0;
    check(sd_bus_message_read(reply.m, "bbb", &found, &wasVisible, &hidden), "Hide");
    return {found != 0, wasVisible != 0, hidden != 0};
}

std::pair<bool, bool> Shell::unhide(std::uint64_t id, bool minimize, bool activate) {
    // The casts spell out that "b" is passed as an int.
    Reply reply{call("Unhide", "tbb", id, static_cast<int>(minimize), static_cast<int>(activate))};
    int found = 0, wasVisible = 0;
    check(sd_bus_message_read(reply.m, "bb", &found, &wasVisible), "Unhide");
    return {found != 0, wasVisible != 0};
}

// Serves the methods that take one window id and answer with one boolean.
bool Shell::answerBool(const char* method, std::uint64_t id) {
    Reply reply{call(method, "t", id)};
    int found = 0;
    check(sd_bus_message_read(reply.m, "b", &found), method);
    return found != 0;
}

bool Shell::activate(std::uint64_t id) {
    Reply reply{call("Activate", "t", id)};
    int found = 0, focused = 0;
    check(sd_bus_message_read(reply.m, "bb", &found, &focused), "Activate");
    return found && focused;
}

bool Shell::setOwnAbove(const std::string& title, bool above) {
    Reply reply{call("SetOwnAbove", "sb", title.c_str(), static_cast<int>(above))};
    int found = 0;
    check(sd_bus_message_read(reply.m, "b", &found), "SetOwnAbove");
    return found != 0;
}

bool Shell::close(std::uint64_t id) { return answerBool("Close", id); }

bool Shell::setAbove(std::uint64_t id, bool above) {
    Reply reply{call("SetAbove", "tb", id, static_cast<int>(above))};
    int found = 0;
    check(sd_bus_message_read(reply.m, "b", &found), "SetAbove");
    return found != 0;
}

bool Shell::move(std::uint64_t id, int x, int y, int width, int height) {
    Reply reply{call("Move", "tiiii", id, x, y, width, height)};
    int found = 0;
    check(sd_bus_message_read(reply.m, "b", &found), "Move");
    return found != 0;
}

}  // namespace wendrix::gnome

namespace wendrix::gnome {

namespace {

// What GNOME Shell says of the extension: its state (GNOME's ExtensionState; -1: the Shell
// does not say), the error it met, and whether GNOME's extensions are switched on at all.
struct ExtensionInfo {
    int state = -1;
    std::string error;
    bool extensionsOn = true;
};

ExtensionInfo extensionInfo() {
    ExtensionInfo info;
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) return info;
    ErrorFree error;
    sd_bus_message* raw = nullptr;
    if (sd_bus_call_method(bus, kGnomeShellService, "/org/gnome/Shell", "org.gnome.Shell.Extensions", "GetExtensionInfo",
                           &error.e, &raw, "s", "wendrix@ketravo") >= 0) {
        Reply reply{raw};
        bool read = sd_bus_message_enter_container(reply.m, 'a', "{sv}") > 0;
        info.state = 99;  // no entries: GNOME knows no such extension
        // At most as many entries as the answer holds; a bad one ends the reading.
        while (read && sd_bus_message_enter_container(reply.m, 'e', "sv") > 0) {
            const char* key = nullptr;
            read = sd_bus_message_read(reply.m, "s", &key) >= 0 && key;
            if (read && std::strcmp(key, "state") == 0 && sd_bus_message_enter_container(reply.m, 'v', "d") > 0) {
                double state = 0;
                read = sd_bus_message_read(reply.m, "d", &state) >= 0 && sd_bus_message_exit_container(reply.m) >= 0;
                info.state = static_cast<int>(state);
            } else if (read && std::strcmp(key, "error") == 0 &&
                       sd_bus_message_enter_container(reply.m, 'v', "s") > 0) {
                const char* text = nullptr;
                read = sd_bus_message_read(reply.m, "s", &text) >= 0 && sd_bus_message_exit_container(reply.m) >= 0;
                info.error = text ? text : "";
            } else if (read) {
                read = sd_bus_message_skip(reply.m, "v") >= 0;
            }
            read = read && sd_bus_message_exit_container(reply.m) >= 0;
        }
        int on = 1;
        if (sd_bus_get_property_trivial(bus, kGnomeShellService, "/org/gnome/Shell", "org.gnome.Shell.Extensions",
                                        "UserExtensionsEnabled", nullptr, 'b', &on) >= 0) {
            info.extensionsOn = on != 0;
        }
    }
    sd_bus_flush_close_unref(bus);
    return info;
}

}  // namespace

std::string extensionAdvice() {
    const ExtensionInfo info = extensionInfo();
    const std::string ext = "the program's GNOME Shell extension wendrix@ketravo ";
    switch (info.state) {
    case 1:  // enabled (GNOME 45 and later: active)
        return ext + "is enabled but not on the session bus: log out and in again";
    case 2:  // disabled (inactive)
    case 6:  // initialized: installed, never enabled
        if (!info.extensionsOn) {
            return "GNOME's extensions are switched off: switch them on (the Extensions app, or gsettings set "
                   "org.gnome.shell disable-user-extensions false) and enable the program's: gnome-extensions "
                   "enable wendrix@ketravo";
        }
        return ext + "is switched off: gnome-extensions enable wendrix@ketravo";
    case 3:  // error
        return ext + "failed to start in GNOME Shell (" + (info.error.empty() ? "no reason given" : info.error) +
               "): reinstall the wendrix package, then log out and in again";
    case 4:  // out of date
        return ext + "is out of date for this GNOME Shell: install the wendrix package made for this release, "
                     "then log out and in again";
    case 99:  // uninstalled, or unknown to GNOME
        return ext + "is not installed: install the wendrix package, then log out and in again";
    default:
        return "";
    }
}

}  // namespace wendrix::gnome
