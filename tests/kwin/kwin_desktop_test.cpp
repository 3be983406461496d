// The KWin backend on a headless KWin (tests/desktop/kwin-session.sh): native Wayland windows
// of our Qt client and XWayland windows of our X client.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "kwin_test_support.h"
#include "platform/errors/runtime_error.h"
#include "platform/winsys/win_constants.h"

namespace wendrix::kwintest {
namespace {

namespace fs = std::filesystem;

::testing::AssertionResult sameFlags(const kwin::Window& w, bool minimized, bool skip) {
    // The three skip flags must agree with each other. The tests use three states: false, false is
    // an open window; true, false is one minimized by its user; true, true is one hidden by the
    // program.
    if (w.minimized == minimized && w.skipTaskbar == skip && w.skipSwitcher == skip && w.skipPager == skip)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "minimized " << w.minimized << ", skip taskbar " << w.skipTaskbar
                                         << ", switcher " << w.skipSwitcher << ", pager " << w.skipPager;
}

TEST_F(KWinTest, ListsNativeAndXWaylandWindowsOnceEach) {
    auto native = waylandClient({"KWin Native Probe"});
    auto x = xwaylandClient({"KWin XWayland Probe"});
    std::vector<Walked> walked;
    // A client's windows appear some time after it starts, so the walk is repeated until both are
    // there.
    ASSERT_TRUE(eventually([&] {
        walked = walk(*desk);
        return countTitled(walked, "KWin Native Probe", true) == 1 &&
               countTitled(walked, "KWin XWayland Probe", true) == 1;
    })) << "walked " << walked.size() << " windows";
    // The last argument picks visible or hidden entries. With one visible and no hidden entry,
    // each window is in the walk exactly once.
    EXPECT_EQ(countTitled(walked, "KWin Native Probe", false), 0);
    EXPECT_EQ(countTitled(walked, "KWin XWayland Probe", false), 0);
    // The case differs from the real title on purpose of the check: FindWindowA has to ignore it.
    const HWND found = desk->FindWindowA(nullptr, "kwin native PROBE");
    ASSERT_NE(found, 0u);
    DWORD pid = 0;
    desk->GetWindowThreadProcessId(found, &pid);
    EXPECT_EQ(pid, static_cast<DWORD>(native->pid()));
    // The program file behind the window, for Task Properties.
    EXPECT_EQ(desk->ProcessImagePath(pid).value_or(""), fs::canonical(binary("wendrix_wayland_client")).string());
}

TEST_F(KWinTest, HideTakesTheWindowOffScreenAndOutOfTheTaskbarAndUnhideRestoresItInPlace) {
    auto native = waylandClient({"Hide Me Native"});
    auto x = xwaylandClient({"Hide Me X"});
    for (const std::string title : {"Hide Me Native", "Hide Me X"}) {
        SCOPED_TRACE(title);
        HWND h = 0;
        // The handle is assigned inside the condition, so the wait ends with h ready for the steps
        // below.
        ASSERT_TRUE(eventually([&] { return (h = desk->FindWindowA(nullptr, title.c_str())) != 0; }));
        const auto before = windowTitled(title);
        ASSERT_TRUE(before);
        // Rules out a window that starts minimized or off the taskbar, which would make the flags
        // after the hide prove nothing.
        ASSERT_TRUE(sameFlags(*before, false, false));

        // As in Win32, ShowWindow returns whether the window was visible before the call, not
        // whether the call worked. The four calls in this round therefore give nonzero, 0, 0 and
        // nonzero.
        EXPECT_NE(desk->ShowWindow(h, SW_HIDE), 0);
        const auto hidden = windowTitled(title);
        ASSERT_TRUE(hidden);
        EXPECT_TRUE(sameFlags(*hidden, true, true));
        EXPECT_EQ(desk->IsWindowVisible(h), 0);
        auto walked = walk(*desk);
        // The hidden window stays in the walk as an invisible entry, which is how it can be found
        // again to unhide it.
        EXPECT_EQ(countTitled(walked, title, false), 1);
        EXPECT_EQ(countTitled(walked, title, true), 0);
        EXPECT_EQ(desk->ShowWindow(h, SW_HIDE), 0);  // hidden already

        EXPECT_EQ(desk->ShowWindow(h, SW_SHOW), 0);
        const auto after = windowTitled(title);
        ASSERT_TRUE(after);
        EXPECT_TRUE(sameFlags(*after, false, false));
        EXPECT_EQ(after->x, before->x);
        EXPECT_EQ(after->y, before->y);
        EXPECT_EQ(after->width, before->width);
        EXPECT_EQ(after->height, before->height);
        EXPECT_NE(desk->ShowWindow(h, SW_SHOW), 0);  // visible already
    }
    // Hiding must leave the clients alive; a closed window would be off the screen too.
    EXPECT_TRUE(native->running());
    EXPECT_TRUE(x->running());
}

TEST_F(KWinTest, AMinimizedWindowIsAVisibleTaskAndComesBackMinimized) {
    auto x = xwaylandClient({"Minimized By The User"});
    HWND h = 0;
    ASSERT_TRUE(eventually([&] { return (h = desk->FindWindowA(nullptr, "Minimized By The User")) != 0; }));
    desk->ShowWindow(h, SW_SHOWMINIMIZED);
    ASSERT_TRUE(eventually([&] {
        const auto w = windowTitled("Minimized By The User");
        return w && sameFlags(*w, true, false);
    }));
    // Minimized counts as visible, as in Win32, so the window is still a task the program can
    // hide.
    EXPECT_NE(desk->IsWindowVisible(h), 0);
    EXPECT_EQ(countTitled(walk(*desk), "Minimized By The User", true), 1);

    // The window is minimized before and after this call, so the skip flags are all that tells
    // hidden from merely minimized.
    EXPECT_NE(desk->ShowWindow(h, SW_HIDE), 0);
    EXPECT_EQ(desk->IsWindowVisible(h), 0);
    EXPECT_EQ(desk->ShowWindow(h, SW_SHOW), 0);
    const auto w = windowTitled("Minimized By The User");
    ASSERT_TRUE(w);
    // The unhide has to know that the window was minimized before the hide; opening it would
    // change what its user chose.
    EXPECT_TRUE(sameFlags(*w, true, false));  // minimized again, back in the taskbar
}

TEST_F(KWinTest, BringToTopActivatesAndAlwaysOnTopKeepsAbove) {
    auto native = waylandClient({"Raise Me", "Other Window"});
    HWND raise = 0, other = 0;
    ASSERT_TRUE(eventually([&] {
        raise = desk->FindWindowA(nullptr, "Raise Me");
        other = desk->FindWindowA(nullptr, "Other Window");
        return raise && other;
    }));
    // The other window goes first, so that "Raise Me" is certainly not the active one when its
    // turn comes.
    EXPECT_NE(desk->BringWindowToTop(other), 0);
    EXPECT_TRUE(eventually([&] { auto w = windowTitled("Other Window"); return w && w->active; }));
    EXPECT_NE(desk->BringWindowToTop(raise), 0);
    EXPECT_TRUE(eventually([&] { auto w = windowTitled("Raise Me"); return w && w->active; }));
    // The walk begins at the top of the stack, so the raised window is its first entry.
    EXPECT_EQ(walk(*desk).front().title, "Raise Me");

    // SWP_NOMOVE and SWP_NOSIZE make the four zeros meaningless, so the stacking changes and the
    // geometry does not. The flag is read once, without polling: the change must be done when the
    // call returns.
    EXPECT_NE(desk->SetWindowPos(other, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE), 0);
    EXPECT_TRUE(windowTitled("Other Window")->keepAbove);
    EXPECT_NE(desk->SetWindowPos(other, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE), 0);
    EXPECT_FALSE(windowTitled("Other Window")->keepAbove);
}

// KWin places a new window before its scripts see it: a window moved the moment it is listed
// stays where it was put.
TEST_F(KWinTest, AWindowMovedTheMomentItIsListedStaysWhereItWasPut) {
    const std::vector<std::string> titles = {"KWin Early X 1", "KWin Early X 2", "KWin Early Native"};
    // Gives every window a place of its own: index 0 goes to 90,100, index 1 to 150,140 and index
    // 2 to 210,180, each 360 by 260.
    const auto wanted = [](size_t i) {
        const int n = static_cast<int>(i);
        return std::array<int, 4>{90 + 60 * n, 100 + 40 * n, 360, 260};
    };
    // Started without waiting for them to say they are ready; each window is moved the first
    // time the walk meets it.
    Process x({binary("wendrix_x11_client"), "--title", titles[0], "--title", titles[1]});
    Process native({binary("wendrix_wayland_client"), "--title", titles[2]}, {"QT_QPA_PLATFORM=wayland"});
    // A window is moved successfully once and then left alone, so a later shift by KWin is not
    // covered up by a second move.
    std::vector<bool> moved(titles.size(), false);
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (std::find(moved.begin(), moved.end(), false) != moved.end() && std::chrono::steady_clock::now() < deadline) {
        for (const Walked& w : walk(*desk)) {
            const auto it = std::find(titles.begin(), titles.end(), w.title);
            const size_t i = static_cast<size_t>(it - titles.begin());
            // For a foreign title i equals titles.size(). The test for end() comes first, so moved
            // is not read past its end.
            if (it == titles.end() || moved[i]) continue;
            const auto r = wanted(i);
            // A move that returns 0 leaves the entry false, and the next walk tries that window
            // again.
            moved[i] = desk->MoveWindow(w.hwnd, r[0], r[1], r[2], r[3], 1) != 0;
        }
    }
    ASSERT_EQ(std::find(moved.begin(), moved.end(), false), moved.end()) << "not every window was listed";
    // Each where it was put, and still there a moment later (200 ms).
    int held = 0;
    // Kept outside the lambda, since the failure message prints the last places seen.
    std::vector<std::array<int, 4>> last;
    EXPECT_TRUE(eventually([&] {
        last.clear();
        bool all = true;
        for (size_t i = 0; i < titles.size(); ++i) {
            const auto w = windowTitled(titles[i]);
            // A window that is not found gets four zeros. This keeps last in step with titles and
            // cannot pass for a match, as every wanted x is at least 90.
            last.push_back(w ? std::array<int, 4>{w->x, w->y, w->width, w->height} : std::array<int, 4>{});
            // A native window's size is its client's to choose; its place is the Shell's.
            const size_t n = titles[i] == "KWin Early Native" ? 2 : 4;
            all = all && std::equal(last[i].begin(), last[i].begin() + n, wanted(i).begin());
        }
        // One misplaced window sets the count back to 0, so four good readings must follow each
        // other.
        held = all ? held + 1 : 0;
        return held >= 4;
    })) << titles[0] << " at " << last[0][0] << "," << last[0][1] << ", " << titles[1] << " at " << last[1][0] << ","
        << last[1][1] << ", " << titles[2] << " at " << last[2][0] << "," << last[2][1];
}

TEST_F(KWinTest, AGoneWindowIsAnOrdinaryCase) {
    HWND h = 0;
    {
        // The client lives in this block alone; leaving it ends the process and its window, while
        // h keeps the old handle.
        auto x = xwaylandClient({"Soon Gone"});
        ASSERT_TRUE(eventually([&] { return (h = desk->FindWindowA(nullptr, "Soon Gone")) != 0; }));
    }
    ASSERT_TRUE(eventually([&] { return desk->IsWindow(h) == 0; }));
    // Calls on the stale handle report failure by returning 0. An exception here would fail the
    // test, since a window may close at any moment between a walk and a command.
    EXPECT_EQ(desk->ShowWindow(h, SW_HIDE), 0);
    EXPECT_EQ(desk->ShowWindow(h, SW_SHOW), 0);
    EXPECT_EQ(desk->BringWindowToTop(h), 0);
    EXPECT_EQ(desk->GetWindowTextLengthA(h), 0);
    EXPECT_EQ(desk->FindWindowA(nullptr, "Soon Gone"), 0u);
}

TEST_F(KWinTest, AWindowWhoseEarlierValuesCannotBeKeptIsNotHidden) {
    auto x = xwaylandClient({"Keep Me As I Am"});
    HWND h = 0;
    ASSERT_TRUE(eventually([&] { return (h = desk->FindWindowA(nullptr, "Keep Me As I Am")) != 0; }));
    // The file has to go first, as no folder can be made where a file of that name exists.
    fs::remove(desk->memoryPath());
    fs::create_directories(desk->memoryPath());  // a folder where the file is to be
    const auto start = std::chrono::steady_clock::now();
    try {
        desk->ShowWindow(h, SW_HIDE);
        ADD_FAILURE() << "the hide did not fail";
    } catch (const RuntimeError& e) {
        EXPECT_NE(e.description().find("earlier values"), std::string::npos) << e.description();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);  // said at once, not after the timeout
    // Removed again so that the path is free for the file once more.
    fs::remove_all(desk->memoryPath());
    const auto w = windowTitled("Keep Me As I Am");
    ASSERT_TRUE(w);
    // The window is still open and in the taskbar: the earlier values have to be stored before
    // anything about the window is changed, or a failed save would leave it hidden with no way
    // back to its state.
    EXPECT_TRUE(sameFlags(*w, false, false));
}

TEST_F(KWinTest, TheTaskbarIsPlasmasPanelWhichAScriptCannotHide) {
    // No panel: no taskbar, and nothing to report.
    EXPECT_EQ(desk->FindWindowA("Shell_Traywnd", ""), 0u);
    // A panel (a dock window): found, and hiding it is refused with a reason.
    Process panel({"sh", "-c", "exec tint2 -c \"$0\" 2>/dev/null", binary("tint2rc")});
    // The panel's window comes up some time after its process starts, so the same lookup that just
    // gave 0 is repeated until it gives a handle.
    HWND taskbar = 0;
    ASSERT_TRUE(eventually([&] { return (taskbar = desk->FindWindowA("Shell_Traywnd", "")) != 0; }));
    try {
        // The refusal has to come as an exception with a reason; a plain return, whatever its
        // value, reaches ADD_FAILURE.
        desk->SetWindowPos(taskbar, HWND_TOP, 0, 0, 0, 0, SWP_HIDEWINDOW);
        ADD_FAILURE() << "hiding the panel was not refused";
    } catch (const RuntimeError& e) {
        EXPECT_NE(e.description().find("panel"), std::string::npos) << e.description();
    }
}

}  // namespace
}  // namespace wendrix::kwintest
