// --hide-active and --unhide-last, the program itself on the test desktop: the window in use
// after xdotool focused it, and the last hidden window first, across runs of the program.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include <fstream>

#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_hotkeys.h"
#include "x11_test_support.h"

namespace wendrix::x11test {
namespace {

#ifdef WENDRIX_PROGRAM
namespace fs = std::filesystem;

class QuickCommandsX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testDisplay()) GTEST_SKIP() << "runs on the test desktop (tests/desktop/x11-session.sh)";
        char folder[] = "/tmp/wendrix-quick-x11.XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        dir_ = folder;
        fs::copy_file(WENDRIX_PROGRAM, dir_ / "wendrix");
        observer_ = std::make_unique<Observer>();
        desk_ = std::make_unique<X11Desktop>(testDisplay());
    }
    void TearDown() override {
        terminals_.clear();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // An xterm with this title, managed and shown.
    HWND terminal(const std::string& title) {
        terminals_.push_back(std::make_unique<Process>(std::vector<std::string>{"xterm", "-T", title}));
        HWND w = 0;
        EXPECT_TRUE(eventually([&] { return (w = desk_->FindWindowA(nullptr, title.c_str())) != 0 && observer_->managed(w); }, 10s));
        return w;
    }
    void focus(HWND w) {
        testsupport::shellOutput("DISPLAY=" + std::string(testDisplay()) + " xdotool windowactivate --sync " +
                                 std::to_string(w));
        ASSERT_TRUE(eventually([&] { return observer_->activeWindow() == w; }));
    }
    // The program with these options; its exit status, and what it said in *said.
    int wendrix(const std::string& options, std::string* said = nullptr) {
        int status = -1;
        const std::string text = testsupport::shellOutput("DISPLAY=" + std::string(testDisplay()) + " " +
                                                          (dir_ / "wendrix").string() + " " + options + " 2>&1", &status);
        if (said) *said = text;
        return status;
    }

    fs::path dir_;
    std::unique_ptr<Observer> observer_;
    std::unique_ptr<X11Desktop> desk_;
    std::vector<std::unique_ptr<Process>> terminals_;
};

TEST_F(QuickCommandsX11Test, HideActiveHidesTheFocusedXtermAndUnhideLastGoesBackInOrder) {
    const HWND first = terminal("Quick First");
    const HWND second = terminal("Quick Second");
    focus(first);
    std::string said;
    ASSERT_EQ(wendrix("--hide-active", &said), 0) << said;
    EXPECT_TRUE(eventually([&] { return !observer_->managed(first); }));
    EXPECT_TRUE(terminals_[0]->running());
    EXPECT_TRUE(observer_->managed(second));
    focus(second);
    ASSERT_EQ(wendrix("--hide-active", &said), 0) << said;
    EXPECT_TRUE(eventually([&] { return !observer_->managed(second); }));

    EXPECT_GT(desk_->HiddenMark(second), desk_->HiddenMark(first));
    ASSERT_EQ(wendrix("--unhide-last", &said), 0) << said;
    EXPECT_TRUE(eventually([&] { return observer_->managed(second); }));
    EXPECT_FALSE(observer_->managed(first));

    // A copy of the program that dies hard in between keeps nothing the next run needs.
    {
        Process program({(dir_ / "wendrix").string()});
        ASSERT_TRUE(eventually([&] { return desk_->FindWindowA(nullptr, "Ketravo Wendrix") != 0; }, 20s));
        program.kill(SIGKILL);
        program.waitExit(5s);
    }
    ASSERT_EQ(wendrix("--unhide-last", &said), 0) << said;
    EXPECT_TRUE(eventually([&] { return observer_->managed(first); }));
    EXPECT_EQ(wendrix("--unhide-last", &said), 1);
    EXPECT_NE(said.find("no window hidden by the program is left to unhide"), std::string::npos) << said;
}

