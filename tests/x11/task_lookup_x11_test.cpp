// Which window a title names on the test desktop: two windows of one title both hide, one
// after the other, from the main window and from an AutoHide list naming the title twice;
// titles that differ only in letter case each hide their own window; the pass follows what
// changes while its question is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/test_reset.h"
#include "platform/winsys/win_constants.h"
#include "ui/autohide/autohide_run.h"
#include "ui/main/frm_main.h"
#include "x11_test_support.h"

namespace wendrix::x11test {
namespace {

class TaskLookupX11Test : public ProgramOnDesktopTest {
protected:
    void SetUp() override {
        ProgramOnDesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(observer_->onlyThePanelIsManaged());
        client_ = std::make_unique<Client>(
            std::vector<std::string>{"--title", "Twin", "--title", "Twin", "--title", "Report", "--title", "REPORT"});
        ASSERT_EQ(client_->windows.size(), 4u);
        for (HWND h : client_->windows) {
            ASSERT_TRUE(eventually([&] { return observer_->managed(h) && observer_->viewable(h); }));
        }
    }
    void TearDown() override {
        resetProgramState();
        client_.reset();
        ProgramOnDesktopTest::TearDown();
    }
    HWND twin1() const { return client_->windows[0]; }
    HWND twin2() const { return client_->windows[1]; }
    HWND report() const { return client_->windows[2]; }
    HWND reportUpper() const { return client_->windows[3]; }
    bool hidden(HWND h) {
        return eventually([&] { return !observer_->managed(h) && !observer_->viewable(h); });
    }
    bool shown(HWND h) { return observer_->managed(h) && observer_->viewable(h); }
    // Selects the item with exactly this text in the main window's list and hides it.
    void hideFromTheList(const std::string& title) {
        FrmMain& main = *mainWindow();
        std::vector<std::string> items;
        for (const auto& item : main.lstTaskList.items()) items.push_back(item.text);
        const auto at = std::find(items.begin(), items.end(), title);
        ASSERT_NE(at, items.end()) << title;
        main.lstTaskList.userSelect(static_cast<int>(at - items.begin()));
        main.cmdHideTask.userClick();
    }

    std::unique_ptr<Client> client_;
};

TEST_F(TaskLookupX11Test, BothTwinsHideFromTheMainWindowAndEachCaseHidesItsOwnWindow) {
    Main();
    ASSERT_NE(mainWindow(), nullptr);
    hideFromTheList("Twin");
    hideFromTheList("Twin");
    EXPECT_TRUE(hidden(twin1()));
    EXPECT_TRUE(hidden(twin2()));

    hideFromTheList("REPORT");
    EXPECT_TRUE(hidden(reportUpper()));
    EXPECT_TRUE(shown(report()));
    hideFromTheList("Report");
    EXPECT_TRUE(hidden(report()));
    EXPECT_TRUE(ui_->boxes.empty()) << ui_->boxes[0].text;
    EXPECT_TRUE(client_->running());
}

TEST_F(TaskLookupX11Test, AnAutoHideListNamingATitleTwiceHidesBothWindows) {
    std::ofstream(gIniFile, std::ios::binary) << "[AutoHide]\r\nProgram1=Twin\r\nProgram2=Twin\r\nProgram3=REPORT\r\n";
    AutoHideRun();
    EXPECT_TRUE(hidden(twin1()));
    EXPECT_TRUE(hidden(twin2()));
    EXPECT_TRUE(hidden(reportUpper()));
    EXPECT_TRUE(shown(report()));
    EXPECT_TRUE(ui_->boxes.empty()) << ui_->boxes[0].text;
}

// The pass reads the windows of its titles ahead, all at once; what another program changes
// while the pass's question is open is seen after it all the same.
TEST_F(TaskLookupX11Test, ThePassSeesWhatChangedWhileItsQuestionWasOpen) {
    std::ofstream(gIniFile, std::ios::binary)
        << "[AutoHide]\r\nProgram1=REPORT\r\nProgram2=Program Manager\r\nProgram3=Twin\r\nProgram4=Twin\r\n";
    ui_->answers = {IDNO};
    ui_->onBox = [&](const HeadlessToolkit::ShownBox& box) {
        if (box.text.find("Program Manager") != std::string::npos) observer_->setTitle(twin1(), "Twin Renamed");
    };
    AutoHideRun();
    EXPECT_TRUE(hidden(reportUpper()));
    EXPECT_TRUE(hidden(twin2()));
    EXPECT_TRUE(shown(twin1()));  // no longer named so
    ASSERT_EQ(ui_->boxes.size(), 2u);
    EXPECT_EQ(ui_->boxes[1].text, "The task \"Twin\" could not be found or is already hidden.");
}

// The pass sends its hides in one batch, but never keeps one back while a message is open.
TEST_F(TaskLookupX11Test, WhatThePassHidBeforeItsQuestionIsGoneWhileTheQuestionIsOpen) {
    std::ofstream(gIniFile, std::ios::binary)
        << "[AutoHide]\r\nProgram1=Twin\r\nProgram2=Program Manager\r\nProgram3=Twin\r\n";
    ui_->answers = {IDNO};
    bool goneDuringTheQuestion = false;
    ui_->onBox = [&](const HeadlessToolkit::ShownBox&) {
        goneDuringTheQuestion =
            eventually([&] { return !observer_->viewable(twin1()) || !observer_->viewable(twin2()); }, 2s);
    };
    AutoHideRun();
    EXPECT_TRUE(goneDuringTheQuestion);
    EXPECT_TRUE(hidden(twin1()));
    EXPECT_TRUE(hidden(twin2()));
    ASSERT_EQ(ui_->boxes.size(), 1u);
}

}  // namespace
}  // namespace wendrix::x11test
