// The task commands of the main window against real windows on the headless sway desktop:
// a native Wayland client (foot) and XWayland ones. The forms are headless.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <thread>

#include "core/app.h"
#include "core/test_reset.h"
#include "platform/winsys/win_constants.h"
#include "sway_test_support.h"
#include "ui/main/frm_main.h"

namespace wendrix::swaytest {
namespace {

namespace fs = std::filesystem;

// Drives the task commands against a live sway session and checks the outcome from outside the
// program. A test that uses the form opens its client windows first, calls start(), picks a title
// in the list and clicks a button or menu entry. What happened is then read through observer_,
// which looks at sway's own tree, as well as from the program's list. Two tests skip the form and
// call desktop_ directly, with sway's container ids as window handles. Message boxes collect in
// ui_->boxes, so an empty collection means that no command showed a message.
class TaskCommandsSwayTest : public SwayProgramTest {
protected:
    // Dereferences without a null check, so the form has to exist: call start() first.
    FrmMain& main() { return *mainWindow(); }
    // Counts exact matches instead of searching, so a window listed twice fails a test just as a
    // missing one does.
    int listedCount(const std::string& title) {
        const auto items = listed();
        return static_cast<int>(std::count(items.begin(), items.end(), title));
    }
    // A failed ASSERT in a helper returns from the helper only: the click is skipped and the
    // failure recorded, but the calling test goes on to its next line.
    void hide(const std::string& title) {
        ASSERT_TRUE(select(title)) << title;
        main().cmdHideTask.userClick();
    }
    // The title has to be in the current list, so callers switch to the hidden tasks with
    // mnuViewHiddenTasks before the first call.
    void unhide(const std::string& title) {
        ASSERT_TRUE(select(title)) << title;
        main().cmdUnhideTask.userClick();
    }
    // The window once it has stopped changing (an XWayland client takes a new size a moment
    // after sway asks for it).
    Seen settled(const std::string& title) {
        // The window must exist on entry and through every poll, since the lookups are
        // dereferenced unchecked.
        Seen last = *observer_->byTitle(title);
        // Two equal readings 100 ms apart end the wait: widths of 640, 300, 300 stop it at the
        // third. Only x, top and width are compared, the values the tests check afterwards. The
        // result of eventually is ignored, so the latest reading is returned even if the window
        // never came to rest.
        eventually([&] {
            std::this_thread::sleep_for(100ms);
            const Seen now = *observer_->byTitle(title);
            const bool same = now.x == last.x && now.top == last.top && now.width == last.width;
            last = now;
            return same;
        });
        return last;
    }
    std::string workspaceOf(const std::string& title) {
        auto s = observer_->byTitle(title);
        // A missing window becomes an ordinary mismatch in the caller's EXPECT_EQ, instead of a
        // dereference of nothing.
        return s ? s->workspace : "(gone)";
    }
};

TEST_F(TaskCommandsSwayTest, NativeAndXWaylandWindowsAreListedOnceEach) {
    Foot native("Native Probe");
    XClient x11({"XWayland Probe"});
    start();
    EXPECT_EQ(listedCount("Native Probe"), 1);
    EXPECT_EQ(listedCount("XWayland Probe"), 1);
    EXPECT_EQ(listedCount("Ketravo Wendrix"), 0);
    // The walk meets every window of the tree once, and the main window (a form no renderer
    // shows here) under its own handle, and nothing else.
    std::map<HWND, int> seen;
    // Handle 0 ends the walk. Counting the visits makes a window met twice show up as 2 where 1 is
    // expected.
    for (HWND h = desktop_->GetWindow(0, GW_HWNDFIRST); h; h = desktop_->GetWindow(h, GW_HWNDNEXT)) ++seen[h];
    std::map<HWND, int> expected{{main().hWnd(), 1}};
    for (const Seen& w : observer_->windows()) ++expected[static_cast<HWND>(w.id)];
    EXPECT_EQ(seen, expected);
}

TEST_F(TaskCommandsSwayTest, HiddenWindowsComeBackToTheirWorkspaceAndLayout) {
    Foot tiled("Tiled On Two");
    XClient floating({"Floating Here"});
    const auto t = *observer_->byTitle("Tiled On Two");
    const auto f = *observer_->byTitle("Floating Here");
    ASSERT_TRUE(observer_->command("[con_id=" + std::to_string(t.id) + "] move container to workspace 2"));
    ASSERT_TRUE(observer_->command("[con_id=" + std::to_string(f.id) +
                                   "] floating enable, resize set 300 px 200 px, move absolute position 210 px 150 px"));
    const auto before = settled("Floating Here");
    ASSERT_TRUE(before.floating);

    start();
    const std::string here = observer_->focusedWorkspace();
    ASSERT_NE(here, "2");
    hide("Tiled On Two");
    EXPECT_EQ(observer_->focusedWorkspace(), here) << "hiding a window of another workspace takes nobody there";
    hide("Floating Here");
    EXPECT_EQ(workspaceOf("Tiled On Two"), "__i3_scratch");
    EXPECT_EQ(workspaceOf("Floating Here"), "__i3_scratch");
    EXPECT_EQ(listedCount("Tiled On Two"), 0);
    EXPECT_TRUE(tiled.running()) << "a hidden window's program goes on";

    main().mnuViewHiddenTasks.userClick();
    EXPECT_EQ(listed(), (std::vector<std::string>{"Floating Here", "Tiled On Two"}));
    unhide("Tiled On Two");
    unhide("Floating Here");
    EXPECT_TRUE(listed().empty());
    const auto t2 = *observer_->byTitle("Tiled On Two");
    const auto f2 = settled("Floating Here");
    EXPECT_EQ(t2.workspace, "2");
    EXPECT_FALSE(t2.floating) << "tiled again";
    EXPECT_EQ(f2.workspace, "1");
    EXPECT_TRUE(f2.floating);
    EXPECT_EQ(f2.x, before.x);
    EXPECT_EQ(f2.top, before.top);
    EXPECT_EQ(f2.width, before.width);
    EXPECT_TRUE(t2.marks.empty() && f2.marks.empty()) << "our marks go with the unhide";
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(TaskCommandsSwayTest, TheHiddenViewListsOnlyTheScratchpad) {
    Foot mine("Put Away By The User");
    Foot other("On Workspace Five");
    // Put away through sway itself, so the program has no hide of its own to go back to when it
    // brings the window back.
    ASSERT_TRUE(observer_->command("[con_id=" + std::to_string(observer_->byTitle("Put Away By The User")->id) +
                                   "] move container to scratchpad"));
    ASSERT_TRUE(observer_->command("[con_id=" + std::to_string(observer_->byTitle("On Workspace Five")->id) +
                                   "] move container to workspace 5"));
    start();
    EXPECT_EQ(listedCount("On Workspace Five"), 1) << "another workspace's window is a visible task";
    EXPECT_EQ(listedCount("Put Away By The User"), 0);
    main().mnuViewHiddenTasks.userClick();
    EXPECT_EQ(listed(), std::vector<std::string>{"Put Away By The User"});
    // One the user put there comes back as sway's own "scratchpad show" brings it.
    unhide("Put Away By The User");
    EXPECT_EQ(workspaceOf("Put Away By The User"), observer_->focusedWorkspace());
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(TaskCommandsSwayTest, BringToTopFocusesTheWindowSwitchingWorkspace) {
    Foot far("Far Away");
    ASSERT_TRUE(observer_->command("[con_id=" + std::to_string(observer_->byTitle("Far Away")->id) +
                                   "] move container to workspace 3"));
    // Moving a container does not take the focus along. Were workspace 3 in view already, the
    // switch below would prove nothing.
    ASSERT_EQ(observer_->focusedWorkspace(), "1");
    start();
    ASSERT_TRUE(select("Far Away"));
    main().mnuViewBringTaskToTop.userClick();
    // Both must hold in the same poll: workspace 3 is in view and the window itself has the focus.
    EXPECT_TRUE(eventually([&] { return observer_->focusedWorkspace() == "3" && observer_->byTitle("Far Away")->focused; }));
    // The tests here take workspace 1 as their starting point.
    observer_->command("workspace 1");
}

TEST_F(TaskCommandsSwayTest, AlwaysOnTopIsFloatingAndStickyAndComesBackOff) {
    Foot probe("On Top Probe");
    const HWND h = static_cast<HWND>(observer_->byTitle("On Top Probe")->id);
    // It has to start tiled, or the later check that it is tiled again would not show a restored
    // layout.
    ASSERT_FALSE(observer_->byTitle("On Top Probe")->floating);
    // SWP_NOMOVE and SWP_NOSIZE make the four zeros irrelevant; only the topmost state is asked
    // for.
    EXPECT_EQ(desktop_->SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE), 1);
    auto on = *observer_->byTitle("On Top Probe");
    EXPECT_TRUE(on.floating);
    EXPECT_TRUE(on.sticky);
    // The window already floats here. If this call recorded the layout afresh, HWND_NOTOPMOST
    // would leave it floating and the check below would fail.
    EXPECT_EQ(desktop_->SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE), 1) << "again: no change";
    EXPECT_EQ(desktop_->SetWindowPos(h, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE), 1);
    auto off = *observer_->byTitle("On Top Probe");
    EXPECT_FALSE(off.floating) << "tiled again, as it was";
    EXPECT_FALSE(off.sticky);
    EXPECT_TRUE(off.marks.empty());
}

TEST_F(TaskCommandsSwayTest, AStickyWindowComesBackWhereverTheUserIsNow) {
    Foot probe("Sticky Probe");
    const HWND h = static_cast<HWND>(observer_->byTitle("Sticky Probe")->id);
    ASSERT_EQ(desktop_->SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE), 1);
    // ShowWindow returns the earlier visibility, not success: nonzero here because the window was
    // visible, and 0 for the SW_SHOW below because it was hidden.
    EXPECT_NE(desktop_->ShowWindow(h, SW_HIDE), 0);
    ASSERT_EQ(workspaceOf("Sticky Probe"), "__i3_scratch");
    // Changed while the window is hidden, so the workspace it left and the one now in view differ.
    ASSERT_TRUE(observer_->command("workspace 7"));
    EXPECT_EQ(desktop_->ShowWindow(h, SW_SHOW), 0);
    const auto back = *observer_->byTitle("Sticky Probe");
    EXPECT_EQ(back.workspace, "7") << "on every workspace, so on this one";
    EXPECT_TRUE(back.sticky && back.floating);
    // The layout from before HWND_TOPMOST has to survive the hide and show in between.
    EXPECT_EQ(desktop_->SetWindowPos(h, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE), 1);
    EXPECT_FALSE(observer_->byTitle("Sticky Probe")->floating);
    observer_->command("workspace 1");
}

TEST_F(TaskCommandsSwayTest, PropertiesNameEachClientsProgramFile) {
    Foot native("Native Properties");
    XClient x11({"XWayland Properties"});
    start();
    const struct {
        const char* title;
        std::string program;
    } cases[] = {
        {"Native Properties", fs::canonical("/usr/bin/foot").string()},
        {"XWayland Properties", fs::canonical(testBin("wendrix_x11_client")).string()},
    };
    for (const auto& c : cases) {
        // Emptied for each client, so that the size check and boxes[0] refer to this client's box
        // alone.
        ui_->boxes.clear();
        ASSERT_TRUE(select(c.title));
        main().mnuViewTaskProperties.userClick();
        ASSERT_EQ(ui_->boxes.size(), 1u) << c.title;
        EXPECT_EQ(ui_->boxes[0].text, "The path and file name for the selected task is\r\n" + c.program);
        EXPECT_EQ(ui_->boxes[0].caption, "Task Properties");
    }
}

TEST_F(TaskCommandsSwayTest, HostileTitlesAreListedAndHiddenExactlyAndNothingRuns) {
    const fs::path marks = dir_ / "ran";
    const std::string m = marks.string();
    // The titles with a touch command each end a quoted string or a command in a different way,
    // and would leave a file ran1 to ran5 if their text were run; the native window's would leave
    // ran6. The others leave no file and are checked by exact listing and hiding. The bytes FF and
    // FE never occur in valid UTF-8, yet that title must be listed unchanged.
    const std::vector<std::string> titles = {
        "\"]; exec touch " + m + "1",
        "; exec touch " + m + "2",
        "'); exec touch " + m + "3",
        "line\nexec touch " + m + "4",
        "back\\slash\", exec touch " + m + "5",
        "[con_id=1] kill",
        "$HOME",
        "\"",
        "bad \xFF\xFE utf-8",
    };
    XClient x11(titles);
    const std::string nativeTitle = "\"]; exec touch " + m + "6 '";
    Foot native(nativeTitle);
    std::vector<std::string> all = titles;
    all.push_back(nativeTitle);

    start();
    for (const auto& t : all) EXPECT_EQ(listedCount(t), 1) << t;
    // After i = 2, windows 0 to 2 must be in the scratchpad and 3 to 9 must not. A title that
    // selected some other window would show up at its own step.
    for (size_t i = 0; i < all.size(); ++i) {
        hide(all[i]);
        // Exactly this one more: the earlier ones still hidden, the later ones on screen.
        for (size_t k = 0; k < all.size(); ++k)
            EXPECT_EQ(workspaceOf(all[k]) == "__i3_scratch", k <= i) << all[i] << " / " << all[k];
    }
    main().mnuViewHiddenTasks.userClick();
    std::vector<std::string> hidden = listed();
    std::vector<std::string> expected = all;
    // Sorted on both sides because only the set of titles matters here, not the order of the list.
    std::sort(hidden.begin(), hidden.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(hidden, expected);
    for (const auto& t : all) unhide(t);
    for (const auto& t : all) EXPECT_EQ(workspaceOf(t), "1") << t;
    EXPECT_TRUE(ui_->boxes.empty());
    for (int i = 1; i <= 6; ++i) EXPECT_FALSE(fs::exists(m + std::to_string(i))) << "a title's command ran";
    EXPECT_TRUE(x11.running());
    EXPECT_TRUE(native.running());
}

TEST_F(TaskCommandsSwayTest, WindowsHiddenByAProgramKilledOutrightComeBackInTheNextRun) {
    Foot tiled("Hidden Then Killed");
    XClient floating({"Floating Then Killed"});
    const auto f = *observer_->byTitle("Floating Then Killed");
    ASSERT_TRUE(observer_->command("[con_id=" + std::to_string(observer_->byTitle("Hidden Then Killed")->id) +
                                   "] move container to workspace 4"));
    ASSERT_TRUE(observer_->command("[con_id=" + std::to_string(f.id) +
                                   "] floating enable, resize set 300 px 200 px, move absolute position 333 px 222 px"));
    const auto before = settled("Floating Then Killed");

    // A run of the program of its own, with its own connection, killed by SIGKILL once both
    // windows are hidden.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A forked child inherits the parent's open socket; with both using it, either could read
        // the other's replies.
        setWindowSystem(std::make_shared<SwayDesktop>());
        resetProgramState();
        start();
        // The result is not asserted, because a failure recorded in the child never reaches the
        // parent's test run. The parent checks both workspaces after the child's death instead.
        select("Hidden Then Killed");
        mainWindow()->cmdHideTask.userClick();
        select("Floating Then Killed");
        mainWindow()->cmdHideTask.userClick();
        // SIGKILL cannot be caught, so no destructor or exit handler gets a chance to bring the
        // windows back.
        raise(SIGKILL);
        // Keeps the child from ever running on into the parent's half of the test.
        _exit(0);
    }
    int status = 0;
    // Waiting also fixes the order: both hides are over before the parent reads the tree.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Tells the intended kill from a crash by another signal and from a normal exit.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_EQ(workspaceOf("Hidden Then Killed"), "__i3_scratch");
    ASSERT_EQ(workspaceOf("Floating Then Killed"), "__i3_scratch");

    // The hides happened in the child's memory, which is gone. This run can only learn where the
    // windows belong from something outside the process.
    start();
    main().mnuViewHiddenTasks.userClick();
    EXPECT_EQ(listed(), (std::vector<std::string>{"Floating Then Killed", "Hidden Then Killed"}));
    unhide("Hidden Then Killed");
    unhide("Floating Then Killed");
    const auto t2 = *observer_->byTitle("Hidden Then Killed");
    const auto f2 = settled("Floating Then Killed");
    EXPECT_EQ(t2.workspace, "4");
    EXPECT_FALSE(t2.floating);
    EXPECT_EQ(f2.workspace, "1");
    EXPECT_TRUE(f2.floating);
    EXPECT_EQ(f2.x, before.x);
    EXPECT_EQ(f2.top, before.top);
}

}  // namespace
}  // namespace wendrix::swaytest
