/*
 * Answers, without keeping state, the window-system calls that do not depend on the kind of
 * desktop: from /proc, the C library, the login manager and a process start, or with a fixed 0.
 */
#include "platform/posix/posix_desktop.h"

#include <malloc.h>
#include <unistd.h>

#include <climits>

#include "platform/posix/session_exit.h"
#include "platform/posix/start_program.h"

namespace wendrix {

std::optional<std::string> PosixDesktop::ProcessImagePath(DWORD processId) {
    if (processId == 0) return std::nullopt;
    const std::string link = "/proc/" + std::to_string(processId) + "/exe";
    char path[PATH_MAX];
    const ssize_t n = readlink(link.c_str(), path, sizeof path);
    // readlink cuts a long target without saying so, so a full buffer counts as failure; it adds
    // no terminator either, hence the explicit length below.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof path) return std::nullopt;
    return std::string(path, static_cast<size_t>(n));
}

DWORD PosixDesktop::GetModuleFileNameA(HINSTANCE, char* buffer, DWORD size) {
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;
}

LONG PosixDesktop::SetWindowWord(HWND, int, HWND) { return 0; }

UINT PosixDesktop::ArrangeIconicWindows(HWND) { return 0; }

UINT PosixDesktop::GlobalCompact(DWORD) {
    malloc_trim(0);  // give freed heap memory back to the system
    return 0;
}

BOOL PosixDesktop::ExitWindowsEx(UINT flags, DWORD) { return sessionExit(flags) ? 1 : 0; }

bool PosixDesktop::StartProgram(const std::string& commandLine, int) { return startProgramPosix(commandLine); }

BOOL PosixDesktop::ScreenToClient(HWND hwnd, POINT* point) {
    if (!hwnd || !point) return 0;
    RECT r{};
    if (!GetWindowRect(hwnd, &r)) return 0;
    // With the window's left edge at 100, a screen x of 130 becomes 30.
    point->x -= r.left;
    point->y -= r.top;
    return 1;
}

}  // namespace wendrix
