// The program on the headless labwc desktop, as a user runs it there: the backend it chooses
// (and no XWayland notice), its command line (--list, --hide, --unhide, --raise) and the
// AutoHide pass on a native Wayland window (foot, our Qt client) and an XWayland one, the marks
// of its hides, its main window, and the windows a killed program had hidden.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "app/linux/backend_choice.h"
#include "platform/winsys/win_constants.h"
#include "platform/wlr/wlr_toplevels.h"
#include "support/compositor_program_fixture.h"
#include "wlr_test_support.h"

namespace wendrix::wlrtest {
namespace {

class WendrixOnLabwcTest : public compositortest::WendrixOnCompositorTest {
protected:
    WendrixOnLabwcTest() : WendrixOnCompositorTest(kLabwc) {}
    std::unique_ptr<Process> waylandClient(const std::vector<std::string>& titles) {
        return compositortest::waylandClientAt(binary("wendrix_wayland_client"), titles);
    }
    std::unique_ptr<Process> xwaylandClient(const std::vector<std::string>& titles) {
        return compositortest::xwaylandClientAt(binary("wendrix_x11_client"), titles);
    }
    // The program's standard error joined to its output (Process reads standard output only).
    std::string joined(const std::vector<std::string>& args) {
        std::string line = "exec \"$0\"";
        for (size_t i = 0; i < args.size(); ++i) line += " \"$" + std::to_string(i + 1) + "\"";
        std::vector<std::string> argv{"sh", "-c", line + " 2>&1", (dir_ / "wendrix").string()};
        argv.insert(argv.end(), args.begin(), args.end());
        Process p(argv);
        return p.readAll(20s);
    }
};

TEST_F(WendrixOnLabwcTest, TheWlrBackendIsChosenFromTheGlobalsWithoutTheXWaylandNotice) {
    auto native = waylandClient({"Native Choice"});
    ASSERT_TRUE(listed({"Native Choice"}));
    const std::string out = joined({"--verbose", "--list"});
    EXPECT_NE(out.find("wendrix: desktop backend wlr: "), std::string::npos) << out;
    EXPECT_NE(out.find("zwlr_foreign_toplevel_manager_v1"), std::string::npos) << out;
    EXPECT_EQ(out.find(kXWaylandOnlyNotice), std::string::npos) << out;
    EXPECT_NE(out.find("Native Choice\n"), std::string::npos) << "a native window is reached: " << out;
}

TEST_F(WendrixOnLabwcTest, TheCommandLineListsHidesRaisesAndUnhides) {
    auto native = waylandClient({"Native Task"});
    auto x = xwaylandClient({"X Task"});
    ASSERT_TRUE(listed({"Native Task", "X Task"}));
    int status = -1;
    const std::string visible = run({"--list"}, &status);
    EXPECT_EQ(status, 0);
    for (const std::string t : {"Native Task\n", "X Task\n"}) {
        EXPECT_NE(visible.find(t), std::string::npos) << visible;
        EXPECT_EQ(visible.find(t), visible.rfind(t)) << "listed once: " << visible;
    }

    {
        // Task Properties: XWayland's windows name their process through X11; native ones none.
        WlrDesktop probe;
        DWORD pid = 1;
        EXPECT_EQ(probe.GetWindowThreadProcessId(probe.FindWindowA(nullptr, "X Task"), &pid), static_cast<DWORD>(x->pid()));
        EXPECT_EQ(probe.GetWindowThreadProcessId(probe.FindWindowA(nullptr, "Native Task"), &pid), 0u);
        EXPECT_EQ(pid, 0u);
    }
    run({"--hide", "native task", "X Task"}, &status);
    EXPECT_EQ(status, 0);
    for (const std::string t : {"Native Task", "X Task"}) {
        EXPECT_TRUE(windowTitled(t)->minimized) << t;
        EXPECT_TRUE(windowTitled(t)->hidden) << t;
    }
    // Each run is a process of its own: the next one finds what the hiding one kept.
    const std::string hidden = run({"--list", "--hidden"}, &status);
    EXPECT_NE(hidden.find("Native Task\n"), std::string::npos) << hidden;
    EXPECT_NE(hidden.find("X Task\n"), std::string::npos) << hidden;
    EXPECT_EQ(run({"--list"}, &status).find("X Task"), std::string::npos);
    {
        WlrDesktop probe;
        const std::uint64_t first = probe.HiddenMark(probe.FindWindowA(nullptr, "Native Task"));
        const std::uint64_t second = probe.HiddenMark(probe.FindWindowA(nullptr, "X Task"));
        EXPECT_NE(first, 0u);
        EXPECT_GT(second, first) << "the later hide has the larger mark";
        EXPECT_EQ(probe.IsWindowVisible(probe.FindWindowA(nullptr, "X Task")), 0);
    }

    run({"--unhide", "Native Task", "X Task"}, &status);
    EXPECT_EQ(status, 0);
    for (const std::string t : {"Native Task", "X Task"}) {
        EXPECT_TRUE(eventually([&] { return !windowTitled(t)->minimized; })) << t;
        EXPECT_FALSE(windowTitled(t)->hidden) << t;
        WlrDesktop probe;
        EXPECT_EQ(probe.HiddenMark(probe.FindWindowA(nullptr, t.c_str())), 0u) << t;
    }

    for (const std::string t : {"Native Task", "X Task"}) {
        run({"--raise", t}, &status);
        EXPECT_EQ(status, 0) << t;
        EXPECT_TRUE(eventually([&] { return windowTitled(t)->activated; })) << t;
    }
}

TEST_F(WendrixOnLabwcTest, AutoHideHidesAFootAndAnXWaylandWindowAndEnds) {
    Process foot({"foot", "--title", "Foot Shell", "sh", "-c", "sleep 120"});
    auto x = xwaylandClient({"Terminal", "Stays Put"});
    ASSERT_TRUE(listed({"Foot Shell", "Terminal", "Stays Put"}));
    writeIni("[AutoHide]\r\nProgram1=foot shell\r\nProgram2=TERMINAL\r\n");
    Process autohide({(dir_ / "wendrix").string(), "/autohide"});
    int status = -1;
    ASSERT_TRUE(autohide.waitExit(30s, &status)) << "wendrix /autohide did not end";
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(windowTitled("Foot Shell")->hidden);
    EXPECT_TRUE(windowTitled("Terminal")->hidden);
    EXPECT_FALSE(windowTitled("Stays Put")->minimized);
    run({"--unhide", "Foot Shell", "Terminal"}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(eventually([&] { return !windowTitled("Foot Shell")->minimized && !windowTitled("Terminal")->minimized; }));
}

// Kill -9 of the program with two windows hidden (a native and an XWayland one, the second
// minimized by its user before): the program's own code hides both from its main window
// (tests/wlr/helpers/wlr_hider.cpp) and is killed outright; then the real program, started
// again, finds both in its hidden view and unhides each as it was.
TEST_F(WendrixOnLabwcTest, AKilledProgramsHiddenWindowsAreFoundAndUnhiddenAsTheyWere) {
    auto native = waylandClient({"Recovered Native"});
    auto x = xwaylandClient({"Recovered X"});
    ASSERT_TRUE(listed({"Recovered Native", "Recovered X"}));
    {
        WlrDesktop user;
        user.ShowWindow(user.FindWindowA(nullptr, "Recovered X"), SW_SHOWMINIMIZED);
    }
    ASSERT_TRUE(eventually([&] { return windowTitled("Recovered X")->minimized; }));
    EXPECT_FALSE(windowTitled("Recovered X")->hidden) << "minimized by its user: still a visible task";

    Process program({binary("wendrix_wlr_hider"), "Recovered Native", "Recovered X"});
    ASSERT_EQ(program.readLine(20s), "hidden");
    program.kill(SIGKILL);
    ASSERT_TRUE(program.waitExit(5s));
    ASSERT_TRUE(windowTitled("Recovered Native")->hidden);
    ASSERT_TRUE(windowTitled("Recovered X")->hidden);

    int status = -1;
    const std::string hidden = run({"--list", "--hidden"}, &status);
    EXPECT_NE(hidden.find("Recovered Native\n"), std::string::npos) << hidden;
    EXPECT_NE(hidden.find("Recovered X\n"), std::string::npos) << hidden;
    run({"--unhide", "Recovered Native", "Recovered X"}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(eventually([&] { return !windowTitled("Recovered Native")->minimized; }));
    EXPECT_FALSE(windowTitled("Recovered Native")->hidden);
    EXPECT_FALSE(windowTitled("Recovered X")->hidden);
    EXPECT_TRUE(windowTitled("Recovered X")->minimized) << "as its user left it";
    const std::string shown = run({"--list"}, &status);
    EXPECT_NE(shown.find("Recovered X\n"), std::string::npos) << "a window its user minimized is a visible task";
}

// The user shows a hidden window again from the taskbar, outside the program: it is a visible
// task from then on, and stays one when its user minimizes it later.
TEST_F(WendrixOnLabwcTest, AHiddenWindowItsUserShowsAgainIsAVisibleTaskForGood) {
    auto x = xwaylandClient({"Brought Back", "Hidden Too"});
    ASSERT_TRUE(listed({"Brought Back", "Hidden Too"}));
    int status = -1;
    run({"--hide", "Brought Back"}, &status);
    ASSERT_TRUE(windowTitled("Brought Back")->hidden);
    wlr::Connection user;  // as a taskbar would
    const auto serialOf = [&](const std::string& title) {
        user.sync();
        for (const wlr::Toplevel& t : user.toplevels()) {
            if (t.title == title) return t.serial;
        }
        return std::uint64_t{0};
    };
    ASSERT_TRUE(user.setMinimized(serialOf("Brought Back"), false));
    ASSERT_TRUE(eventually([&] { return !windowTitled("Brought Back")->minimized; }));
    EXPECT_FALSE(windowTitled("Brought Back")->hidden);
    run({"--hide", "Hidden Too"}, &status);  // another hide, in a later run
    ASSERT_TRUE(user.setMinimized(serialOf("Brought Back"), true));
    ASSERT_TRUE(eventually([&] { return windowTitled("Brought Back")->minimized; }));
    EXPECT_FALSE(windowTitled("Brought Back")->hidden) << "minimized by its user: a visible task";
    const std::string hidden = run({"--list", "--hidden"}, &status);
    EXPECT_EQ(hidden.find("Brought Back"), std::string::npos) << hidden;
    EXPECT_NE(hidden.find("Hidden Too\n"), std::string::npos) << hidden;
}

TEST_F(WendrixOnLabwcTest, TheMainWindowIsListedOnceAndAlwaysOnTopSaysItHasNoEffect) {
    auto other = waylandClient({"Mail - Inbox"});
    ASSERT_TRUE(listed({"Mail - Inbox"}));
    writeIni("[Options]\r\nAlwaysOnTop=1\r\n");
    Process program({"sh", "-c", "exec \"$0\" 2>&1", (dir_ / "wendrix").string()}, {"QT_QPA_PLATFORM=wayland"});
    ASSERT_TRUE(eventually([&] { return compositortest::windowsTitledOn<WlrDesktop>("Ketravo Wendrix").size() == 1; }, 20s));
    std::string said;
    EXPECT_TRUE(eventually([&] {
        said += program.readLine(100ms);
        return said.find("cannot keep a window on top") != std::string::npos;
    }, 10s)) << said;
    int status = -1;
    const std::string listed = run({"--list"}, &status);
    EXPECT_EQ(listed.find("Ketravo Wendrix"), listed.rfind("Ketravo Wendrix")) << listed;
}

}  // namespace
}  // namespace wendrix::wlrtest
