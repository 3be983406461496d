// The program on the headless GNOME desktop: its commands against real native Wayland and
// XWayland windows (the program's own code with the headless toolkit), and the real program as
// a user runs it there: the backend it chooses, its command line (--list, --hide, --unhide,
// --raise), the AutoHide pass, its main window, a hostile title, and the windows a killed
// program had hidden.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/app.h"
#include "gnome_test_support.h"
#include "platform/winsys/win_constants.h"
#include "support/compositor_program_fixture.h"
#include "ui/main/frm_main.h"

namespace wendrix::gnometest {
namespace {

namespace fs = std::filesystem;

// The overrides read a gnome::Window snapshot, so isHidden and isFocused are only as fresh as the
// snapshot passed in; placed goes through settled and can block for up to 15 s.
class ProgramOnGnomeTest : public compositortest::ProgramOnCompositorTest<GnomeDesktop> {
protected:
    ProgramOnGnomeTest() : ProgramOnCompositorTest(kGnome) {}
    bool isHidden(const gnome::Window& w) const override { return w.hidden; }
    bool isFocused(const gnome::Window& w) const override { return w.focused; }
    bool placed(const std::vector<std::string>& titles) override { return settled(titles); }
};

TEST_F(ProgramOnGnomeTest, TheTaskCommandsWorkOnNativeAndXWaylandWindows) {
    checkTheTaskCommandsOnNativeAndXWaylandWindows();
}

// The program itself, as a user starts it on GNOME.
class WendrixOnGnomeTest : public compositortest::WendrixOnCompositorTest {
protected:
    WendrixOnGnomeTest() : WendrixOnCompositorTest(kGnome) {}
};

TEST_F(WendrixOnGnomeTest, TheCommandLineListsHidesRaisesAndUnhides) {
    auto native = waylandClient({"Native Task"});
    auto x = xwaylandClient({"X Task"});
    ASSERT_TRUE(settled({"Native Task", "X Task"}));
    int status = -1;
    const std::string listed = run({"--list"}, &status);
    EXPECT_EQ(status, 0);
    // The newline in the needle makes the title end its line, so a longer title that merely starts
    // with these words would not count.
    EXPECT_NE(listed.find("Native Task\n"), std::string::npos) << listed;
    EXPECT_NE(listed.find("X Task\n"), std::string::npos) << listed;
    // find and rfind give the same position only if the text occurs once; a second entry further
    // down would move rfind to it.
    EXPECT_EQ(listed.find("Native Task"), listed.rfind("Native Task")) << "listed once";

    // Taken before the hide, since the place is compared after the unhide and a hidden window may
    // not tell it.
    const auto before = windowTitled("X Task");
    run({"--hide", "Native Task", "X Task"}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(windowTitled("Native Task")->hidden);
    EXPECT_TRUE(windowTitled("X Task")->hidden);
    const std::string hidden = run({"--list", "--hidden"}, &status);
    EXPECT_NE(hidden.find("Native Task\n"), std::string::npos) << hidden;
    EXPECT_NE(hidden.find("X Task\n"), std::string::npos) << hidden;
    // The plain list must leave out what --hidden shows.
    EXPECT_EQ(run({"--list"}, &status).find("X Task"), std::string::npos);

    run({"--unhide", "Native Task", "X Task"}, &status);
    EXPECT_EQ(status, 0);
    const auto after = windowTitled("X Task");
    EXPECT_FALSE(after->hidden);
    EXPECT_FALSE(after->minimized);
    EXPECT_EQ(after->x, before->x);
    EXPECT_EQ(after->y, before->y);
    EXPECT_FALSE(windowTitled("Native Task")->hidden);

    // Once the first pass has seen Native Task focused, X Task can only get the focus through its
    // own raise.
    for (const std::string title : {"Native Task", "X Task"}) {
        run({"--raise", title}, &status);
        EXPECT_EQ(status, 0) << title;
        EXPECT_TRUE(eventually([&] { return windowTitled(title)->focused; })) << title;
    }
}

// --raise ends once the window has the focus, as GNOME gives it when the user picks a window: one
// on another workspace brings its workspace with it.
TEST_F(WendrixOnGnomeTest, RaiseGivesTheFocusAlsoOnAnotherWorkspace) {
    auto native = waylandClient({"Raise Native"});
    auto far = xwaylandClient({"Raise Far"});
    auto holder = xwaylandClient({"Focus Holder"});
    ASSERT_TRUE(settled({"Raise Native", "Raise Far", "Focus Holder"}));
    int status = -1;
    // xdotool speaks X11, so the window moved is the XWayland one. The anchors match the whole
    // title, %@ stands for every window found, and desktops count from zero: 1 is the second
    // workspace.
    testsupport::shellOutput("xdotool search --name '^Raise Far$' set_desktop_for_window %@ 1", &status);
    ASSERT_EQ(status, 0);
    // The move is only a request to the window manager, so the test waits until the desktop
    // reports it.
    ASSERT_TRUE(eventually([&] { return windowTitled("Raise Far")->workspace == 1; }));
    for (const std::string title : {"Raise Far", "Raise Native"}) {
        // A second connection plays the user and gives the focus to Focus Holder before each
        // raise; without it a title could already have the focus and the check would prove
        // nothing.
        GnomeDesktop user;
        ASSERT_TRUE(user.BringWindowToTop(user.FindWindowA(nullptr, "Focus Holder")));
        run({"--raise", title}, &status);
        EXPECT_EQ(status, 0) << title;
        // Looked at once, without eventually: a --raise that returned before the focus arrived
        // would fail here.
        EXPECT_TRUE(windowTitled(title)->focused) << title << " has no focus once --raise has ended";
    }
}

// sh takes the argument after its script as $0, so the program's path needs no escaping inside the
// script, and exec puts the program in the shell's place.
TEST_F(WendrixOnGnomeTest, VerboseSaysTheGnomeBackendIsChosen) {
    // Process reads standard output only: a shell joins standard error to it.
    Process joined({"sh", "-c", "exec \"$0\" --verbose --list 2>&1", (dir_ / "wendrix").string()},
                   {"WENDRIX_BACKEND="});
    const std::string err = joined.readAll(20s);
    EXPECT_NE(err.find("desktop backend gnome"), std::string::npos) << err;
    EXPECT_EQ(err.find("XWayland"), std::string::npos) << err;
}

TEST_F(WendrixOnGnomeTest, TheMainWindowIsListedOnceAndAlwaysOnTopKeepsItAbove) {
    auto others = waylandClient({"Mail - Inbox"});
    auto x = xwaylandClient({"Terminal"});
    ASSERT_TRUE(settled({"Mail - Inbox", "Terminal"}));
    writeIni("[Options]\r\nAlwaysOnTop=1\r\n");
    Process program({(dir_ / "wendrix").string()}, {"WENDRIX_BACKEND=", "QT_QPA_PLATFORM=wayland"});
    // Declared outside the lambda so that the last poll's windows remain for the failure message
    // and the pid check.
    std::vector<gnome::Window> mine;
    // Both conditions must hold in the same poll: two windows with this title fail even if the
    // first is above. Passing also guarantees that mine[0] exists below.
    ASSERT_TRUE(eventually([&] {
        mine = windowsTitled("Ketravo Wendrix");
        return mine.size() == 1 && mine[0].above;
    }, 20s)) << mine.size() << " windows titled Ketravo Wendrix" << (mine.empty() ? "" : mine[0].above ? ", above" : ", not above");
    // Ties the window to the process started here, not to another one with the same title.
    EXPECT_EQ(mine[0].pid, static_cast<DWORD>(program.pid()));
    int status = -1;
    const std::string listed = run({"--list"}, &status);
    EXPECT_EQ(listed.find("Ketravo Wendrix"), listed.rfind("Ketravo Wendrix")) << listed;
}

TEST_F(WendrixOnGnomeTest, AutoHideHidesTheListedWindowsAndEnds) {
    // Mail - Inbox and Editor come from one client call, so hiding Editor must pick the single
    // window and leave its sibling shown.
    auto native = waylandClient({"Mail - Inbox", "Editor"});
    auto x = xwaylandClient({"Terminal"});
    ASSERT_TRUE(settled({"Mail - Inbox", "Editor", "Terminal"}));
    // The entries differ from the titles in case only (editor for Editor, TERMINAL for Terminal),
    // so the match has to ignore case. No entry fits Mail - Inbox.
    writeIni("[AutoHide]\r\nProgram1=editor\r\nProgram2=TERMINAL\r\n");
    Process autohide({(dir_ / "wendrix").string(), "/autohide"}, {"WENDRIX_BACKEND="});
    int status = -1;
    // The exit is the point of synchronisation: the windows are checked without polling, so the
    // hiding must be complete when the process ends.
    ASSERT_TRUE(autohide.waitExit(30s, &status)) << "wendrix /autohide did not end";
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(windowTitled("Editor")->hidden);
    EXPECT_TRUE(windowTitled("Terminal")->hidden);
    EXPECT_FALSE(windowTitled("Mail - Inbox")->hidden);
    run({"--unhide", "Editor", "Terminal"}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(windowTitled("Editor")->minimized);
    EXPECT_FALSE(windowTitled("Terminal")->minimized);
}

TEST_F(WendrixOnGnomeTest, AHostileTitleIsHiddenExactlyAndNothingRuns) {
    // The text closes a quoted string and a call, starts a command, then opens a new call. Pasted
    // into a script between single quotes it would create the marker file checked at the end.
    const std::string hostile = "'); imports.gi.GLib.spawn_command_line_async(\"touch /tmp/wendrix-gnome-cli-ran\"); (\"";
    auto native = waylandClient({hostile});
    auto canary = xwaylandClient({"Canary"});
    ASSERT_TRUE(settled({hostile, "Canary"}));
    int status = -1;
    // By the usual convention -- ends the options, so what follows is a title whatever its first
    // characters are.
    run({"--hide", "--", hostile}, &status);
    EXPECT_EQ(status, 0);
    const std::string hidden = run({"--list", "--hidden"}, &status);
    EXPECT_NE(hidden.find(hostile + "\n"), std::string::npos) << hidden;
    EXPECT_TRUE(windowTitled(hostile)->hidden);
    EXPECT_FALSE(windowTitled("Canary")->minimized);
    run({"--unhide", "--", hostile}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(windowTitled(hostile)->hidden);
    // Checked last, after the title has gone through hide, list and unhide.
    EXPECT_FALSE(fs::exists("/tmp/wendrix-gnome-cli-ran"));
}

// Kill -9 of the program with two windows hidden (a native and an XWayland one, the second
// minimized by its user before): the program's own code hides both from its main window
// (tests/gnome/helpers/gnome_hider.cpp) and is killed outright; then the real program, started
// again, finds both in its hidden view and unhides each to its place, as it was.
TEST_F(WendrixOnGnomeTest, AKilledProgramsHiddenWindowsAreFoundAndUnhiddenInPlace) {
    auto native = waylandClient({"Recovered Native"});
    auto x = xwaylandClient({"Recovered X"});
    ASSERT_TRUE(settled({"Recovered Native", "Recovered X"}));
    {
        GnomeDesktop user;
        ASSERT_TRUE(user.ShowWindow(user.FindWindowA(nullptr, "Recovered X"), SW_SHOWMINIMIZED));
    }
    // The snapshots below must already contain the minimized state that the recovery has to
    // restore.
    ASSERT_TRUE(eventually([&] { return windowTitled("Recovered X")->minimized; }));
    const auto nativeBefore = windowTitled("Recovered Native");
    const auto xBefore = windowTitled("Recovered X");

    Process program({binary("wendrix_gnome_hider"), "Recovered Native", "Recovered X"});
    // Waiting for this line keeps the kill from coming before both windows are hidden.
    ASSERT_EQ(program.readLine(20s), "hidden");
    // SIGKILL cannot be caught, so no exit code of the helper runs and nothing it held in memory
    // survives.
    program.kill(SIGKILL);
    ASSERT_TRUE(program.waitExit(5s));
    // Read after the helper's death: the hidden state has to outlive the process that set it.
    ASSERT_TRUE(windowTitled("Recovered Native")->hidden);
    ASSERT_TRUE(windowTitled("Recovered X")->hidden);

    int status = -1;
    const std::string hidden = run({"--list", "--hidden"}, &status);
    EXPECT_NE(hidden.find("Recovered Native\n"), std::string::npos) << hidden;
    EXPECT_NE(hidden.find("Recovered X\n"), std::string::npos) << hidden;
    run({"--unhide", "Recovered Native", "Recovered X"}, &status);
    EXPECT_EQ(status, 0);
    const auto nativeAfter = windowTitled("Recovered Native");
    const auto xAfter = windowTitled("Recovered X");
    // Both are optionals and are dereferenced from here on, so a missing window must stop the
    // test.
    ASSERT_TRUE(nativeAfter && xAfter);
    EXPECT_FALSE(nativeAfter->hidden);
    EXPECT_FALSE(nativeAfter->minimized);
    EXPECT_FALSE(xAfter->hidden);
    // The two windows expect opposite values, so an unhide that restored every window, or
    // minimized every one, would fail.
    EXPECT_TRUE(xAfter->minimized) << "as its user left it";
    EXPECT_EQ(nativeAfter->x, nativeBefore->x);
    EXPECT_EQ(nativeAfter->y, nativeBefore->y);
    EXPECT_EQ(xAfter->x, xBefore->x);
    EXPECT_EQ(xAfter->y, xBefore->y);
    EXPECT_EQ(nativeAfter->workspace, nativeBefore->workspace);
    const std::string shown = run({"--list"}, &status);
    EXPECT_EQ(shown.find("Recovered Native"), shown.rfind("Recovered Native")) << shown;  // listed once
    EXPECT_NE(shown.find("Recovered X\n"), std::string::npos) << "a window its user minimized is a visible task";
}

// --hide-active hides the window the desktop reports active, raised (and so activated) first.
TEST_F(WendrixOnGnomeTest, HideActiveHidesTheActiveWindow) {
    auto native = waylandClient({"Active Native"});
    ASSERT_TRUE(settled({"Active Native"}));
    {
        GnomeDesktop user;
        user.BringWindowToTop(user.FindWindowA(nullptr, "Active Native"));
    }
    // --hide-active takes whatever is active when it runs, so the focus must have arrived before
    // the process starts. The lambda tests w first because the window may not be found.
    ASSERT_TRUE(eventually([&] {
        auto w = windowTitled("Active Native");
        return w && w->focused;
    }));
    // This local hides the fixture's run() for the rest of the test; the process is handled
    // directly, so its output can go into the messages.
    Process run({(dir_ / "wendrix").string(), "--hide-active"});
    int status = -1;
    ASSERT_TRUE(run.waitExit(20s, &status));
    EXPECT_EQ(status, 0) << run.output();
    EXPECT_TRUE(eventually([&] { return windowTitled("Active Native")->hidden; })) << run.output();
}

}  // namespace
}  // namespace wendrix::gnometest
