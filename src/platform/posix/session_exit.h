// Ending the session, shutting down and restarting on Linux: what ExitWindowsEx stands for,
// through the login manager (systemd-logind) on the system bus.
//
//   EWX_LOGOFF              Manager.TerminateSession(our session)
//   EWX_SHUTDOWN/POWEROFF   Manager.PowerOff(interactive)
//   EWX_REBOOT              Manager.Reboot(interactive)
//
// Our session is $XDG_SESSION_ID when it is set, else "auto", the login manager's name for
// the caller's session (or, for a program outside any session, the user's graphical one).
//
// EWX_FORCE means "end without asking anyone". The login manager never asks the programs
// (they take inhibitor locks to delay or block it, and it keeps enforcing those by its own
// policy), so what force leaves out is the question to the user: interactive is false, the
// authorization is decided from policy alone and fails where it would need a password,
// instead of waiting for one. A plain request is interactive: polkit may ask.
#pragma once

#include <optional>
#include <string>

#include "platform/winsys/win_types.h"

namespace wendrix {

// One method call on org.freedesktop.login1's Manager object.
struct SessionExitCall {
    std::string member;        // "TerminateSession", "PowerOff" or "Reboot"
    std::string sessionId;     // TerminateSession's argument
    bool interactive = false;  // PowerOff's and Reboot's argument
    bool operator==(const SessionExitCall&) const = default;
};

// The call that ExitWindowsEx(flags) stands for; nullopt for flags that name no known
// action. xdgSessionId is $XDG_SESSION_ID (null or empty when it is not set).
std::optional<SessionExitCall> sessionExitCall(UINT flags, const char* xdgSessionId);

// Makes that call; true when the login manager accepted it. Never called by a test: it ends
// the real session or stops the real machine.
bool sessionExit(UINT flags);

}  // namespace wendrix
