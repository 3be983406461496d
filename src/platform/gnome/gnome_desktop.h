// The window-system services on GNOME Shell (Wayland), through the program's Shell extension
// wendrix@ketravo over the session bus (see gnome_shell.h).
//
// Top-level windows are the Shell's windows, native Wayland and XWayland alike, each listed
// once, topmost first in Mutter's stacking order. A handle stands for Mutter's window id for the
// life of this object. Hidden means minimized through the extension: the extension keeps the
// window's earlier state inside the Shell, so a window hidden by a program that was killed is
// still found hidden, and restored, by the next one. A window the user minimized is still a
// visible task. Mutter lets no extension set a window's skip-taskbar state, so a hidden window
// still shows in the overview and Alt+Tab (as a minimized one). GNOME has no taskbar window.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gnome/gnome_shell.h"
#include "platform/winsys/walk_snapshot.h"
#include "platform/winsys/window_system.h"

namespace wendrix {

namespace gnome {
struct Window : ShellWindow {
    HWND handle = 0;
};
}  // namespace gnome

class GnomeDesktop : public WindowSystem {
public:
    // Throws std::runtime_error when there is no session bus or the extension is not on it.
    GnomeDesktop();
    ~GnomeDesktop() override;

    const char* name() const override { return "gnome"; }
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

    // How long one call to the Shell may take before it counts as failed.
    void setTimeout(std::chrono::milliseconds timeout);
    // The Shell's windows now, topmost first.
    std::vector<gnome::Window> windows();

private:
    // A form of ours that no renderer shows as a real window (tests, or before it is shown);
    // once our toolkit shows it, the Shell's window of our process with its caption stands for it.
    struct OwnWindow {
        std::string caption;
        bool visible = false;
        bool topmost = false;
        RECT rect{0, 0, 320, 240};
    };

    std::vector<gnome::Window> entries();
    const gnome::Window* cached(HWND hwnd);
    std::optional<gnome::Window> fresh(HWND hwnd);
    std::optional<gnome::Window> resolve(HWND hwnd);
    HWND handleOf(std::uint64_t id);
    std::optional<std::uint64_t> idOf(HWND hwnd) const;

    std::unique_ptr<gnome::Shell> shell_;
    std::map<std::uint64_t, HWND> handles_;
    std::map<HWND, std::uint64_t> ids_;
    HWND nextHandle_ = 0x00100001;
    std::map<HWND, OwnWindow> own_;
    HWND nextOwn_ = 0x20000001;

    WalkSnapshot<gnome::Window> walk_{std::chrono::seconds(1)};
};

std::shared_ptr<WindowSystem> makeGnomeDesktop();

}  // namespace wendrix
