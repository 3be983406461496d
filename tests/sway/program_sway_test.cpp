// The program itself (its Qt widgets as a native Wayland client) on the headless sway
// desktop: the AutoHide pass, Always on Top of its own window, Copy Task List, and what it
// says when it cannot reach the windows.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "app/linux/backend_choice.h"
#include "sway_test_support.h"

namespace wendrix::swaytest {
namespace {

namespace fs = std::filesystem;

class ProgramSwayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!onTestDesktop()) GTEST_SKIP() << "runs on the headless sway desktop (tests/desktop/sway-session.sh)";
        char folder[] = "/tmp/wendrix-sway-run.XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        dir_ = folder;
        fs::copy_file(testBin("wendrix"), dir_ / "wendrix");
        observer_ = std::make_unique<Observer>();
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    void settings(const std::string& text) { std::ofstream(dir_ / "wendrix.INI", std::ios::binary) << text; }
    std::vector<std::string> program(const std::vector<std::string>& args) {
        std::vector<std::string> argv{(dir_ / "wendrix").string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }
    // Runs a shell command line and gives back what it printed.
    static std::string shell(const std::string& line) { return testsupport::shellOutput(line); }

    fs::path dir_;
    std::unique_ptr<Observer> observer_;
};

TEST_F(ProgramSwayTest, AutoHideHidesNativeAndXWaylandWindowsAndEnds) {
    // Before the sway backend, the program saw only the XWayland windows here: the native
    // one's title "could not be found", and the pass waited on that box for ever.
    Foot native("Native AutoHide");
    XClient x11({"XWayland AutoHide", "Stays Put"});
    settings("[AutoHide]\r\nProgram1=native autohide\r\nProgram2=XWAYLAND AUTOHIDE\r\n");
    Process run(program({"/autohide"}));
    int status = -1;
    ASSERT_TRUE(run.waitExit(20s, &status)) << "the pass did not end: " << run.output();
    EXPECT_EQ(status, 0) << run.output();
    EXPECT_EQ(observer_->byTitle("Native AutoHide")->workspace, "__i3_scratch");
    EXPECT_EQ(observer_->byTitle("XWayland AutoHide")->workspace, "__i3_scratch");
    EXPECT_EQ(observer_->byTitle("Stays Put")->workspace, "1");
    EXPECT_EQ(observer_->count("Ketravo Wendrix"), 0) << "no window of its own";
}

TEST_F(ProgramSwayTest, TheCommandLineListsHidesAndUnhidesAcrossRuns) {
    Foot native("Native Line");
    XClient x11({"XWayland Line"});
    ASSERT_TRUE(observer_->command("[con_id=" + std::to_string(observer_->byTitle("Native Line")->id) +
                                   "] move container to workspace 6"));
    const auto runs = [&](const std::vector<std::string>& args) {
        Process run(program(args));
        int status = -1;
        EXPECT_TRUE(run.waitExit(20s, &status)) << run.output();
        EXPECT_EQ(status, 0) << run.output();
        return run.output();
    };
    const std::string listed = runs({"--list"});
    for (const char* t : {"Native Line\n", "XWayland Line\n"}) {
        EXPECT_NE(listed.find(t), std::string::npos) << listed;
        EXPECT_EQ(listed.find(t), listed.rfind(t)) << "listed twice: " << listed;
    }
    runs({"--hide", "native line", "XWayland Line"});
    EXPECT_EQ(observer_->byTitle("Native Line")->workspace, "__i3_scratch");
    EXPECT_EQ(observer_->byTitle("XWayland Line")->workspace, "__i3_scratch");
    // Each run is a process of its own: what the hiding one knew went with it.
    EXPECT_EQ(runs({"--list", "--hidden"}), "Native Line\nXWayland Line\n");
    runs({"--unhide", "Native Line", "XWayland Line"});
    EXPECT_EQ(observer_->byTitle("Native Line")->workspace, "6");
    EXPECT_EQ(observer_->byTitle("XWayland Line")->workspace, "1");
}

TEST_F(ProgramSwayTest, HideActiveHidesTheFocusedWindowAndNeverTheWorkspace) {
    Foot native("Native Focus");
    XClient x11({"XWayland Focus"});
    const auto focus = [&](const std::string& title) {
        ASSERT_TRUE(observer_->command("[con_id=" + std::to_string(observer_->byTitle(title)->id) + "] focus"));
        ASSERT_TRUE(eventually([&] { return observer_->byTitle(title)->focused; }, 5s));
    };
    const auto runs = [&](const std::vector<std::string>& args) {
        Process run(program(args));
        int status = -1;
        EXPECT_TRUE(run.waitExit(20s, &status)) << run.output();
        return status;
    };
    focus("Native Focus");
    EXPECT_EQ(runs({"--hide-active"}), 0);
    EXPECT_EQ(observer_->byTitle("Native Focus")->workspace, "__i3_scratch");
    focus("XWayland Focus");
    EXPECT_EQ(runs({"--hide-active"}), 0);
    EXPECT_EQ(observer_->byTitle("XWayland Focus")->workspace, "__i3_scratch");
    // The focus is on the empty workspace now: nothing to hide.
    EXPECT_EQ(runs({"--hide-active"}), 1);
}

TEST_F(ProgramSwayTest, ItsOwnWindowIsListedOnceAndAlwaysOnTopMakesItFloatingAndSticky) {
    settings("[Options]\r\nAlwaysOnTop=1\r\n");
    Process run(program({"--verbose"}));
    ASSERT_TRUE(eventually([&] { return observer_->count("Ketravo Wendrix") == 1; }, 20s)) << run.output();
    EXPECT_TRUE(eventually([&] {
        auto own = observer_->byTitle("Ketravo Wendrix");
        return own && own->floating && own->sticky;
    }, 10s)) << run.output();
    EXPECT_EQ(observer_->byTitle("Ketravo Wendrix")->pid, static_cast<std::uint32_t>(run.pid()));
    EXPECT_NE(run.output().find("wendrix: desktop backend sway: "), std::string::npos) << run.output();
}

TEST_F(ProgramSwayTest, CtrlCPutsTheNumberedListOnTheClipboard) {
    Foot probe("Clipboard Probe");
    Process run(program({}));
    ASSERT_TRUE(eventually([&] {
        auto own = observer_->byTitle("Ketravo Wendrix");
        return own && own->focused;
    }, 20s)) << run.output();
    // Until Qt has taken note that its window is active, the key reaches the list box alone.
    // wtype's keyboard is new to the seat each time, and Qt (6.8) takes the seat's focus anew
    // with it: the pause lets that arrive before the keys.
    const std::string heading = "Ketravo Wendrix - Visible Task List";
    std::string text;
    ASSERT_TRUE(eventually([&] {
        shell("wtype -s 300 -M ctrl c -m ctrl 2>&1");
        text = shell("wl-paste -n 2>/dev/null");
        return text.find(heading) != std::string::npos;
    }, 15s)) << run.output() << text;
    EXPECT_EQ(text.rfind(heading + "\n" + std::string(heading.size(), '-') + "\n", 0), 0u) << text;
    EXPECT_NE(text.find(". Clipboard Probe\n"), std::string::npos) << text;
}

TEST_F(ProgramSwayTest, WithoutItsSocketSwayIsReachedThroughTheForeignToplevels) {
    // The same desktop, as a wlroots compositor without sway's socket looks: no SWAYSOCK. It
    // offers the foreign-toplevel protocols, so the program no longer says that no program can
    // reach the windows of others here (a build without the wlr backend still says it, once).
    settings("");
    Process run(program({"--verbose", "--list"}), {"-SWAYSOCK"});
    int status = -1;
    ASSERT_TRUE(run.waitExit(20s, &status)) << run.output();
    EXPECT_EQ(status, 0) << run.output();
    const std::string line = std::string("wendrix: ") + kXWaylandOnlyNotice + "\n";
    const std::string out = run.output();
    if (wlrBackendBuilt()) {
        EXPECT_NE(out.find("wendrix: desktop backend wlr: "), std::string::npos) << out;
        EXPECT_EQ(out.find(line), std::string::npos) << out;
        return;
    }
    ASSERT_NE(out.find(line), std::string::npos) << out;
    EXPECT_EQ(out.find(line), out.rfind(line)) << "one line";
}

TEST_F(ProgramSwayTest, ACompositorKilledUnderTheMainWindowEndsItInOneLineWithItsSettingsSaved) {
    // A headless sway of its own, to be killed, beside the test desktop's.
    const fs::path run = dir_ / "run";
    fs::create_directories(run);
    fs::permissions(run, fs::perms::owner_all);
    std::ofstream(dir_ / "sway.config") << "xwayland disable\noutput * resolution 1024x768 position 0 0\n";
    Process sway({"sway", "-c", (dir_ / "sway.config").string()},
                 {"XDG_RUNTIME_DIR=" + run.string(), "WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1",
                  "WLR_RENDERER=pixman", "-WAYLAND_DISPLAY", "-SWAYSOCK", "-DISPLAY"});
    std::string socket, wayland;
    ASSERT_TRUE(eventually([&] {
        for (const auto& entry : fs::directory_iterator(run)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("sway-ipc.", 0) == 0) socket = entry.path().string();
            if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos) wayland = name;
        }
        return !socket.empty() && !wayland.empty();
    }, 15s)) << sway.output();

    Process program(this->program({}), {"XDG_RUNTIME_DIR=" + run.string(), "WAYLAND_DISPLAY=" + wayland,
                                        "SWAYSOCK=" + socket, "-DISPLAY", "QT_QPA_PLATFORM=wayland"});
    ASSERT_TRUE(eventually([&] {
        return shell("swaymsg -s " + socket + " -t get_tree 2>/dev/null").find("\"Ketravo Wendrix\"") != std::string::npos;
    }, 20s)) << program.output();
    std::this_thread::sleep_for(1s);  // the window takes its tiled size
    sway.kill(SIGKILL);

    int status = -1;
    ASSERT_TRUE(program.waitExit(20s, &status)) << program.output();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(program.output(), "wendrix: lost the connection to the Wayland display \"" + wayland +
                                    "\" (the compositor ended or closed it); the program ends\n");
    std::ifstream saved(dir_ / "wendrix.INI");
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("WinMain="), std::string::npos) << text;
}

