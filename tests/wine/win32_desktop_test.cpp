// The win32 window-system backend against real windows: its own, and those of another
// process (the test-window helper).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/forms/toolkit.h"
#include "platform/win32/win32_desktop.h"
#include "platform/win32/win32_handles.h"
#include "silent_window.h"
#include "wine_test_support.h"

namespace {

using wendrix::win32::fromNative;
using wendrix::win32::toNative;
using wine_test::uniqueTitle;
using wine_test::waitFor;

// wendrix::HWND is a number here, so the special handles HWND_TOPMOST (-1) and HWND_NOTOPMOST (-2)
// are written as casts.
constexpr wendrix::HWND kTopmost = static_cast<wendrix::HWND>(-1);
constexpr wendrix::HWND kNotTopmost = static_cast<wendrix::HWND>(-2);
// With both flags set, SetWindowPos ignores the zeros passed for place and size and changes only
// the Z order.
constexpr wendrix::UINT kNoSizeNoMove = SWP_NOSIZE | SWP_NOMOVE;

std::string upper(std::string s) {
    CharUpperBuffA(s.data(), static_cast<DWORD>(s.size()));
    return s;
}

// Each test gets a fresh desktop and an empty list. Windows created through make() are destroyed
// in TearDown, which googletest runs even after a failed ASSERT, so they do not linger into the
// next test's walk.
class Win32DesktopTest : public testing::Test {
protected:
    wendrix::Win32Desktop desktop;
    std::vector<wendrix::HWND> made;

