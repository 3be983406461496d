/*
 * Turns Win32 exit flags into one D-Bus call to the login manager and makes it. sessionExitCall
 * only picks the method and its argument, touching neither bus nor environment, so the choice can
 * be checked without ending anything. sessionExit reads the environment, opens the system bus and
 * sends the call.
 */
#include "platform/posix/session_exit.h"

#include <systemd/sd-bus.h>

#include <cstdlib>
#include <memory>

#include "platform/winsys/win_constants.h"

namespace wendrix {
namespace {

constexpr const char* kLogin1 = "org.freedesktop.login1";
constexpr const char* kManagerPath = "/org/freedesktop/login1";
constexpr const char* kManagerInterface = "org.freedesktop.login1.Manager";

struct BusCloser {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};

}  // namespace

std::optional<SessionExitCall> sessionExitCall(UINT flags, const char* xdgSessionId) {
    const bool interactive = (flags & EWX_FORCE) == 0;
    // The force bit is taken out first, so it changes only the interactive argument: EWX_REBOOT |
    // EWX_FORCE still gives Reboot, with interactive false. For a log off it changes nothing.
    switch (flags & ~EWX_FORCE) {
    case EWX_LOGOFF:
        return SessionExitCall{"TerminateSession",
                               xdgSessionId && *xdgSessionId ? xdgSessionId : "auto", false};
    case EWX_SHUTDOWN:
    case EWX_POWEROFF:
    case EWX_SHUTDOWN | EWX_POWEROFF:
        return SessionExitCall{"PowerOff", "", interactive};
    case EWX_REBOOT:
        return SessionExitCall{"Reboot", "", interactive};
    default:
        return std::nullopt;
    }
}

bool sessionExit(UINT flags) {
    const auto call = sessionExitCall(flags, std::getenv("XDG_SESSION_ID"));
    if (!call) return false;
    sd_bus* raw = nullptr;
    if (sd_bus_open_system(&raw) < 0) return false;
    const std::unique_ptr<sd_bus, BusCloser> bus(raw);
    sd_bus_error error = SD_BUS_ERROR_NULL;
    // The type string must match the argument after it: "s" takes a C string, "b" an int rather
    // than a C++ bool.
    const int result =
        call->member == "TerminateSession"
            ? sd_bus_call_method(bus.get(), kLogin1, kManagerPath, kManagerInterface,
                                 call->member.c_str(), &error, nullptr, "s", call->sessionId.c_str())
            : sd_bus_call_method(bus.get(), kLogin1, kManagerPath, kManagerInterface,
                                 call->member.c_str(), &error, nullptr, "b",
                                 static_cast<int>(call->interactive));
    sd_bus_error_free(&error);
    return result >= 0;
}

}  // namespace wendrix