TEST_F(ProgramSwayTest, ASwaySocketThatCannotBeReachedIsReportedAndTheProgramEnds) {
    settings("[AutoHide]\r\nProgram1=Anything\r\n");
    Process run(program({"/autohide"}), {"SWAYSOCK=" + (dir_ / "no-such-socket").string()});
    int status = -1;
    ASSERT_TRUE(run.waitExit(10s, &status)) << run.output();
    EXPECT_EQ(status, 1);
    EXPECT_NE(run.output().find("cannot reach sway"), std::string::npos) << run.output();
}

TEST_F(ProgramSwayTest, ASwaySocketThatNeverAnswersIsReportedAndTheProgramEnds) {
    // A socket that takes connections and never says a word: a compositor that hangs.
    const fs::path path = dir_ / "silent.sock";
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    settings("[AutoHide]\r\nProgram1=Anything\r\n");
    Process run(program({"/autohide"}), {"SWAYSOCK=" + path.string()});
    int status = -1;
    EXPECT_TRUE(run.waitExit(kSwayTimeout + 10s, &status)) << run.output();
    EXPECT_EQ(status, 1);
    EXPECT_NE(run.output().find("cannot reach sway"), std::string::npos) << run.output();
    close(listener);
}

}  // namespace
}  // namespace wendrix::swaytest
