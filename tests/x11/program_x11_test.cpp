// The program itself, with its Qt widgets, on the test desktop: what a person does with the
// keyboard reaches the real windows and the real clipboard.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/x11/x11_desktop.h"
#include "x11_test_support.h"

namespace wendrix::x11test {
namespace {

#ifdef WENDRIX_PROGRAM
namespace fs = std::filesystem;

// Runs a command line on the test display and gives back what it printed, byte for byte.
std::string output(const std::string& commandLine) {
    return testsupport::shellOutput("DISPLAY=" + std::string(testDisplay()) + " " + commandLine);
}

class ProgramX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testDisplay()) GTEST_SKIP() << "runs on the test desktop (tests/desktop/x11-session.sh)";
        char folder[] = "/tmp/wendrix-program-x11.XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        dir_ = folder;
        fs::copy_file(WENDRIX_PROGRAM, dir_ / "wendrix");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

TEST_F(ProgramX11Test, CtrlCPutsTheNumberedListOnTheClipboard) {
    Client client({"--title", "Clipboard Probe"});
    Observer observer;
    ASSERT_TRUE(eventually([&] { return observer.managed(client.windows[0]); }));
    Process program({(dir_ / "wendrix").string()});
    X11Desktop desk(testDisplay());
    HWND main = 0;
    ASSERT_TRUE(eventually([&] { return (main = desk.FindWindowA(nullptr, "Ketravo Wendrix")) != 0 && observer.managed(main); }, 20s));

    output("xdotool windowactivate --sync " + std::to_string(main) + " key --clearmodifiers ctrl+c");
    std::string text;
    ASSERT_TRUE(eventually([&] {
        text = output("xclip -o -selection clipboard 2>/dev/null");
        return !text.empty();
    }, 10s));
    const std::string heading = "Ketravo Wendrix - Visible Task List";
    // Lines end in LF, as Linux text does; no CR anywhere.
    EXPECT_EQ(text.substr(0, heading.size() + 1), heading + "\n");
    EXPECT_EQ(text.substr(heading.size() + 1, heading.size() + 1), std::string(heading.size(), '-') + "\n");
    EXPECT_NE(text.find(". Clipboard Probe\n"), std::string::npos) << text;
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find('\r'), std::string::npos) << text;
}

// The number after `label` in a tool's output; -1 when it is not there.
int numberAfter(const std::string& text, const std::string& label) {
    const size_t at = text.find(label);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + label.size());
}

TEST_F(ProgramX11Test, TheMainWindowTellsTheWindowManagerItsMinimumSize) {
    Observer observer;
    Process program({(dir_ / "wendrix").string()});
    X11Desktop desk(testDisplay());
    HWND main = 0;
    ASSERT_TRUE(eventually([&] { return (main = desk.FindWindowA(nullptr, "Ketravo Wendrix")) != 0 && observer.managed(main); }, 20s));
    const std::string id = std::to_string(main);
    const std::string hints = output("xprop -id " + id + " WM_NORMAL_HINTS");
    const std::string minimum = hints.substr(std::min(hints.size(), hints.find("program specified minimum size: ")));
    const int minWidth = numberAfter(minimum, "minimum size: ");
    const int minHeight = numberAfter(minimum, " by ");
    // The buttons' row at its design width (4455 twips) and a few lines of list.
    EXPECT_GE(minWidth, 250) << hints;
    EXPECT_GE(minHeight, 100) << hints;
    // A tiling-like squeeze: the window manager keeps the window at its minimum.
    output("xdotool windowsize --sync " + id + " 56 56 2>/dev/null; sleep 0.5");
    const std::string geometry = output("xwininfo -id " + id);
    EXPECT_EQ(numberAfter(geometry, "Width: "), minWidth) << geometry;
    EXPECT_EQ(numberAfter(geometry, "Height: "), minHeight) << geometry;
}
#endif

}  // namespace
}  // namespace wendrix::x11test
