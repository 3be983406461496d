// The window-system services on sway (and other compositors that speak the i3 IPC protocol
// on $SWAYSOCK), for Wayland windows and XWayland ones alike, each listed once.
//
// A window is a view of sway's layout tree, its handle the con_id. Visible means on a
// workspace (any workspace, as a window on another virtual desktop is visible on X11);
// hidden means in the scratchpad, where we put it or the user did. Hiding moves a window to
// the scratchpad and marks it with the workspace and the tiling or floating state it had;
// unhiding puts it back there, in a later run of the program too. Bring to Top focuses the
// window (switching workspace); Always on Top makes it floating and sticky, the nearest sway
// offers: floating windows stay above tiled ones, sticky ones on every workspace.
//
// Commands to sway never carry outside text: windows are named by con_id (sway_commands.h).
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/posix/posix_desktop.h"
#include "platform/sway/sway_tree.h"
#include "platform/winsys/walk_snapshot.h"

namespace wendrix {

namespace sway {
class Ipc;
}

// Runs when sway stops answering or the connection breaks. The default prints the message on
// stderr and ends the program with a non-zero status; a handler that returns leaves every
// later call answering as for missing windows. Null restores the default.
using SwayConnectionLostHandler = std::function<void(const std::string& message)>;
void setSwayConnectionLostHandler(SwayConnectionLostHandler handler);

// How long one exchange with sway may take before it counts as lost.
constexpr std::chrono::milliseconds kSwayTimeout{5000};

class SwayDesktop : public PosixDesktop {
public:
    // How the first walk gets its tree. A program that walks the desktop the moment it has
    // connected (every command does) asks for the tree along with sway's version: a
    // compositor busy mapping windows then keeps it waiting once, not twice.
    enum class FirstWalk { AsksAgain, TreeAtConnect };
    // socketPath: sway's IPC socket; empty takes $SWAYSOCK. Throws std::runtime_error when it
    // cannot be reached or does not answer as sway does.
    explicit SwayDesktop(const std::string& socketPath = {},
                         std::chrono::milliseconds timeout = kSwayTimeout,
                         FirstWalk firstWalk = FirstWalk::AsksAgain);
    ~SwayDesktop() override;

    const char* name() const override { return "sway"; }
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
    DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) override;
    LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL GetWindowRect(HWND hwnd, RECT* rect) override;
    BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) override;
    HWND GetDesktopWindow() override;
    // The AutoHide pass and a command over many titles: the windows come from the walk's
    // tree (or one more), and the hides and unhides go to sway as one command string, sent
    // with the next exchange, before a message box, or when the program ends.
    void ReadAhead(const std::vector<HWND>& windows) override;
    void ForgetReadAhead() override;
    void FinishChanges() override;
    HWND CreateOwnWindow(const std::string& caption) override;
    void DestroyOwnWindow(HWND hwnd) override;
    void SetOwnWindowCaption(HWND hwnd, const std::string& caption) override;
    void SetOwnWindowVisible(HWND hwnd, bool visible) override;
    HWND GetForegroundWindow() override;

    // The compositor's version line ("sway 1.7"), for --verbose.
    std::string version() const { return version_; }

private:
    // A form's window that no renderer shows natively: known by its caption; the real window
    // on screen, if any, is the view of our own process with that caption.
    struct OwnWindow {
        std::string caption;
        bool visible = false;
        RECT rect{0, 0, 320, 240};
    };

    bool ready();
    // WalkStart may take the tree that came at connection; Now always asks sway.
    enum class TreeUse { Now, WalkStart };
    std::optional<sway::Tree> tree(TreeUse use = TreeUse::Now);
    std::string request(int type, const std::string& payload);
    bool run(const std::string& command);
    void changed();
    const sway::Window* cached(HWND hwnd);
    std::optional<sway::Window> fresh(HWND hwnd);  // a window as it is now
    std::optional<sway::Window> viewOfOwn(HWND hwnd);
    bool hasBar();
    std::optional<std::string> barMode();  // the first bar's mode; none without a bar
    // Our own process's views that stand for one of the forms' windows (listed under its
    // handle instead).
    bool shadowsOwnWindow(const sway::Window& w) const;

    std::unique_ptr<sway::Ipc> ipc_;
    std::string version_;
    // A window of the walk under its handle; the walk older than a second asks sway again.
    struct Listed {
        HWND handle;
        sway::Window window;
    };
    WalkSnapshot<Listed> walk_{std::chrono::seconds(1)};  // the same second as kWalkLifetime
    std::uint64_t rootId_ = 0;  // the layout tree's root, as the last walk found it
    // The tree sway sent with its version at connection (FirstWalk::TreeAtConnect), for a
    // walk that starts soon enough after; any change of ours drops it.
    std::optional<std::string> firstTree_;
    std::chrono::steady_clock::time_point firstTreeTaken_;
    // The last walk's tree, for a ReadAhead that follows it.
    sway::Tree lastWalk_;
    std::chrono::steady_clock::time_point lastWalkTaken_;
    // What ReadAhead read, and the changes asked of those windows not sent yet.
    struct Ahead {
        bool active = false;
        std::chrono::steady_clock::time_point taken;
        std::map<HWND, sway::Window> windows;
        std::map<HWND, bool> acted;   // a window's part answers one ShowWindow
        sway::Tree before;            // where the focus was
        std::vector<std::string> pending;
        bool focusedWindowLeaves = false;
        bool focusMoves = false;      // a window of a workspace not in view goes away
    } ahead_;
    const sway::Window* aheadOf(HWND hwnd);
    // The pending changes as one command string ("" when none), and forgets them.
    std::string takePending();
    std::map<HWND, OwnWindow> own_;
    HWND nextOwn_;
    std::string barModeBeforeHide_;
};

std::shared_ptr<WindowSystem> makeSwayDesktop(const std::string& socketPath = {});

}  // namespace wendrix
