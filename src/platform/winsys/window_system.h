// The window-system services: one interface over the desktops we run on.
//
// Every operation has the name, arguments and results of the Win32 call it stands for, so the
// code above reads like the Win32 program it is. Backends: sim (an in-memory desktop for tests
// and the demo), x11 (X11 sessions and XWayland), sway (the i3 IPC protocol), kwin (KDE
// Plasma, through KWin's scripting), gnome (GNOME Shell, through our extension) and win32 (the
// real calls). The Linux ones share posix/posix_desktop.h, kwin and gnome also
// scripted/scripted_desktop.h. A backend raises RuntimeError only for a real failure of the
// window system; "no such window" is an ordinary result (0).
//
// The program's own forms are top-level windows of the active desktop too: a renderer that
// shows real windows reports their handles; otherwise the form asks the backend for an own
// window (CreateOwnWindow and friends), so that the walk of top-level windows meets it.
//
// Beyond the Win32 calls, a few hooks with defaults that do nothing: reading ahead for a run
// of lookups, finishing the changes asked for before the program ends, and the program's
// mark on the windows it hid. Last, the active backend itself (windowSystem()).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/winsys/win_types.h"

namespace wendrix {

class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    virtual const char* name() const = 0;

    // Top-level windows, topmost first.
    virtual HWND GetWindow(HWND hwnd, UINT cmd) = 0;
    virtual int GetWindowTextLengthA(HWND hwnd) = 0;
    // Copies at most maxCount - 1 bytes and a NUL; returns the bytes copied (0: no title).
    virtual int GetWindowTextA(HWND hwnd, char* buffer, int maxCount) = 0;
    virtual BOOL IsWindowVisible(HWND hwnd) = 0;
    virtual BOOL IsWindow(HWND hwnd) = 0;
    // className / windowName may be null (any). An empty windowName matches untitled windows.
    virtual HWND FindWindowA(const char* className, const char* windowName) = 0;
    // Returns nonzero when the window was visible before the call; 0 for handle 0.
    virtual BOOL ShowWindow(HWND hwnd, int cmdShow) = 0;
    virtual BOOL BringWindowToTop(HWND hwnd) = 0;
    virtual BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy,
                              UINT flags) = 0;
    virtual LONG GetWindowLongA(HWND hwnd, int index) = 0;
    virtual LONG SetWindowWord(HWND hwnd, int index, HWND newValue) = 0;
    virtual DWORD GetModuleFileNameA(HINSTANCE instance, char* buffer, DWORD size) = 0;
    // Process of a window: its id (0 when the window is gone) and its program file.
    virtual DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) = 0;
    virtual std::optional<std::string> ProcessImagePath(DWORD processId) = 0;
    // Messages to windows that are not our own model controls (closing, broadcasts).
    virtual LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
    virtual BOOL GetWindowRect(HWND hwnd, RECT* rect) = 0;
    virtual BOOL ScreenToClient(HWND hwnd, POINT* point) = 0;
    virtual BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) = 0;
    virtual HWND GetDesktopWindow() = 0;
    virtual UINT ArrangeIconicWindows(HWND hwnd) = 0;
    virtual UINT GlobalCompact(DWORD minFree) = 0;
    virtual BOOL ExitWindowsEx(UINT flags, DWORD reserved) = 0;
    // Starts a program from a command line; true once it has started.
    virtual bool StartProgram(const std::string& commandLine, int windowStyle) = 0;
    // The calling thread's last error code, as the operation that failed left it (0 where a
    // backend reports none).
    virtual DWORD GetLastError() { return 0; }
    virtual void SetLastError(DWORD) {}

    // The program's own top-level windows, for forms that no renderer shows natively.
    virtual HWND CreateOwnWindow(const std::string& caption) = 0;
    virtual void DestroyOwnWindow(HWND hwnd) = 0;
    virtual void SetOwnWindowCaption(HWND hwnd, const std::string& caption) = 0;
    virtual void SetOwnWindowVisible(HWND hwnd, bool visible) = 0;

    // A hint before a run of lookups (the AutoHide pass): the program is about to read these
    // windows' titles and visibility again and to hide some of them. A backend whose every
    // call waits for an answer from elsewhere may ask for all of it at once and answer those
    // calls from it, for a short while and until ForgetReadAhead; a window's ShowWindow uses
    // its part once, and a window's own change ends it. Backends may do nothing.
    virtual void ReadAhead(const std::vector<HWND>& windows) { (void)windows; }
    virtual void ForgetReadAhead() {}

    // Returns once the desktop has carried out every change asked of it so far. The program
    // calls it before it ends: a desktop that takes requests and carries them out later (an
    // X server drops what it has not read from a client that has gone) loses none then.
    // Backends whose calls are done when they return do nothing.
    virtual void FinishChanges() {}

    // The program's own mark on a window it hid with ShowWindow(SW_HIDE): when that was, as a
    // number that grows with every hide and holds across runs (0: the program did not hide
    // this window, or has shown it again since). Kept where the next run finds it (on the
    // window itself, or in the backend's state folder) and holding no handle between runs.
    // The hidden view always offers a marked window; unhide-last takes the largest mark.
    virtual std::uint64_t HiddenMark(HWND hwnd) { (void)hwnd; return 0; }
    // False for a window that was never a task and never can be: an X11 client leader, the
    // window manager's own windows, a window never mapped and managed. The hidden view leaves
    // such a window out (unless it bears the program's mark), and the program never shows it.
    virtual bool CanBeTask(HWND hwnd) { (void)hwnd; return true; }

    // The window that has the keyboard focus now, as a task: the top-level window of the
    // focused window. 0 when none has it, or when the desktop itself has it (its background,
    // a panel or a dock): those are never a task to hide. Backends that cannot tell give 0.
    virtual HWND GetForegroundWindow() { return 0; }
    // What a script is told of a window (--list --json, --list --long) and may choose it by
    // (--id, --class). The id is the desktop's own name for the window, stable while it
    // lives (the X window, KWin's internalId, sway's con_id, GNOME's id, the HWND); by
    // default the handle's number. The class is WM_CLASS's class (X11), the app id
    // (Wayland) or the window class's name (Windows); the desktop the number of the
    // workspace the window is on, from 0; the machine the host its program runs on. Empty or
    // nullopt where the desktop does not tell.
    virtual std::string WindowId(HWND hwnd) { return std::to_string(hwnd); }
    virtual std::vector<std::string> WindowClass(HWND hwnd) { (void)hwnd; return {}; }
    virtual std::optional<int> WindowDesktop(HWND hwnd) { (void)hwnd; return std::nullopt; }
    virtual std::optional<std::string> WindowMachine(HWND hwnd) { (void)hwnd; return std::nullopt; }
};

// The active backend. Set once at start-up (tests swap it per test).
WindowSystem& windowSystem();
void setWindowSystem(std::shared_ptr<WindowSystem> backend);
bool hasWindowSystem();

}  // namespace wendrix