    wendrix::HWND make(const std::string& title, bool visible = false) {
        const wendrix::HWND h = desktop.CreateOwnWindow(title);
        made.push_back(h);
        if (visible) desktop.SetOwnWindowVisible(h, true);
        return h;
    }
    void TearDown() override {
        for (wendrix::HWND h : made) desktop.DestroyOwnWindow(h);
    }
    // The top-level windows in Z order, as the task list walks them.
    std::vector<wendrix::HWND> walk(wendrix::HWND from) {
        std::vector<wendrix::HWND> order;
        // GW_HWNDFIRST goes to the top of the Z order from whichever window is given, so the
        // starting window does not matter. The walk ends at handle 0, after the bottom window.
        for (wendrix::HWND h = desktop.GetWindow(from, GW_HWNDFIRST); h; h = desktop.GetWindow(h, GW_HWNDNEXT))
            order.push_back(h);
        return order;
    }
};

TEST_F(Win32DesktopTest, FindsAWindowByItsWholeTitleInAnyLetterCase) {
    const std::string title = uniqueTitle("Wendrix Find Me");
    const wendrix::HWND h = make(title);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(desktop.FindWindowA(nullptr, title.c_str()), h);
    EXPECT_EQ(desktop.FindWindowA(nullptr, upper(title).c_str()), h);
    // One space too many, or one character too few below, must not match: the title is neither
    // trimmed nor taken as a prefix.
    EXPECT_EQ(desktop.FindWindowA(nullptr, (title + " ").c_str()), 0u);
    EXPECT_EQ(desktop.FindWindowA(nullptr, title.substr(0, title.size() - 1).c_str()), 0u);
}

TEST_F(Win32DesktopTest, ReadsTitlesIntoBuffersOfTheGivenSize) {
    const std::string title = uniqueTitle("Wendrix Title");
    const wendrix::HWND h = make(title);
    const int length = desktop.GetWindowTextLengthA(h);
    EXPECT_EQ(length, static_cast<int>(title.size()));
    // The filler is not zero, so a missing terminator would show up as extra characters in the
    // comparison below. The size passed counts the terminator, hence length + 1.
    std::string buffer(static_cast<size_t>(length) + 1, '\xFF');
    EXPECT_EQ(desktop.GetWindowTextA(h, buffer.data(), length + 1), length);
    EXPECT_EQ(buffer.c_str(), title);
    char small[4];
    // Four bytes hold three characters and the terminator, and the result counts only the
    // characters: "Wen" gives 3.
    EXPECT_EQ(desktop.GetWindowTextA(h, small, 4), 3);
    EXPECT_STREQ(small, title.substr(0, 3).c_str());
}

TEST_F(Win32DesktopTest, TheWalkMeetsEveryTopLevelWindowInZOrder) {
    const wendrix::HWND a = make(uniqueTitle("Wendrix A"), true);
    const wendrix::HWND b = make(uniqueTitle("Wendrix B"), true);
    // A window that is not in the list gets position order.size(), so the ASSERT_LT checks below
    // prove that both were met before their order is compared.
    auto position = [](const std::vector<wendrix::HWND>& order, wendrix::HWND h) {
        return std::find(order.begin(), order.end(), h) - order.begin();
    };
    desktop.BringWindowToTop(a);
    std::vector<wendrix::HWND> order = walk(b);
    ASSERT_LT(position(order, a), static_cast<long>(order.size()));
    ASSERT_LT(position(order, b), static_cast<long>(order.size()));
    EXPECT_LT(position(order, a), position(order, b));
    desktop.BringWindowToTop(b);
    order = walk(a);
    EXPECT_LT(position(order, b), position(order, a));
}

TEST_F(Win32DesktopTest, ShowWindowTellsWhetherTheWindowWasVisibleBefore) {
    const wendrix::HWND h = make(uniqueTitle("Wendrix Show"));
    EXPECT_FALSE(desktop.IsWindowVisible(h));
    // The result is the earlier visibility, not success: the first SW_SHOW on a hidden window
    // gives 0, and repeating it gives nonzero. Handle 0 gives 0 for showing and hiding alike.
    EXPECT_EQ(desktop.ShowWindow(h, SW_SHOW), 0);
    EXPECT_TRUE(desktop.IsWindowVisible(h));
    EXPECT_NE(desktop.ShowWindow(h, SW_SHOW), 0);
    EXPECT_NE(desktop.ShowWindow(h, SW_HIDE), 0);
    EXPECT_FALSE(desktop.IsWindowVisible(h));
    EXPECT_EQ(desktop.ShowWindow(h, SW_HIDE), 0);
    EXPECT_EQ(desktop.ShowWindow(0, SW_HIDE), 0);
    EXPECT_EQ(desktop.ShowWindow(0, SW_SHOW), 0);
}

TEST_F(Win32DesktopTest, TheTopmostBandIsEnteredAndLeftInPlace) {
    const wendrix::HWND h = make(uniqueTitle("Wendrix Topmost"), true);
    // Sets a known place and size, so that the end of the test can show that changing bands moved
    // nothing.
    ASSERT_TRUE(desktop.MoveWindow(h, 30, 40, 300, 200, 1));
    // Reads the style bit from Windows directly, so the check does not depend on the backend under
    // test.
    auto topmost = [&] { return (GetWindowLongA(toNative(h), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
    EXPECT_FALSE(topmost());
    desktop.SetWindowPos(h, kTopmost, 0, 0, 0, 0, kNoSizeNoMove);
    EXPECT_TRUE(topmost());
    desktop.SetWindowPos(h, kTopmost, 0, 0, 0, 0, kNoSizeNoMove);  // again: stays
    EXPECT_TRUE(topmost());
    desktop.SetWindowPos(h, kNotTopmost, 0, 0, 0, 0, kNoSizeNoMove);
    EXPECT_FALSE(topmost());
    wendrix::RECT r;
    ASSERT_TRUE(desktop.GetWindowRect(h, &r));
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    // The rectangle holds screen edges, not a size: left 30 and right 330 give the width of 300.
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_EQ(r.bottom - r.top, 200);
}

TEST_F(Win32DesktopTest, TheOwnerSlotTakesAWholeWindowHandle) {
    const wendrix::HWND owner = make(uniqueTitle("Wendrix Owner"));
    const wendrix::HWND floating = make(uniqueTitle("Wendrix Floating"));
    // A slot that kept only 16 bits would lose the upper part of a handle above 0xFFFF, and
    // GW_OWNER would then not give back the same window.
    desktop.SetWindowWord(floating, GWL_HWNDPARENT, owner);
    EXPECT_EQ(fromNative(GetWindow(toNative(floating), GW_OWNER)), owner);
    // Zero clears the owner. It also matters for TearDown: Windows destroys owned windows along
    // with their owner, and the owner comes first in the list.
    desktop.SetWindowWord(floating, GWL_HWNDPARENT, 0);
    EXPECT_EQ(GetWindow(toNative(floating), GW_OWNER), nullptr);
}

TEST_F(Win32DesktopTest, AnOwnWindowBelongsToThisProgram) {
    const wendrix::HWND h = make(uniqueTitle("Wendrix Own"));
    const std::string exe = wendrix::win32::modulePath();
    const auto instance = static_cast<wendrix::HINSTANCE>(desktop.GetWindowLongA(h, GWL_HINSTANCE));
    ASSERT_NE(instance, 0u);
    char path[255];
    const auto n = desktop.GetModuleFileNameA(instance, path, sizeof path);
    // The 255-byte buffer has room for 254 characters and the terminator, so a longer path is
    // expected cut to its first 254. The returned length n bounds the string.
    EXPECT_EQ(std::string(path, n), exe.substr(0, 254));
    wendrix::DWORD pid = 0;
    EXPECT_NE(desktop.GetWindowThreadProcessId(h, &pid), 0u);
    EXPECT_EQ(pid, GetCurrentProcessId());
    EXPECT_EQ(desktop.ProcessImagePath(pid), exe);
}

TEST_F(Win32DesktopTest, ClientCoordinatesFollowTheWindow) {
    const wendrix::HWND h = make(uniqueTitle("Wendrix Geometry"), true);
    ASSERT_TRUE(desktop.MoveWindow(h, 50, 60, 320, 240, 1));
    ::POINT origin{0, 0};
    // Asking Windows where the client area begins spares the test from knowing the border and
    // caption sizes. A point 7 right of and 9 below that origin must come back as (7, 9).
    ClientToScreen(toNative(h), &origin);
    wendrix::POINT p{origin.x + 7, origin.y + 9};
    ASSERT_TRUE(desktop.ScreenToClient(h, &p));
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, 9);
}

TEST_F(Win32DesktopTest, TheSystemWideCallsAnswer) {
    EXPECT_EQ(desktop.GetDesktopWindow(), fromNative(GetDesktopWindow()));
    // This call and the next are only required to return; their effects are not checked.
    desktop.ArrangeIconicWindows(desktop.GetDesktopWindow());
    desktop.GlobalCompact(0xFFFFFFFFu);
    EXPECT_EQ(desktop.FindWindowA("No Such Class", ""), 0u);
}

TEST_F(Win32DesktopTest, ClosingAnOwnWindowUnloadsItsForm) {
    auto backend = wendrix::makeWin32Desktop();
    // The form takes its window through this global setting, so it is set before the form is made,
    // and cleared at the end to keep the backend from reaching later tests.
    wendrix::setWindowSystem(backend);
    wendrix::setToolkit(nullptr);  // no renderer: the form takes an own window
    const std::string title = uniqueTitle("Wendrix Own Form");
    wendrix::Form form("frmOwn", title, 3000, 2000);
    form.show();
    const wendrix::HWND h = form.hWnd();
    ASSERT_NE(h, 0u);
    EXPECT_EQ(backend->FindWindowA(nullptr, title.c_str()), h);
    EXPECT_TRUE(backend->IsWindowVisible(h));
    // The close must be complete when this call returns, because the checks follow without a wait,
    // unlike those for a window of another process.
    backend->SendMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(form.isLoaded());
    EXPECT_FALSE(backend->IsWindow(h));
    wendrix::setWindowSystem(nullptr);
}

// ---------------------------------------------------------------------------------------
// Windows of another process.

struct StartCase {
    int windowStyle;
    bool visible;
    // Separate from visible because Windows counts a minimized window as visible:
    // SW_SHOWMINNOACTIVE expects true for both.
    bool minimized;
};

class StartProgramTest : public testing::TestWithParam<StartCase> {};

TEST_P(StartProgramTest, PassesTheWindowStyleUnchanged) {
    wendrix::Win32Desktop desktop;
    const std::string title = uniqueTitle("Wendrix Started");
    ASSERT_TRUE(desktop.StartProgram("\"" + wine_test::testWindowProgram() + "\" " + title,
                                     GetParam().windowStyle));
    wendrix::HWND h = 0;
    // The condition stores the handle as it polls, so h is set once the wait succeeds. FindWindowA
    // finds hidden windows too, which the SW_HIDE case relies on.
    ASSERT_TRUE(waitFor([&] { return (h = desktop.FindWindowA(nullptr, title.c_str())) != 0; }));
    wine_test::waitForIdle(h);  // the program has shown its window as it was asked
    EXPECT_EQ(desktop.IsWindowVisible(h) != 0, GetParam().visible);
    EXPECT_EQ(IsIconic(toNative(h)) != 0, GetParam().minimized);

    // Closed as an application is closed: WM_SYSCOMMAND with SC_CLOSE.
    wendrix::DWORD pid = 0;
    // The process id has to be read while the window still exists; the wait for the exit needs it
    // afterwards.
    desktop.GetWindowThreadProcessId(h, &pid);
    EXPECT_NE(pid, GetCurrentProcessId());
    desktop.SendMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(waitFor([&] { return !desktop.IsWindow(h); }));
    EXPECT_TRUE(wine_test::waitForExit(pid));
}

INSTANTIATE_TEST_SUITE_P(Styles, StartProgramTest,
                         testing::Values(StartCase{SW_HIDE, false, false},
                                         StartCase{SW_SHOWNORMAL, true, false},
                                         StartCase{SW_SHOWMINNOACTIVE, true, true}));

TEST(StartProgram, ReportsAProgramThatCannotStart) {
    wendrix::Win32Desktop desktop;
    EXPECT_FALSE(desktop.StartProgram("C:\\no\\such\\program.exe", SW_SHOWNORMAL));
    EXPECT_FALSE(desktop.StartProgram("", SW_SHOWNORMAL));
}

TEST(ProcessImagePath, IsTheWholePathOfAnotherProgramBeyond255Characters) {
    wendrix::Win32Desktop desktop;
    wine_test::TempDir temp;
    // A directory deep enough that the program's path passes 255 characters.
    std::string dir = temp.path();
    // Each pass adds a backslash and up to 60 letters, the last piece being cut to fit. From 40
    // characters the length goes 101, 162, 223, 234. A start below 232 ends between 232 and 234,
    // and the 24 characters of the file name then make 256 to 258: past 255, yet within the 259
    // that MAX_PATH allows.
    while (dir.size() < 232) {
        dir += "\\" + std::string(std::min<size_t>(60, 233 - dir.size()), 'd');
        ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr)) << dir;
    }
    const std::string program = dir + "\\wendrix_test_window.exe";
    ASSERT_GT(program.size(), 255u);
    ASSERT_TRUE(CopyFileA(wine_test::testWindowProgram().c_str(), program.c_str(), FALSE));

    const std::string title = uniqueTitle("Wendrix Deep");
    ASSERT_TRUE(desktop.StartProgram("\"" + program + "\" " + title, SW_SHOWNORMAL));
    wendrix::HWND h = 0;
    ASSERT_TRUE(waitFor([&] { return (h = desktop.FindWindowA(nullptr, title.c_str())) != 0; }));
    wendrix::DWORD pid = 0;
    desktop.GetWindowThreadProcessId(h, &pid);
    const auto path = desktop.ProcessImagePath(pid);
    // Asserted rather than expected, because the comparison below dereferences the optional.
    ASSERT_TRUE(path.has_value());
    // Windows paths ignore letter case, so a path reported in another case still counts as equal.
    // The -1 lengths mean that both strings end at their terminator.
    EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, path->c_str(), -1,
                             program.c_str(), -1),
              CSTR_EQUAL)
        << *path;
    desktop.SendMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0);
    // Windows does not let a running program's file be deleted, so the process should be gone
    // before temp goes out of scope.
    EXPECT_TRUE(wine_test::waitForExit(pid));
}

