// The program on the headless KWin desktop: its commands against real native Wayland and
// XWayland windows (the program's own code with the headless toolkit), and the program itself
// (wendrix with its Qt widgets on Wayland): the AutoHide pass, Always on Top.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "core/app.h"
#include "kwin_test_support.h"
#include "platform/winsys/win_constants.h"
#include "support/compositor_program_fixture.h"
#include "ui/main/frm_main.h"

namespace wendrix::kwintest {
namespace {

namespace fs = std::filesystem;

class ProgramOnKWinTest : public compositortest::ProgramOnCompositorTest<KWinDesktop> {
protected:
    ProgramOnKWinTest() : ProgramOnCompositorTest(kKWin) {}
    bool isHidden(const kwin::Window& w) const override { return w.hidden(); }
    bool isFocused(const kwin::Window& w) const override { return w.active; }
};

TEST_F(ProgramOnKWinTest, TheTaskCommandsWorkOnNativeAndXWaylandWindows) {
    checkTheTaskCommandsOnNativeAndXWaylandWindows();
}

TEST_F(ProgramOnKWinTest, HideTaskbarSaysThatPlasmasPanelCannotBeHidden) {
    Process panel({"sh", "-c", "exec tint2 -c \"$0\" 2>/dev/null", binary("tint2rc")});
    ASSERT_TRUE(eventually([&] { return desk_->FindWindowA("Shell_Traywnd", "") != 0; }));
    Main();
    main().mnuEditHideTaskbar.userClick();
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_NE(ui_->boxes[0].text.find("panel"), std::string::npos) << ui_->boxes[0].text;
}

// The program itself, as a user starts it on KDE Plasma.
class WendrixOnKWinTest : public compositortest::WendrixOnCompositorTest {
protected:
    WendrixOnKWinTest() : WendrixOnCompositorTest(kKWin) {}
};

TEST_F(WendrixOnKWinTest, AutoHideHidesTheListedWindowsOnKWinAndEnds) {
    auto native = waylandClient({"Mail - Inbox", "Editor"});
    auto x = xwaylandClient({"Terminal"});
    ASSERT_TRUE(eventually([&] { return windowTitled("Editor") && windowTitled("Terminal"); }));
    writeIni("[AutoHide]\r\nProgram1=editor\r\nProgram2=TERMINAL\r\n");
    Process run({(dir_ / "wendrix").string(), "--verbose", "/autohide"}, {"WENDRIX_BACKEND="});
    int status = -1;
    ASSERT_TRUE(run.waitExit(30s, &status)) << "wendrix /autohide did not end";
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(windowTitled("Editor")->hidden());
    EXPECT_TRUE(windowTitled("Terminal")->hidden());
    EXPECT_FALSE(windowTitled("Mail - Inbox")->hidden());
    // A new instance finds both in its hidden view and brings them back.
    KWinDesktop again;
    for (const Walked& w : walk(again)) {
        if (!w.visible && (w.title == "Editor" || w.title == "Terminal")) {
            EXPECT_EQ(again.ShowWindow(w.hwnd, SW_SHOW), 0);
        }
    }
    EXPECT_FALSE(windowTitled("Editor")->hidden());
    EXPECT_FALSE(windowTitled("Terminal")->hidden());
}

TEST_F(WendrixOnKWinTest, TheMainWindowIsListedOnceAndAlwaysOnTopKeepsItAbove) {
    auto others = waylandClient({"Mail - Inbox", "Editor"});
    auto x = xwaylandClient({"Terminal"});
    ASSERT_TRUE(eventually([&] { return windowTitled("Editor") && windowTitled("Terminal"); }));
    writeIni("[Options]\r\nAlwaysOnTop=1\r\n");
    Process run({(dir_ / "wendrix").string()}, {"WENDRIX_BACKEND=kwin", "QT_QPA_PLATFORM=wayland"});
    std::vector<kwin::Window> mine;
    ASSERT_TRUE(eventually([&] {
        mine = windowsTitled("Ketravo Wendrix");
        return mine.size() == 1 && mine[0].keepAbove;
    }, 20s)) << mine.size() << " windows titled Ketravo Wendrix";
    EXPECT_EQ(mine[0].pid, static_cast<DWORD>(run.pid()));
    if (const char* shot = std::getenv("WENDRIX_KWIN_SCREENSHOT")) {
        // For the README: the program over a few windows.
        std::this_thread::sleep_for(2s);
        Process grab({"python3", binary("kwin-screenshot.py"), shot});
        EXPECT_TRUE(grab.waitExit(20s));
    }
}

// Kill -9 of the program with two windows hidden (a native and an XWayland one, the second
// minimized by its user before), then a new start: both are in its hidden view, and unhiding
// brings each back to its place as it was.
TEST_F(WendrixOnKWinTest, AKilledProgramsHiddenWindowsAreFoundAndUnhiddenInPlace) {
    auto native = waylandClient({"Recovered Native"});
    auto x = xwaylandClient({"Recovered X"});
    ASSERT_TRUE(eventually([&] { return windowTitled("Recovered Native") && windowTitled("Recovered X"); }));
    {
        KWinDesktop user;
        user.ShowWindow(user.FindWindowA(nullptr, "Recovered X"), SW_SHOWMINIMIZED);
    }
    ASSERT_TRUE(eventually([&] { auto w = windowTitled("Recovered X"); return w && w->minimized; }));
    const auto nativeBefore = windowTitled("Recovered Native");
    const auto xBefore = windowTitled("Recovered X");

    // The program's code hides both from its main window (tests/kwin/helpers/kwin_hider.cpp).
    Process program({binary("wendrix_kwin_hider"), "Recovered Native", "Recovered X"});
    ASSERT_EQ(program.readLine(20s), "hidden");
    program.kill(SIGKILL);
    ASSERT_TRUE(program.waitExit(5s));
    ASSERT_TRUE(windowTitled("Recovered Native")->hidden());
    ASSERT_TRUE(windowTitled("Recovered X")->hidden());

    const std::string wendrix = (dir_ / "wendrix").string();
    Process list({wendrix, "--list", "--hidden"});
    const std::string hidden = list.readAll(20s);
    EXPECT_NE(hidden.find("Recovered Native\n"), std::string::npos) << hidden;
    EXPECT_NE(hidden.find("Recovered X\n"), std::string::npos) << hidden;
    Process unhide({wendrix, "--unhide", "Recovered Native", "Recovered X"});
    int status = -1;
    ASSERT_TRUE(unhide.waitExit(20s, &status));
    EXPECT_EQ(status, 0);

    const auto nativeAfter = windowTitled("Recovered Native");
    const auto xAfter = windowTitled("Recovered X");
    ASSERT_TRUE(nativeAfter && xAfter);
    EXPECT_FALSE(nativeAfter->hidden());
    EXPECT_FALSE(nativeAfter->minimized);
    EXPECT_FALSE(xAfter->hidden());
    EXPECT_TRUE(xAfter->minimized);  // as its user left it, back in the taskbar
    EXPECT_FALSE(xAfter->skipTaskbar);
    EXPECT_EQ(nativeAfter->x, nativeBefore->x);
    EXPECT_EQ(nativeAfter->y, nativeBefore->y);
    EXPECT_EQ(xAfter->x, xBefore->x);
    EXPECT_EQ(xAfter->y, xBefore->y);
    Process visible({wendrix, "--list"});
    const std::string shown = visible.readAll(20s);
    EXPECT_EQ(shown.find("Recovered Native"), shown.rfind("Recovered Native")) << shown;  // listed once
}

// Hostile titles through the program's command line: each is hidden and listed exactly, and
// nothing that a title says is done.
TEST_F(WendrixOnKWinTest, TheCommandLineHidesHostileTitlesExactly) {
    const std::vector<std::string> titles = {
        "\"]; exec touch /tmp/wendrix-kwin-cli-ran", "'); workspace.clientList().forEach(function (c) { c.minimized = true; }); ('",
        "$(touch /tmp/wendrix-kwin-cli-ran) `id` ; | &"};
    auto native = waylandClient(titles);
    auto canary = xwaylandClient({"Canary"});
    ASSERT_TRUE(eventually([&] { return windowTitled(titles.back()) && windowTitled("Canary"); }));
    const std::string wendrix = (dir_ / "wendrix").string();
    std::vector<std::string> argv{wendrix, "--hide", "--"};
    argv.insert(argv.end(), titles.begin(), titles.end());
    Process hide(argv);
    int status = -1;
    ASSERT_TRUE(hide.waitExit(20s, &status));
    EXPECT_EQ(status, 0);
    Process list({wendrix, "--list", "--hidden"});
    const std::string hidden = list.readAll(20s);
    for (const std::string& t : titles) {
        EXPECT_NE(hidden.find(t + "\n"), std::string::npos) << t << " in:\n" << hidden;
        EXPECT_TRUE(windowTitled(t)->hidden()) << t;
    }
    EXPECT_FALSE(windowTitled("Canary")->minimized);
    EXPECT_FALSE(fs::exists("/tmp/wendrix-kwin-cli-ran"));
}

// --hide-active hides the window the desktop reports active, raised (and so activated) first.
TEST_F(WendrixOnKWinTest, HideActiveHidesTheActiveWindow) {
    auto native = waylandClient({"Active Native"});
    ASSERT_TRUE(eventually([&] { return windowTitled("Active Native").has_value(); }));
    {
        KWinDesktop user;
        user.BringWindowToTop(user.FindWindowA(nullptr, "Active Native"));
    }
    ASSERT_TRUE(eventually([&] {
        auto w = windowTitled("Active Native");
        return w && w->active;
    }));
    Process run({(dir_ / "wendrix").string(), "--hide-active"});
    int status = -1;
    ASSERT_TRUE(run.waitExit(20s, &status));
    EXPECT_EQ(status, 0) << run.output();
    EXPECT_TRUE(eventually([&] { return windowTitled("Active Native")->hidden(); })) << run.output();
}

}  // namespace
}  // namespace wendrix::kwintest
