// The window-system services on KDE Plasma's compositor (KWin 5.27 and 6, Wayland or X11),
// through KWin's scripting interface over D-Bus (see kwin_bus.h).
//
// Top-level windows are KWin's windows, native Wayland and XWayland alike, each listed once,
// topmost first in KWin's stacking order. A handle stands for KWin's internal id of a window
// for the life of this object. Hidden means minimized and kept out of the taskbar, the task
// switcher and the pager; the window's earlier values of those four are kept in a file of the
// session (kwin_memory.h), so that unhiding restores them even after this program was killed.
// A window the user minimized is still a visible task. KWin does not let a script hide
// Plasma's panel: hiding the taskbar reports that.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/winsys/walk_snapshot.h"
#include "platform/winsys/window_system.h"

namespace wendrix {

namespace kwin {
class Bus;
class Memory;

struct Window {
    HWND handle = 0;
    std::string id;  // KWin's internal id
    std::string title;
    DWORD pid = 0;
    std::string resourceClass, resourceName;
    bool minimized = false, skipTaskbar = false, skipSwitcher = false, skipPager = false;
    bool keepAbove = false, dock = false, desktop = false, active = false;
    int x = 0, y = 0, width = 0, height = 0;
    bool hidden() const { return minimized && skipTaskbar && skipSwitcher && skipPager; }
};

// KWin marks windows of the same caption with " <N>" and a left-to-right mark; the title is the
// caption without that mark.
std::string titleOfCaption(const std::string& caption);
}  // namespace kwin

class KWinDesktop : public WindowSystem {
public:
    // Throws std::runtime_error when there is no session bus or KWin is not on it.
    KWinDesktop();
    ~KWinDesktop() override;

    const char* name() const override { return "kwin"; }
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
    DWORD GetModuleFileNameA(HINSTANCE instance, char* buffer, DWORD size) override;
    DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) override;
    std::optional<std::string> ProcessImagePath(DWORD processId) override;
    LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL GetWindowRect(HWND hwnd, RECT* rect) override;
    BOOL ScreenToClient(HWND hwnd, POINT* point) override;
    BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) override;
    HWND GetDesktopWindow() override;
    UINT ArrangeIconicWindows(HWND hwnd) override;
    UINT GlobalCompact(DWORD minFree) override;
    BOOL ExitWindowsEx(UINT flags, DWORD reserved) override;
    bool StartProgram(const std::string& commandLine, int windowStyle) override;
    HWND CreateOwnWindow(const std::string& caption) override;
    void DestroyOwnWindow(HWND hwnd) override;
    void SetOwnWindowCaption(HWND hwnd, const std::string& caption) override;
    void SetOwnWindowVisible(HWND hwnd, bool visible) override;

    // How long one request to KWin may take before it counts as failed.
    void setTimeout(std::chrono::milliseconds timeout);
    // The file that keeps hidden windows' earlier values.
    const std::string& memoryPath() const;
    // KWin's windows now, topmost first.
    std::vector<kwin::Window> windows();

private:
    // A form of ours that no renderer shows as a real window (tests, or before it is shown);
    // once our toolkit shows it, KWin's window of our process with its caption stands for it.
    struct OwnWindow {
        std::string caption;
        bool visible = false;
        bool topmost = false;
        RECT rect{0, 0, 320, 240};
    };

    // KWin's windows with our own forms among them, topmost first.
    std::vector<kwin::Window> entries();

    const kwin::Window* cached(HWND hwnd);
    std::optional<kwin::Window> fresh(HWND hwnd);
    std::optional<kwin::Window> resolve(HWND hwnd);  // own handles: our real window
    HWND handleOf(const std::string& id);
    std::string idOf(HWND hwnd) const;
    bool act(const std::string& op, HWND hwnd, const std::string& data = "{}");

    std::unique_ptr<kwin::Bus> bus_;
    std::unique_ptr<kwin::Memory> memory_;
    std::map<std::string, HWND> handles_;
    std::map<HWND, std::string> ids_;
    HWND nextHandle_ = 0x00100001;
    std::map<HWND, OwnWindow> own_;
    HWND nextOwn_ = 0x20000001;

    WalkSnapshot<kwin::Window> walk_{std::chrono::seconds(1)};
};

std::shared_ptr<WindowSystem> makeKWinDesktop();

}  // namespace wendrix