TEST(ProcessImagePath, IsNothingForAProcessThatDoesNotExist) {
    wendrix::Win32Desktop desktop;
    // An id that no process is expected to have; the answer must be an empty optional, not an
    // empty path.
    EXPECT_FALSE(desktop.ProcessImagePath(0xFFFFFFF0u).has_value());
}

// ---------------------------------------------------------------------------------------
// Windows that do not answer: no call waits on one.

// A call made on a thread of its own, so that a call that does not come back fails the test
// instead of holding it up; joined once the window that held it is let go.
class CallOnThread {
public:
    explicit CallOnThread(std::function<void()> call)
        : done_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), thread_([this, call] {
              call();
              SetEvent(done_);
          }) {}
    ~CallOnThread() { CloseHandle(done_); }
    bool cameBackWithin(int milliseconds) { return WaitForSingleObject(done_, milliseconds) == WAIT_OBJECT_0; }
    void join() { thread_.join(); }

private:
    HANDLE done_;
    std::thread thread_;
};

struct SilentCall {
    const char* name;
    bool visible;  // the window's state before the call
    std::function<void(wendrix::Win32Desktop&, wendrix::HWND)> call;
};

void PrintTo(const SilentCall& c, std::ostream* os) { *os << c.name; }

class SilentWindowTest : public testing::TestWithParam<SilentCall> {};

