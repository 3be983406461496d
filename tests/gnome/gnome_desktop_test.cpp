// The GNOME backend on a headless GNOME Shell with the program's extension: native Wayland
// windows (our Qt client) and XWayland windows (our X client) listed once each, hide and
// unhide with the earlier state restored, Bring to Top, Always on Top, a window that is gone,
// hostile titles, and windows hidden by a program killed outright.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <thread>

#include "gnome_test_support.h"
#include "platform/winsys/win_constants.h"

namespace wendrix::gnometest {
namespace {

namespace fs = std::filesystem;

HWND handleTitled(WindowSystem& ws, const std::string& title) {
    HWND found = 0;
    for (const Walked& w : walk(ws)) {
        if (w.title == title && !found) found = w.hwnd;
    }
    return found;
}

TEST_F(GnomeTest, NativeAndXWaylandWindowsAreListedOnceEach) {
    auto native = waylandClient({"Native One"});
    auto x = xwaylandClient({"X One"});
    ASSERT_TRUE(settled({"Native One", "X One"}));
    const auto walked = walk(*desk);
    EXPECT_EQ(countTitled(walked, "Native One", true), 1);
    EXPECT_EQ(countTitled(walked, "X One", true), 1);
    const HWND h = handleTitled(*desk, "X One");
    DWORD pid = 0;
    desk->GetWindowThreadProcessId(h, &pid);
    EXPECT_EQ(pid, static_cast<DWORD>(x->pid()));
    EXPECT_EQ(desk->ProcessImagePath(pid), fs::canonical(binary("wendrix_x11_client")).string());
    EXPECT_EQ(desk->FindWindowA("Shell_Traywnd", ""), 0u) << "GNOME has no taskbar window";
}

TEST_F(GnomeTest, HideAndUnhideRestoreTheEarlierState) {
    auto native = waylandClient({"Hide Native"});
    auto x = xwaylandClient({"Hide X", "Hide X Minimized"});
    ASSERT_TRUE(settled({"Hide Native", "Hide X", "Hide X Minimized"}));
    // A window its user minimized is still a visible task, and comes back minimized.
    ASSERT_TRUE(desk->ShowWindow(handleTitled(*desk, "Hide X Minimized"), SW_SHOWMINIMIZED));
    ASSERT_TRUE(eventually([&] { return windowTitled("Hide X Minimized")->minimized; }));
    EXPECT_TRUE(desk->IsWindowVisible(handleTitled(*desk, "Hide X Minimized")));

    for (const std::string title : {"Hide Native", "Hide X", "Hide X Minimized"}) {
        const auto before = windowTitled(title);
        const HWND h = handleTitled(*desk, title);
        EXPECT_EQ(desk->ShowWindow(h, SW_HIDE), 1) << title;
        EXPECT_FALSE(desk->IsWindowVisible(h)) << title;
        EXPECT_TRUE(windowTitled(title)->hidden) << title;
        EXPECT_TRUE(windowTitled(title)->minimized) << title;
        EXPECT_EQ(desk->ShowWindow(h, SW_HIDE), 0) << title << ": already hidden";
        EXPECT_EQ(desk->ShowWindow(h, SW_SHOW), 0) << title << ": it was hidden";
        const auto after = windowTitled(title);
        EXPECT_FALSE(after->hidden) << title;
        EXPECT_EQ(after->minimized, before->minimized) << title;
        EXPECT_EQ(after->x, before->x) << title;
        EXPECT_EQ(after->y, before->y) << title;
        EXPECT_EQ(after->workspace, before->workspace) << title;
    }
}

TEST_F(GnomeTest, BringToTopActivatesAndAlwaysOnTopKeepsAbove) {
    auto native = waylandClient({"Raise Native"});
    auto x = xwaylandClient({"Raise X"});
    ASSERT_TRUE(settled({"Raise Native", "Raise X"}));
    for (const std::string title : {"Raise Native", "Raise X"}) {
        EXPECT_TRUE(desk->BringWindowToTop(handleTitled(*desk, title)));
        EXPECT_TRUE(eventually([&] { return windowTitled(title)->focused; })) << title;
    }
    const HWND h = handleTitled(*desk, "Raise Native");
    EXPECT_TRUE(desk->SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_TRUE(windowTitled("Raise Native")->above);
    EXPECT_TRUE(desk->SetWindowPos(h, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_FALSE(windowTitled("Raise Native")->above);
}

// Mutter places a new window when it first shows it, a moment after it took (and listed) it: an
// X11 window at the next frame, a native one once its first frame is drawn. A window moved in
// that moment stays where it was put, not where the Shell would have placed it.
TEST_F(GnomeTest, AWindowMovedTheMomentItIsListedStaysWhereItWasPut) {
    const std::vector<std::string> titles = {"Early Move X 1", "Early Move X 2", "Early Move X 3", "Early Move Native"};
    const auto wanted = [](size_t i) {
        const int n = static_cast<int>(i);
        return std::array<int, 4>{90 + 60 * n, 100 + 40 * n, 360, 260};
    };
    gnome::Shell shell;
    // Started without waiting for them to say they are ready: the windows are moved as soon as
    // the Shell lists them, with no pause between the lists.
    Process x({binary("wendrix_x11_client"), "--title", titles[0], "--title", titles[1], "--title", titles[2]});
    Process native({binary("wendrix_wayland_client"), "--title", titles[3]}, {"QT_QPA_PLATFORM=wayland"});
    std::vector<bool> moved(titles.size(), false);
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (std::find(moved.begin(), moved.end(), false) != moved.end() && std::chrono::steady_clock::now() < deadline) {
        for (const gnome::ShellWindow& w : shell.list()) {
            const auto it = std::find(titles.begin(), titles.end(), w.title);
            const size_t i = static_cast<size_t>(it - titles.begin());
            if (it == titles.end() || moved[i]) continue;
            const auto r = wanted(i);
            moved[i] = shell.move(w.id, r[0], r[1], r[2], r[3]);  // false: not found since the list
        }
    }
    ASSERT_EQ(std::find(moved.begin(), moved.end(), false), moved.end()) << "not every window was listed";
    ASSERT_TRUE(settled(titles));
    for (size_t i = 0; i < titles.size(); ++i) {
        const auto w = windowTitled(titles[i]);
        ASSERT_TRUE(w) << titles[i];
        if (titles[i] == "Early Move Native") {
            // A native window's size is its client's to choose (the Shell's size is a hint), and
            // Qt keeps its own now and then when the move meets its first frame.
            EXPECT_EQ((std::array<int, 2>{w->x, w->y}), (std::array<int, 2>{wanted(i)[0], wanted(i)[1]})) << titles[i];
        } else {
            EXPECT_EQ((std::array<int, 4>{w->x, w->y, w->width, w->height}), wanted(i)) << titles[i];
        }
    }
}

TEST_F(GnomeTest, AWindowThatIsGoneAnswersZero) {
    HWND h = 0;
    {
        auto x = xwaylandClient({"Gone Soon"});
        ASSERT_TRUE(eventually([&] { return (h = handleTitled(*desk, "Gone Soon")) != 0; }));
    }
    ASSERT_TRUE(eventually([&] { return !windowTitled("Gone Soon"); }));
    EXPECT_EQ(desk->IsWindow(h), 0);
    EXPECT_EQ(desk->ShowWindow(h, SW_HIDE), 0);
    EXPECT_EQ(desk->BringWindowToTop(h), 0);
    EXPECT_EQ(desk->GetWindowTextLengthA(h), 0);
}

// Titles are outside text: each is listed, found and hidden exactly, only that window changes,
// and nothing a title says is ever run.
TEST_F(GnomeTest, HostileTitlesAreListedAndHiddenExactly) {
    const std::vector<std::string> titles = {
        "\"]; exec touch /tmp/wendrix-gnome-ran",
        "'); global.display.list_all_windows().forEach(w => w.minimize()); ('",
        "`touch /tmp/wendrix-gnome-ran` $(id) ; | &",
        "${imports.gi.GLib.spawn_command_line_async('touch /tmp/wendrix-gnome-ran')}",
        "<node><interface name=\"x\"/></node> \\\" \\n",
    };
    // One client process for each native window: Qt 6.4's Wayland plugin on Mutter now and
    // then ends a client of several windows at once with a protocol error ("already has a
    // different role"), which is Qt's, not ours.
    std::vector<std::unique_ptr<Process>> natives;
    for (const std::string& t : titles) natives.push_back(waylandClient({t}));
    auto x = xwaylandClient({titles[0], titles[1]});
    auto canary = xwaylandClient({"Canary"});
    ASSERT_TRUE(eventually([&] { return windowsTitled(titles.back()).size() == 1 && windowTitled("Canary"); }));
    for (const std::string& t : titles) {
        const auto walked = walk(*desk);
        const int expected = t == titles[0] || t == titles[1] ? 2 : 1;
        EXPECT_EQ(countTitled(walked, t, true), expected) << t;
        const HWND h = desk->FindWindowA(nullptr, t.c_str());
        ASSERT_NE(h, 0u) << t;
        EXPECT_EQ(desk->ShowWindow(h, SW_HIDE), 1) << t;
        EXPECT_FALSE(desk->IsWindowVisible(h)) << t;
        EXPECT_EQ(countTitled(walk(*desk), t, false), 1) << t << ": exactly that window";
        EXPECT_FALSE(windowTitled("Canary")->minimized) << t;
        EXPECT_EQ(desk->ShowWindow(h, SW_SHOW), 0) << t;
    }
    EXPECT_FALSE(fs::exists("/tmp/wendrix-gnome-ran"));
    for (auto& n : natives) EXPECT_TRUE(n->running());
    EXPECT_TRUE(canary->running());
}

// Only the programs named in root's caller files may call the extension (the session names the
// test programs): any other process of the user, here gdbus, is refused with a reason, and what
// it asked for is not done.
TEST_F(GnomeTest, AProgramNotNamedByRootIsRefused) {
    auto x = xwaylandClient({"Not Yours"});
    ASSERT_TRUE(settled({"Not Yours"}));
    const auto w = windowTitled("Not Yours");
    const std::string gdbus = "gdbus call --session --dest org.ketravo.Wendrix.GnomeShell "
                              "--object-path /org/ketravo/Wendrix/GnomeShell --method org.ketravo.Wendrix.GnomeShell.";
    for (const std::string& call : {std::string("List"), "Close " + std::to_string(w->id), "Hide " + std::to_string(w->id)}) {
        int status = 0;
        const std::string out = testsupport::shellOutput(gdbus + call + " 2>&1", &status);
        EXPECT_NE(status, 0) << call;
        EXPECT_NE(out.find("AccessDenied"), std::string::npos) << call << ": " << out;
        EXPECT_NE(out.find("may not use the wendrix@ketravo extension"), std::string::npos) << call << ": " << out;
        EXPECT_EQ(out.find("Not Yours"), std::string::npos) << call << ": " << out;
    }
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(windowTitled("Not Yours")) << "closed by a stranger";
    EXPECT_FALSE(windowTitled("Not Yours")->minimized);
    EXPECT_TRUE(x->running());
}

// The extension keeps what it hid across being switched off and on (GNOME does that at the
// screen lock).
TEST_F(GnomeTest, TheHiddenStateOutlivesTheExtensionBeingSwitchedOffAndOn) {
    auto x = xwaylandClient({"Kept Across"});
    ASSERT_TRUE(settled({"Kept Across"}));
    ASSERT_EQ(desk->ShowWindow(handleTitled(*desk, "Kept Across"), SW_HIDE), 1);
    desk.reset();
    Process off({"gnome-extensions", "disable", "wendrix@ketravo"});
    ASSERT_TRUE(off.waitExit(10s));
    ASSERT_TRUE(eventually([] {
        try {
            GnomeDesktop probe;
            return false;
        } catch (const std::exception&) {
            return true;  // the extension's name is gone
        }
    }));
    Process on({"gnome-extensions", "enable", "wendrix@ketravo"});
    ASSERT_TRUE(on.waitExit(10s));
    ASSERT_TRUE(eventually([] { return windowTitled("Kept Across").has_value(); }));
    EXPECT_TRUE(windowTitled("Kept Across")->hidden);
    GnomeDesktop next;
    EXPECT_EQ(next.ShowWindow(handleTitled(next, "Kept Across"), SW_SHOW), 0);
    EXPECT_FALSE(windowTitled("Kept Across")->minimized);
}

// A window whose title is not valid UTF-8 (an X client may set any bytes) is listed with the
// others, and does not stop the list.
TEST_F(GnomeTest, ATitleOfInvalidUtf8DoesNotStopTheList) {
    auto bad = xwaylandClient({"Bad \xff\xfe title \xc3"});
    auto good = waylandClient({"Good Neighbour"});
    ASSERT_TRUE(settled({"Good Neighbour"}));
    std::vector<Walked> walked;
    ASSERT_TRUE(eventually([&] {
        walked = walk(*desk);
        return walked.size() >= 2;
    }));
    EXPECT_EQ(countTitled(walked, "Good Neighbour", true), 1);
    bool badListed = false;
    for (const Walked& w : walked) badListed = badListed || w.title.rfind("Bad ", 0) == 0;
    EXPECT_TRUE(badListed);
}

// The earlier state lives in the Shell: a program killed outright leaves its hidden windows
// hidden, and the next run finds them and restores them (one minimized by its user before).
TEST_F(GnomeTest, WindowsHiddenByAKilledProgramAreRestoredByTheNextRun) {
    auto native = waylandClient({"Kept Native"});
    auto x = xwaylandClient({"Kept X"});
    ASSERT_TRUE(settled({"Kept Native", "Kept X"}));
    desk->ShowWindow(handleTitled(*desk, "Kept X"), SW_SHOWMINIMIZED);
    const auto nativeBefore = windowTitled("Kept Native");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        GnomeDesktop mine;  // a connection of its own
        mine.ShowWindow(handleTitled(mine, "Kept Native"), SW_HIDE);
        mine.ShowWindow(handleTitled(mine, "Kept X"), SW_HIDE);
        kill(getpid(), SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    GnomeDesktop next;
    for (const std::string title : {"Kept Native", "Kept X"}) {
        ASSERT_EQ(countTitled(walk(next), title, false), 1) << title << " in the hidden view";
        EXPECT_EQ(next.ShowWindow(handleTitled(next, title), SW_SHOW), 0) << title;
    }
    EXPECT_FALSE(windowTitled("Kept Native")->minimized);
    EXPECT_EQ(windowTitled("Kept Native")->x, nativeBefore->x);
    EXPECT_TRUE(windowTitled("Kept X")->minimized) << "as its user left it";
    EXPECT_FALSE(windowTitled("Kept X")->hidden);
}

}  // namespace
}  // namespace wendrix::gnometest
