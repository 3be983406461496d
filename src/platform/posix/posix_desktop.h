// What every Linux desktop backend (X11, sway, KWin, GNOME) answers alike, whatever its window
// system: a window's program file from /proc, no module handles and no owner windows to set,
// no icon arranging, the heap given back, the session ended through the login manager, and
// programs started without a shell. One place for these, so that the backends keep only what
// their desktop does differently (X11 sets owners and maps points into a window itself).
#pragma once

#include <optional>
#include <string>

#include "platform/winsys/window_system.h"

namespace wendrix {

class PosixDesktop : public WindowSystem {
public:
    // The program file of a process: where /proc/<pid>/exe leads; nullopt for 0 or a process
    // that is gone or not ours to read.
    std::optional<std::string> ProcessImagePath(DWORD processId) override;
    // Windows of other programs have no modules in our process here: 0, an empty buffer.
    DWORD GetModuleFileNameA(HINSTANCE instance, char* buffer, DWORD size) override;
    // There are no owners between top-level windows to set here.
    LONG SetWindowWord(HWND hwnd, int index, HWND newValue) override;
    // Icons are the desktop's own business: nothing arranged, 0.
    UINT ArrangeIconicWindows(HWND hwnd) override;
    UINT GlobalCompact(DWORD minFree) override;
    BOOL ExitWindowsEx(UINT flags, DWORD reserved) override;
    bool StartProgram(const std::string& commandLine, int windowStyle) override;
    // The client area's origin is the window rectangle's top left corner here.
    BOOL ScreenToClient(HWND hwnd, POINT* point) override;
};

}  // namespace wendrix