TEST_P(SilentWindowTest, ACallToAWindowThatDoesNotAnswerComesBackInTime) {
    wine_test::SilentWindow silent(wine_test::SilentWindow::NoPump, L"Wendrix No Pump", GetParam().visible);
    ASSERT_NE(silent.hwnd(), nullptr);
    wendrix::Win32Desktop desktop;
    CallOnThread call([&] { GetParam().call(desktop, fromNative(silent.hwnd())); });
    const bool back = call.cameBackWithin(6000);
    silent.release();  // a call still waiting on it comes back now
    call.join();
    EXPECT_TRUE(back) << GetParam().name;
}

// Hiding and showing leave such a window as it is, and say why: ShowWindow's 0 with
// ERROR_TIMEOUT as the last error.
void expectLeftAlone(wendrix::Win32Desktop& desktop, wendrix::HWND h, int command) {
    const BOOL visible = IsWindowVisible(toNative(h));
    SetLastError(0);
    EXPECT_EQ(desktop.ShowWindow(h, command), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    EXPECT_EQ(IsWindowVisible(toNative(h)), visible);
    EXPECT_EQ(desktop.HiddenMark(h), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, SilentWindowTest,
    testing::Values(
        SilentCall{"hide", true, [](wendrix::Win32Desktop& d, wendrix::HWND h) { expectLeftAlone(d, h, SW_HIDE); }},
        SilentCall{"show", false, [](wendrix::Win32Desktop& d, wendrix::HWND h) { expectLeftAlone(d, h, SW_SHOW); }},
        SilentCall{"raise", true, [](wendrix::Win32Desktop& d, wendrix::HWND h) { d.BringWindowToTop(h); }},
        SilentCall{"topmost", true,
                   [](wendrix::Win32Desktop& d, wendrix::HWND h) { d.SetWindowPos(h, kTopmost, 0, 0, 0, 0, kNoSizeNoMove); }},
        SilentCall{"move", true, [](wendrix::Win32Desktop& d, wendrix::HWND h) { d.MoveWindow(h, 10, 10, 200, 100, 1); }},
        SilentCall{"close", true,
                   [](wendrix::Win32Desktop& d, wendrix::HWND h) { EXPECT_EQ(d.SendMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0), 0); }},
        SilentCall{"broadcast", true,
                   [](wendrix::Win32Desktop& d, wendrix::HWND) { d.SendMessageA(0xFFFF, WM_WININICHANGE, 0, 0); }},
        SilentCall{"title", true,
                   [](wendrix::Win32Desktop& d, wendrix::HWND h) {
                       EXPECT_EQ(d.GetWindowTextLengthA(h), 15);
                       char title[32] = "";
                       EXPECT_EQ(d.GetWindowTextA(h, title, sizeof title), 15);
                       EXPECT_STREQ(title, "Wendrix No Pump");
                   }}),
    [](const testing::TestParamInfo<SilentCall>& info) { return std::string(info.param.name); });

// A window that answers but declines to be shown is no window that does not answer.
TEST(SilentWindow, AWindowThatDeclinesAShowIsNotTakenForOneThatDoesNotAnswer) {
    wine_test::SilentWindow declining(wine_test::SilentWindow::KeepsHidden, L"Wendrix Keeps Hidden", false);
    wendrix::Win32Desktop desktop;
    SetLastError(0);
    const DWORD start = GetTickCount();
    EXPECT_EQ(desktop.ShowWindow(fromNative(declining.hwnd()), SW_SHOW), 0);
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    EXPECT_LT(GetTickCount() - start, 1500u);
    EXPECT_FALSE(IsWindowVisible(declining.hwnd()));
}

// The title of a window whose thread is stuck once it is asked for it (WM_GETTEXT) is read
// without asking.
TEST(SilentWindow, TheTitleOfAWindowStuckOnItsTitleIsReadWithoutAsking) {
    wine_test::SilentWindow stuck(wine_test::SilentWindow::StuckOnTitle, L"Wendrix Stuck On Title", true);
    wendrix::Win32Desktop desktop;
    std::string title;
    CallOnThread call([&] {
        std::string buffer(64, '\0');
        const int length = desktop.GetWindowTextLengthA(fromNative(stuck.hwnd()));
        buffer.resize(static_cast<size_t>(desktop.GetWindowTextA(fromNative(stuck.hwnd()), buffer.data(), length + 1)));
        title = buffer;
    });
    const bool back = call.cameBackWithin(6000);
    stuck.release();
    call.join();
    EXPECT_TRUE(back);
    EXPECT_EQ(title, "Wendrix Stuck On Title");
}

// ---------------------------------------------------------------------------------------
// The program's mark on the windows it hid.

TEST_F(Win32DesktopTest, AWindowTheProgramHidCarriesItsMarkUntilItShowsItAgain) {
    // An owned window and a tool window, which no taskbar shows, and another program's.
    const wendrix::HWND owner = make(uniqueTitle("Wendrix Mark Owner"), true);
    ::HWND owned = CreateWindowExW(0, L"WendrixOwnWindow", L"Wendrix Mark Owned", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                   0, 0, 200, 100, toNative(owner), nullptr, GetModuleHandleW(nullptr), nullptr);
    ::HWND tool = CreateWindowExW(WS_EX_TOOLWINDOW, L"WendrixOwnWindow", L"Wendrix Mark Tool",
                                  WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    made.push_back(fromNative(owned));
    made.push_back(fromNative(tool));
    const std::string otherTitle = uniqueTitle("Wendrix Mark Other");
    ASSERT_TRUE(desktop.StartProgram("\"" + wine_test::testWindowProgram() + "\" " + otherTitle, SW_SHOWNORMAL));
    wendrix::HWND other = 0;
    ASSERT_TRUE(waitFor([&] { return (other = desktop.FindWindowA(nullptr, otherTitle.c_str())) != 0; }));
    wine_test::waitForIdle(other);

    std::uint64_t last = 0;
    for (const wendrix::HWND h : {fromNative(owned), fromNative(tool), other}) {
        EXPECT_EQ(desktop.HiddenMark(h), 0u);
        EXPECT_NE(desktop.ShowWindow(h, SW_HIDE), 0);
        const std::uint64_t mark = desktop.HiddenMark(h);
        EXPECT_GT(mark, last);  // larger with every hide
        last = mark;
        EXPECT_EQ(wendrix::Win32Desktop().HiddenMark(h), mark);  // as a later run finds it
        EXPECT_EQ(desktop.ShowWindow(h, SW_HIDE), 0);             // hidden already: kept as it was
        EXPECT_EQ(desktop.HiddenMark(h), mark);
    }
    const std::uint64_t otherMark = desktop.HiddenMark(other);
    EXPECT_EQ(desktop.ShowWindow(fromNative(owned), SW_SHOW), 0);
    EXPECT_EQ(desktop.HiddenMark(fromNative(owned)), 0u);
    EXPECT_EQ(desktop.ShowWindow(other, SW_SHOWNA), 0);
    EXPECT_EQ(desktop.HiddenMark(other), 0u);
    EXPECT_NE(otherMark, 0u);
    EXPECT_EQ(desktop.HiddenMark(owner), 0u);  // never hidden
    desktop.SendMessageA(other, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// ---------------------------------------------------------------------------------------
// Titles of any length.

TEST_F(Win32DesktopTest, AWindowIsFoundByATitleOfAnyLength) {
    for (const size_t length : {32000u, 33000u, 70000u}) {
        const wendrix::HWND h = make("");
        std::wstring title(length, L'x');
        title += std::to_wstring(length);
        ASSERT_TRUE(SetWindowTextW(toNative(h), title.c_str()));
        const std::string utf8(title.begin(), title.end());
        EXPECT_EQ(desktop.FindWindowA(nullptr, utf8.c_str()), h) << length;
        EXPECT_EQ(desktop.GetWindowTextLengthA(h), static_cast<int>(utf8.size()));
    }
}

}  // namespace

// --class chooses windows by their class name, in any script.
TEST(Win32DesktopClass, AWindowsClassIsItsRegisteredName) {
    wine_test::SilentWindow window(wine_test::SilentWindow::KeepsHidden, L"Wendrix Class Probe", false);
    ASSERT_NE(window.hwnd(), nullptr);
    wendrix::Win32Desktop desktop;
    EXPECT_EQ(desktop.WindowClass(fromNative(window.hwnd())), std::vector<std::string>{"WendrixSilentWindow"});
    EXPECT_TRUE(desktop.WindowClass(0).empty());
}
