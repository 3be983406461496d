// The window-system contract: one table of cases that every WindowSystem backend passes, so
// that the sim desktop the headless tests rely on behaves like the real desktops, and a new
// backend shows at once what it answers differently.
//
// The cases cover what the program relies on: the walk of top-level windows (GW_HWNDFIRST,
// GW_HWNDNEXT, topmost first), titles (length, copy, truncation, UTF-8), FindWindowA (any
// letter case, null class or name), IsWindowVisible and ShowWindow's result, a vanished window
// giving 0 everywhere without raising, the topmost band, GetWindowRect and MoveWindow, the
// process behind a window, the program's own windows in the walk, a window hidden by one run
// of the program and shown by a later one, closing by SC_CLOSE and the taskbar. What a backend cannot do it declares in its Capabilities; the case then asserts the
// fallback result documented beside the capability. No case is ever skipped for a backend.
//
// To run the contract on a backend, give it a factory, in the test program of that backend:
//
//     #include "support/window_system_contract.h"
//     namespace wendrix::contract {
//     Backend makeMine() {
//         Backend b;
//         b.windows = std::make_shared<MyDesktop>(...);   // the backend under test
//         b.driver = std::make_unique<MyDriver>(...);     // makes foreign windows on it
//         b.can.taskbar = false;                          // what it cannot do
//         b.ownProcessId = ...; b.ownImagePath = ...;     // this test program, as it sees it
//         b.laterRun = [] { return std::make_shared<MyDesktop>(...); };  // optional
//         return b;
//     }
//     INSTANTIATE_TEST_SUITE_P(Mine, WindowSystemContract,
//                              ::testing::Values(BackendFactory{"mine", makeMine}),
//                              BackendFactory::testName);
//     }
//
// and link the test program with the wendrix_window_system_contract library (CMake).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/winsys/window_system.h"

