// The system helpers on a real desktop (Xvfb, openbox, tint2): the main window's Hide
// Taskbar hides the panel, SystemShell starts real programs without a shell, SystemAppClose
// closes a real client. The forms are headless; their windows are real ones.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "core/app.h"
#include "core/test_reset.h"
#include "platform/os/app_info.h"
#include "platform/errors/faults.h"
#include "platform/headless/headless_toolkit.h"
#include "platform/forms/toolkit.h"
#include "platform/winsys/win_constants.h"
#include "platform/winsys/window_system.h"
#include "platform/x11/x11_desktop.h"
#include "system/system.h"
#include "ui/main/frm_main.h"
#include "x11_test_support.h"

namespace wendrix::x11test {
namespace {

namespace fs = std::filesystem;

class SystemX11Test : public ProgramOnDesktopTest {
protected:
    void SetUp() override {
        ProgramOnDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(observer_->onlyThePanelIsManaged());
        panel_ = desktop_->FindWindowA("Shell_Traywnd", "");
        ASSERT_NE(panel_, 0u);
    }

    void TearDown() override {
        if (!desktop_) return;
        resetProgramState();
        // Whatever a failed test left behind: the panel shown, started programs gone.
        desktop_->SetWindowPos(panel_, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW);
        for (const auto& [window, pid] : started_)
            if (desktop_->IsWindow(window)) kill(pid, SIGKILL);  // still its window's owner
        ProgramOnDesktopTest::TearDown();
    }

    // The window with this title, once it is there and managed; remembers its program.
    HWND awaitWindow(const std::string& title) {
        HWND h = 0;
        if (!eventually([&] { return (h = desktop_->FindWindowA(nullptr, title.c_str())) != 0; }, 10s))
            return 0;
        DWORD pid = 0;
        desktop_->GetWindowThreadProcessId(h, &pid);
        if (pid) started_.emplace_back(h, static_cast<pid_t>(pid));
        EXPECT_TRUE(eventually([&] { return observer_->managed(h); }));
        return h;
    }

    HWND panel_ = 0;
    std::vector<std::pair<HWND, pid_t>> started_;  // programs started, by their window
};

TEST_F(SystemX11Test, HideTaskbarHidesThePanelAndShowTaskbarBringsItBack) {
    Main();
    ASSERT_NE(mainWindow(), nullptr);
    MenuItem& item = mainWindow()->mnuEditHideTaskbar;
    ASSERT_TRUE(observer_->viewable(panel_));

    item.userClick();
    EXPECT_EQ(item.caption(), "Show &Taskbar");
    EXPECT_TRUE(eventually([&] { return !observer_->viewable(panel_); }));
    EXPECT_EQ(SystemTaskbarExists(), kTrue);  // a hidden taskbar still exists

    item.userClick();
    EXPECT_EQ(item.caption(), "Hide &Taskbar");
    EXPECT_TRUE(eventually([&] { return observer_->viewable(panel_) && observer_->managed(panel_); }));
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(SystemX11Test, ShellStartsAProgramWithQuotedArgumentsAndAppCloseClosesIt) {
    const std::string title = "Started by \"SystemShell\" $HOME";
    ASSERT_EQ(SystemShell(Client::path() + " --title 'Started by \"SystemShell\" $HOME'", SW_SHOWNORMAL),
              kTrue);
    const HWND h = awaitWindow(title);
    ASSERT_NE(h, 0u);
    ASSERT_EQ(started_.size(), 1u);

    // By title (in any letter case) and class, as the window manager's close button would.
    EXPECT_EQ(SystemAppClose("started by \"systemshell\" $home", "WendrixX11Client"), kTrue);
    EXPECT_TRUE(eventually([&] { return !desktop_->IsWindow(h); }));
    EXPECT_EQ(SystemAppClose("No window has this title", "WendrixX11Client"), kTrue);
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(SystemX11Test, ShellRunsNoShell) {
    // With a shell this would touch "one", "two" and "three"; without one, touch gets the
    // words as they are: "one;touch" is a file name and the substitution is not run.
    const std::string d = dir_.string();
    const std::string line = "touch \"" + d + "/quoted name\" " + d + "/one;touch " + d + "/two '" + d +
                             "/$(touch " + d + "/three)'";
    ASSERT_EQ(SystemShell(line, SW_SHOWNORMAL), kTrue);
    ASSERT_TRUE(eventually([&] { return fs::exists(dir_ / "two"); }));
    EXPECT_TRUE(fs::exists(dir_ / "quoted name"));
    EXPECT_TRUE(fs::exists(dir_ / "one;touch"));
    EXPECT_FALSE(fs::exists(dir_ / "one"));
    EXPECT_FALSE(fs::exists(dir_ / "three"));
    EXPECT_TRUE(ui_->boxes.empty());

    // A program that is not there is a reported failure.
    EXPECT_EQ(SystemShell(d + "/no-such-program --flag", SW_SHOWNORMAL), kFalse);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_NE(ui_->boxes[0].text.find("Procedure: SystemShell\r"), std::string::npos);
}

}  // namespace
}  // namespace wendrix::x11test
