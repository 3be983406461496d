// The sim backend: an in-memory desktop of top-level windows. Tests build the desktop they
// need, change it between calls, and read back what the program did to it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/winsys/win_constants.h"
#include "platform/winsys/window_system.h"

namespace wendrix {

class SimDesktop : public WindowSystem {
public:
    struct Window {
        HWND hwnd = 0;
        std::string title;
        std::string className;
        bool visible = true;
        bool topmost = false;
        bool own = false;  // one of the program's own windows
        DWORD processId = 0;
        HINSTANCE instance = 0;
        HWND owner = 0;
        RECT rect{100, 100, 400, 300};
        bool minimized = false;
        // GWL_STYLE without WS_VISIBLE (which follows `visible`), and GWL_EXSTYLE: by them, and
        // by the owner, the taskbar decides whether a window has a button.
        LONG style = WS_OVERLAPPEDWINDOW;
        LONG exStyle = 0;
        // Belongs to a program with higher rights: ShowWindow fails with access denied.
        bool higherRights = false;
        // The program's hidden mark (HiddenMark): set by ShowWindow(SW_HIDE), cleared when it
        // is shown; a test may set one to stand for a hide by an earlier run.
        std::uint64_t hiddenMark = 0;
        // False for a window that never is a task (CanBeTask), e.g. an X11 client leader.
        bool canBeTask = true;
        // What a script is told (WindowDesktop, WindowMachine); the class is className.
        std::optional<int> desktop;
        std::optional<std::string> machine;
    };
    struct Process {
        DWORD pid = 0;
        std::string imagePath;  // empty: cannot be read
    };
    struct SentMessage {
        HWND hwnd;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    };

    SimDesktop();

    // --- building the desktop (tests) ----------------------------------------------------
    // Adds a window at the top of its band (topmost windows above all others).
    HWND addWindow(const std::string& title, bool visible = true,
                   const std::string& className = "SimWindow", DWORD processId = 0);
    // Adds the taskbar: class "Shell_Traywnd", no title, visible.
    HWND addTaskbar();
    void closeWindow(HWND hwnd);  // the window vanishes
    void setTitle(HWND hwnd, const std::string& title);
    void setVisible(HWND hwnd, bool visible);
    DWORD addProcess(const std::string& imagePath);
    // Modules loaded in our own process: instance handle -> file (GetModuleFileNameA).
    void addModule(HINSTANCE instance, const std::string& path);
    // Gives the window the keyboard focus (0: none has it); GetForegroundWindow answers it.
    void setFocus(HWND hwnd) { focus_ = hwnd; }
    // Called for every handle the walk meets: a test can change the desktop mid-walk.
    std::function<void(HWND)> onWalk;

    // --- reading it back -----------------------------------------------------------------
    const Window* window(HWND hwnd) const;
    Window* window(HWND hwnd);
    std::vector<HWND> zOrder() const { return zOrder_; }  // topmost first
    HWND topWindow() const { return zOrder_.empty() ? 0 : zOrder_.front(); }
    const std::vector<SentMessage>& sentMessages() const { return sent_; }
    const std::vector<UINT>& exitRequests() const { return exitRequests_; }
    const std::vector<std::pair<std::string, int>>& startedPrograms() const { return started_; }
    int compactCalls() const { return compactCalls_; }
    int arrangeCalls() const { return arrangeCalls_; }
    // Whether StartProgram succeeds.
    bool startSucceeds = true;

    // --- WindowSystem ------------------------------------------------------------------
    const char* name() const override { return "sim"; }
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
    HWND GetDesktopWindow() override { return kDesktop; }
    UINT ArrangeIconicWindows(HWND hwnd) override;
    UINT GlobalCompact(DWORD minFree) override;
    BOOL ExitWindowsEx(UINT flags, DWORD reserved) override;
    bool StartProgram(const std::string& commandLine, int windowStyle) override;
    DWORD GetLastError() override { return lastError_; }
    void SetLastError(DWORD errorCode) override { lastError_ = errorCode; }
    HWND CreateOwnWindow(const std::string& caption) override;
    void DestroyOwnWindow(HWND hwnd) override;
    void SetOwnWindowCaption(HWND hwnd, const std::string& caption) override;
    void SetOwnWindowVisible(HWND hwnd, bool visible) override;
    HWND GetForegroundWindow() override;
    std::uint64_t HiddenMark(HWND hwnd) override;
    bool CanBeTask(HWND hwnd) override;
    std::vector<std::string> WindowClass(HWND hwnd) override;
    std::optional<int> WindowDesktop(HWND hwnd) override;
    std::optional<std::string> WindowMachine(HWND hwnd) override;

    static constexpr HWND kDesktop = 0x10;
    static constexpr DWORD kOwnProcess = 1;
    static constexpr const char* kOwnImagePath = "/opt/wendrix/wendrix";

private:
    void placeOnTop(HWND hwnd);
    int indexOf(HWND hwnd) const;

    std::map<HWND, Window> windows_;
    std::vector<HWND> zOrder_;
    std::map<DWORD, Process> processes_;
    std::map<HINSTANCE, std::string> modules_;
    std::vector<SentMessage> sent_;
    std::vector<UINT> exitRequests_;
    std::vector<std::pair<std::string, int>> started_;
    int compactCalls_ = 0;
    int arrangeCalls_ = 0;
    DWORD lastError_ = 0;
    HWND nextHandle_ = 0x100;
    HWND focus_ = 0;
    DWORD nextPid_ = 100;
    std::uint64_t lastMark_ = 0;
};

}  // namespace wendrix