namespace wendrix::contract {

// What a backend can do. Each entry names the fallback that its case asserts without it.
struct Capabilities {
    // Titles outside ASCII (UTF-8) are read and copied exactly and found by FindWindowA with
    // letter case ignored for non-ASCII letters too (Ä matches ä).
    // Without: an ASCII title still round-trips exactly; a non-ASCII one reads back as some
    // text of nonzero length (the ANSI code page's rendering), never raising.
    bool unicodeTitles = true;
    // The walk follows the real stacking order: BringWindowToTop puts a window above the
    // other normal windows, and of two windows with one title FindWindowA gives the upper one.
    // Without: BringWindowToTop answers nonzero, FindWindowA gives one of the two.
    bool stackingOrder = true;
    // SetWindowPos with HWND_TOPMOST keeps a window above normal windows raised later, and
    // HWND_NOTOPMOST takes it out of that band again; position and size stay.
    // Without: SetWindowPos answers nonzero and position and size stay.
    bool topmostBand = true;
    // MoveWindow places the whole window (its frame included) where asked, and GetWindowRect
    // gives that rectangle back.
    // Without: MoveWindow answers nonzero and GetWindowRect gives a non-empty rectangle.
    bool placement = true;
    // WM_SYSCOMMAND with SC_CLOSE closes another program's window, as its close box would.
    // Without: SendMessageA answers 0 and the window stays.
    bool closeByMessage = true;
    // A taskbar: FindWindowA("Shell_Traywnd", "") finds it (in any letter case), and
    // SetWindowPos with SWP_HIDEWINDOW / SWP_SHOWWINDOW hides and shows it.
    // Without: FindWindowA("Shell_Traywnd", "") gives 0, so the program sees no taskbar.
    bool taskbar = true;
    // ArrangeIconicWindows arranges minimized windows and answers the height of a row of
    // icons when there was one to arrange.
    // Without: it answers 0 and changes nothing.
    bool arrangeIcons = true;
    // GetModuleFileNameA on the instance handle of one of the program's own windows names the
    // program's file (the module is loaded in our process).
    // Without: it answers 0 with an empty buffer (the program names a window's program by its
    // process id instead, which every backend supports).
    bool moduleOfOwnWindow = true;
};

// Makes and changes top-level windows of another program on the desktop under test: each
// backend makes windows differently (in memory, an X client, a Win32 helper process). Every
// call returns only once the backend under test sees its effect, e.g. once the window manager
// has taken a new window.
class DesktopDriver {
public:
    virtual ~DesktopDriver() = default;
    // Opens a top-level window of another program titled `title` (UTF-8; may be empty),
    // shown or never shown. Returns its handle on the backend under test; throws when it
    // cannot. The driver closes what is still open when it is destroyed.
    virtual HWND open(const std::string& title, bool visible) = 0;
    // The other program gives its window a new title.
    virtual void retitle(HWND window, const std::string& title) = 0;
    // The window is destroyed (its program may end).
    virtual void destroy(HWND window) = 0;
    // The process behind a window that open() made, and that program's file as the backend
    // is to name it (ProcessImagePath).
    virtual DWORD processId(HWND window) = 0;
    virtual std::string imagePath() = 0;
    // The class name of the windows open() makes, as FindWindowA is to match it.
    virtual std::string className() = 0;
    // The case made one of the program's own windows (CreateOwnWindow) or showed or hid it:
    // a driver whose settle() waits for the window manager waits for it to take this window
    // too. Optional.
    virtual void watch(HWND /*ownWindow*/, bool /*shown*/) {}
    // Waits while the desktop catches up (window managers act asynchronously) until the
    // condition holds; false when it still does not after a few seconds. A desktop that
    // changes synchronously answers the condition at once.
    virtual bool settle(const std::function<bool()>& condition) = 0;
};

// One backend under test, made afresh for every case.
struct Backend {
    std::shared_ptr<WindowSystem> windows;  // null: no such desktop here (the case skips)
    std::unique_ptr<DesktopDriver> driver;
    Capabilities can;
    // This test program as the backend sees it: the process of its own windows and its file.
    DWORD ownProcessId = 0;
    std::string ownImagePath;
    // A later run of the program on the same desktop: a fresh backend that knows nothing the
    // first one learnt (AutoHide hides at log-in, a later run unhides). Null: `windows`
    // stands in, for a backend whose state is all the desktop's (the sim).
    std::function<std::shared_ptr<WindowSystem>()> laterRun;
};

struct BackendFactory {
    std::string name;               // in the test names: "sim", "x11", "win32" ...
    std::function<Backend()> make;  // called at the start of every case

    friend void PrintTo(const BackendFactory& f, std::ostream* out) { *out << f.name; }
    // The name generator for INSTANTIATE_TEST_SUITE_P.
    static std::string testName(const ::testing::TestParamInfo<BackendFactory>& info) {
        return info.param.name;
    }
};

class WindowSystemContract : public ::testing::TestWithParam<BackendFactory> {
protected:
    void SetUp() override;
    void TearDown() override;

    WindowSystem& ws() { return *backend_.windows; }
    DesktopDriver& driver() { return *backend_.driver; }
    const Capabilities& can() const { return backend_.can; }

    // A title no other window of the desktop bears: base and a number.
    std::string unique(const std::string& base);
    // One of the program's own windows (CreateOwnWindow), destroyed at the end of the case.
    HWND ownWindow(const std::string& caption, bool visible);
    // SetOwnWindowVisible, told to the driver.
    void showOwn(HWND window, bool visible);
    // The walk of top-level windows as the task list makes it, from `start`.
    std::vector<HWND> walk(HWND start);
    // The position of a window in a walk, or -1.
    static long position(const std::vector<HWND>& walked, HWND window);
    std::string title(HWND window);
    // Visible, met by the walk and found by its title: a window shown a moment ago may be
    // missing from the walk while the window manager takes it (X11).
    bool shownInWalk(HWND window);

    Backend backend_;
    std::vector<HWND> own_;
};

}  // namespace wendrix::contract