// The program in the background with its keys: no window, a key pressed with xdotool acts on
// the window in use, and a second start shows the main window and ends.
TEST_F(QuickCommandsX11Test, GlobalKeysWorkInTheBackgroundAndASecondStartShowsTheWindow) {
    std::ofstream(dir_ / "wendrix.INI") << "[Shortcuts]\nHideActive=Ctrl+Alt+H\nUnhideAll=Ctrl+Alt+A\nShowHiddenList=Ctrl+Alt+L\n"
                                        "[AutoHide]\nProgram1=AutoHide Probe\n";
    const fs::path runtime = dir_ / "run";
    fs::create_directory(runtime);
    const std::vector<std::string> env{"DISPLAY=" + std::string(testDisplay()), "XDG_RUNTIME_DIR=" + runtime.string()};
    testsupport::ChildProcess background({(dir_ / "wendrix").string(), "--background"}, {env, true});
    const fs::path socket = runtime / "wendrix" / ("x11-" + std::string(testDisplay()) + ".socket");
    ASSERT_TRUE(eventually([&] { return fs::exists(socket); }, 20s)) << background.output();
    EXPECT_EQ(desk_->FindWindowA(nullptr, "Ketravo Wendrix"), 0u);  // no window shown

    const HWND term = terminal("Key Probe");
    focus(term);
    const std::string xdotool = "DISPLAY=" + std::string(testDisplay()) + " xdotool key --clearmodifiers ";
    testsupport::shellOutput(xdotool + "ctrl+alt+h");
    EXPECT_TRUE(eventually([&] { return !observer_->managed(term); })) << background.output();
    // The hidden list at the pointer: Enter restores the first, the last hidden.
    testsupport::shellOutput(xdotool + "ctrl+alt+l");
    testsupport::shellOutput("sleep 0.5; " + xdotool + "Return");
    EXPECT_TRUE(eventually([&] { return observer_->managed(term); })) << background.output();
    focus(term);
    testsupport::shellOutput(xdotool + "ctrl+alt+h");
    EXPECT_TRUE(eventually([&] { return !observer_->managed(term); })) << background.output();
    testsupport::shellOutput(xdotool + "ctrl+alt+l");  // Escape closes the list: nothing shown
    testsupport::shellOutput("sleep 0.5; " + xdotool + "Escape");
    testsupport::shellOutput("sleep 0.3");
    EXPECT_FALSE(observer_->managed(term));
    testsupport::shellOutput(xdotool + "ctrl+alt+a");
    EXPECT_TRUE(eventually([&] { return observer_->managed(term); })) << background.output();

    // The AutoHide pass at log-in runs while the copy in the background owns the keys.
    const HWND autoHidden = terminal("AutoHide Probe");
    int status = -1;
    testsupport::ChildProcess pass({(dir_ / "wendrix").string(), "/autohide"}, {env, true});
    ASSERT_TRUE(pass.waitExit(10s, &status));
    EXPECT_EQ(status, 0) << pass.output();
    EXPECT_TRUE(eventually([&] { return !observer_->managed(autoHidden); })) << pass.output();
    EXPECT_EQ(desk_->FindWindowA(nullptr, "Ketravo Wendrix"), 0u);

    testsupport::ChildProcess second({(dir_ / "wendrix").string()}, {env, true});
    ASSERT_TRUE(second.waitExit(10s, &status));
    EXPECT_EQ(status, 0) << second.output();
    HWND main = 0;
    EXPECT_TRUE(eventually([&] { return (main = desk_->FindWindowA(nullptr, "Ketravo Wendrix")) != 0 && observer_->managed(main); }, 10s));
    EXPECT_TRUE(background.running());
}

// The tray icon in a panel's system tray (tint2): its menu lists the hidden windows, and the
// one chosen with the keyboard comes back.
TEST_F(QuickCommandsX11Test, TheTrayMenuListsTheHiddenWindowsAndRestoresTheOneChosen) {
    Process panel({"/bin/sh", "-c", "exec tint2 -c '" + std::string(WENDRIX_SOURCE_DIR) + "/tests/desktop/tint2-tray.rc' >/dev/null 2>&1"});
    xcb_connection_t* c = observer_->xcb();
    const xcb_atom_t selection = observer_->atom("_NET_SYSTEM_TRAY_S0");
    ASSERT_TRUE(eventually([&] {
        auto* r = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
        const bool owned = r && r->owner != XCB_NONE;
        free(r);
        return owned;
    }, 10s));
    const HWND hidden = terminal("Tray Probe");
    std::string said;
    ASSERT_EQ(wendrix("--hide 'Tray Probe'", &said), 0) << said;
    ASSERT_TRUE(eventually([&] { return !observer_->managed(hidden); }));

    std::ofstream(dir_ / "wendrix.INI") << "[Options]\nShowTrayIcon=1\n";
    const fs::path runtime = dir_ / "run";
    fs::create_directory(runtime);
    const std::vector<std::string> env{"DISPLAY=" + std::string(testDisplay()), "XDG_RUNTIME_DIR=" + runtime.string()};
    testsupport::ChildProcess background({(dir_ / "wendrix").string(), "--background"}, {env, true});
    const std::string display = "DISPLAY=" + std::string(testDisplay()) + " ";
    // The icon: a visible window of the program, docked in the panel.
    std::string icon;
    ASSERT_TRUE(eventually([&] {
        icon = testsupport::shellOutput(display + "xdotool search --onlyvisible --pid " + std::to_string(background.pid()) +
                                        " 2>/dev/null | head -1");
        return !icon.empty();
    }, 20s)) << background.output();
    icon.erase(icon.find_last_not_of("\n") + 1);
    testsupport::shellOutput(display + "xdotool mousemove --window " + icon + " 8 8 click 1");
    // The menu opens at the pointer; its first item is the hidden window.
    testsupport::shellOutput("sleep 0.5; " + display + "xdotool key Down Return");
    EXPECT_TRUE(eventually([&] { return observer_->managed(hidden); }, 10s)) << background.output();
}

TEST_F(QuickCommandsX11Test, AKeyAnotherClientHoldsIsRefusedAndNamed) {
    X11Hotkeys first(testDisplay()), second(testDisplay());
    const KeyChord chord{kModControl | kModAlt, 'T'};
    EXPECT_EQ(first.grab(1, chord), "");
    EXPECT_EQ(second.grab(1, chord), "another program has taken the key");
    first.releaseAll();
    EXPECT_EQ(second.grab(1, chord), "");
}

TEST_F(QuickCommandsX11Test, HideActiveLeavesTheProgramsOwnWindowAlone) {
    Process program({(dir_ / "wendrix").string()});
    HWND main = 0;
    ASSERT_TRUE(eventually([&] { return (main = desk_->FindWindowA(nullptr, "Ketravo Wendrix")) != 0 && observer_->managed(main); }, 20s));
    focus(main);
    std::string said;
    EXPECT_EQ(wendrix("--hide-active", &said), 1);
    EXPECT_NE(said.find("is this program's own and was left as it is"), std::string::npos) << said;
    EXPECT_TRUE(observer_->managed(main));
}
#endif

}  // namespace
}  // namespace wendrix::x11test
