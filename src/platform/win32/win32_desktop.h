// The win32 window-system backend: every operation is the real user32/kernel32 call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/winsys/window_system.h"

namespace wendrix {

class Win32Desktop : public WindowSystem {
public:
    const char* name() const override { return "win32"; }
    HWND GetWindow(HWND hwnd, UINT cmd) override;
    int GetWindowTextLengthA(HWND hwnd) override;
    int GetWindowTextA(HWND hwnd, char* buffer, int maxCount) override;
    BOOL IsWindowVisible(HWND hwnd) override;
    BOOL IsWindow(HWND hwnd) override;
    HWND FindWindowA(const char* className, const char* windowName) override;
    BOOL ShowWindow(HWND hwnd, int cmdShow) override;
    std::uint64_t HiddenMark(HWND hwnd) override;
    // The window's class name (GetClassNameW), which --class matches.
    std::vector<std::string> WindowClass(HWND hwnd) override;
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
    DWORD GetLastError() override;
    void SetLastError(DWORD errorCode) override;
    HWND GetForegroundWindow() override;

private:
    // The title GetWindowTextLengthA read, for the GetWindowTextA that follows it; older
    // than kTitleFresh milliseconds, it is read again.
    static constexpr unsigned kTitleFresh = 250;
    struct {
        HWND window = 0;
        std::string text;
        unsigned long readAt = 0;
    } lastTitle_;
    // The window last found not answering, and when: asked again within the patience, it is
    // taken as not answering still, without a second wait.
    struct {
        HWND window = 0;
        unsigned long at = 0;
    } hung_;
};

// Returns the base type with shared ownership, so callers depend on WindowSystem alone.
std::shared_ptr<WindowSystem> makeWin32Desktop();

}  // namespace wendrix
