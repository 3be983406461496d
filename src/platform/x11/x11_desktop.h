// The window-system services on an X11 desktop (ICCCM and EWMH window managers), through XCB.
//
// Top-level windows are the client windows (those the window manager gives WM_STATE, not its
// frames), topmost first in the real stacking order, and the withdrawn ones: a hidden task is a
// withdrawn window, gone from the screen, the taskbar and _NET_CLIENT_LIST while its program
// runs on. The taskbar is the desktop's panel and dock windows, all of them, behind one handle.
// A window that vanishes between two calls, or during one, gives what a missing window gives.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/posix/posix_desktop.h"

namespace wendrix {

namespace x11 {
class Connection;
class Pager;
class Tracker;
struct TaskbarWindow;
struct TopLevel;
struct WindowFacts;
}  // namespace x11

// Runs when the connection to the X server is lost. The default prints the message on stderr
// and ends the program with a non-zero status; a handler that returns leaves every later call
// answering as for missing windows. Null restores the default.
using X11ConnectionLostHandler = std::function<void(const std::string& message)>;
void setX11ConnectionLostHandler(X11ConnectionLostHandler handler);

class X11Desktop : public PosixDesktop {
public:
    // display: an X display name such as ":1"; null takes $DISPLAY. Throws std::runtime_error
    // when it cannot be opened.
    explicit X11Desktop(const char* display = nullptr);
    ~X11Desktop() override;

    const char* name() const override { return "x11"; }
    HWND GetWindow(HWND hwnd, UINT cmd) override;
    int GetWindowTextLengthA(HWND hwnd) override;
    int GetWindowTextA(HWND hwnd, char* buffer, int maxCount) override;
    BOOL IsWindowVisible(HWND hwnd) override;
    BOOL IsWindow(HWND hwnd) override;
    HWND FindWindowA(const char* className, const char* windowName) override;
    BOOL ShowWindow(HWND hwnd, int cmdShow) override;
    BOOL BringWindowToTop(HWND hwnd) override;
    BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy,
                      UINT flags) override;
    LONG GetWindowLongA(HWND hwnd, int index) override;
    LONG SetWindowWord(HWND hwnd, int index, HWND newValue) override;
    DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) override;
    // What a script is told: the X window's id ("0x1a00003") and WM_CLASS (class, instance).
    std::string WindowId(HWND hwnd) override;
    std::vector<std::string> WindowClass(HWND hwnd) override;
    std::optional<int> WindowDesktop(HWND hwnd) override;
    // WM_CLIENT_MACHINE: the host the window's program runs on (another one for a window
    // that came over ssh -X).
    std::optional<std::string> WindowMachine(HWND hwnd) override;
    LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL GetWindowRect(HWND hwnd, RECT* rect) override;
    BOOL ScreenToClient(HWND hwnd, POINT* point) override;
    BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) override;
    HWND GetDesktopWindow() override;
    HWND CreateOwnWindow(const std::string& caption) override;
    void DestroyOwnWindow(HWND hwnd) override;
    void SetOwnWindowCaption(HWND hwnd, const std::string& caption) override;
    void SetOwnWindowVisible(HWND hwnd, bool visible) override;
    void ReadAhead(const std::vector<HWND>& windows) override;
    void ForgetReadAhead() override;
    void FinishChanges() override;
    HWND GetForegroundWindow() override;  // x11_active.cpp
    std::uint64_t HiddenMark(HWND hwnd) override;
    bool CanBeTask(HWND hwnd) override;

private:
    // Whether the window's program runs on another host: its process id then names nothing
    // here.
    bool fromAnotherHost(HWND hwnd);
    // The walk's view of the desktop: the stacking order taken at GW_HWNDFIRST, whose titles
    // and visibility answer the calls of that walk without a round trip.
    struct Walk;
    // What ReadAhead asked of one window: its title and state, and what hiding it keeps.
    struct Ahead;

    bool ready();           // false once the connection is lost
    void changed();         // we changed the desktop: cached facts are stale
    const x11::TopLevel* cached(HWND hwnd);  // facts of the live walk, or null
    Ahead* ahead(HWND hwnd);                 // what was read ahead of this window, while fresh
    void flushUnlessReadingAhead();
    std::vector<x11::TopLevel> scan(bool withClass);
    std::unordered_set<HWND> clientList();  // _NET_CLIENT_LIST
    bool managedWithoutState(HWND hwnd, const x11::WindowFacts& facts, const std::unordered_set<HWND>& listed);
    bool visible(HWND hwnd, const x11::WindowFacts& facts);
    // Facts with the traces of the window's past (Wanted::traces): from the walk while it is
    // live and has them, else read now.
    x11::WindowFacts traced(HWND hwnd, bool& isVisible);
    bool canBeTask(HWND hwnd, const x11::WindowFacts& facts, bool isVisible) const;
    bool isTaskbar(HWND hwnd);
    bool showTaskbar(bool show);
    bool taskbarStaysHidden();
    bool setTopmost(HWND hwnd, bool topmost);  // false: the window manager did not take it

    std::unique_ptr<x11::Connection> x_;
    std::unique_ptr<x11::Tracker> tracker_;
    std::unique_ptr<Walk> walk_;
    std::unordered_map<HWND, std::unique_ptr<Ahead>> ahead_;
    std::chrono::steady_clock::time_point aheadTaken_;
    bool aheadHeld_ = false;  // from ReadAhead to ForgetReadAhead
    std::unique_ptr<x11::Pager> pager_;
    std::unordered_set<HWND> ownWindows_;
    std::vector<x11::TaskbarWindow> hiddenTaskbar_;  // what Hide Taskbar hid, to show again
};

std::shared_ptr<WindowSystem> makeX11Desktop(const char* display = nullptr);

}  // namespace wendrix
