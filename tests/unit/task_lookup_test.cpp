// Which window a title names when it is hidden or unhidden: of the windows with the title,
// one in the state the command changes (visible for hiding, hidden for unhiding), the exact
// letter case first; only when none is in that state, the first one with the title.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/app.h"
#include "platform/winsys/win_constants.h"
#include "support/desktop_fixture.h"
#include "tasks/hide.h"
#include "tasks/task_view.h"
#include "ui/main/frm_main.h"

namespace wendrix {
namespace {

std::string notFound(const std::string& title) {
    return "The task \"" + title + "\" could not be found or is already hidden.";
}
std::string alreadyVisible(const std::string& title) {
    return "The task \"" + title + "\" is already visible.";
}

class TaskLookupTest : public testing::DesktopTest {
protected:
    bool visible(HWND h) { return desk->IsWindowVisible(h) != 0; }
    std::vector<std::string> boxTexts() {
        std::vector<std::string> out;
        for (const auto& b : boxes()) out.push_back(b.text);
        return out;
    }
    FrmMain& main() { return *mainWindow(); }
    // Selects the item with exactly this text (the first of equal ones) and runs a command.
    void selectAndRun(const std::string& title, bool hide) {
        const auto items = titles(main().lstTaskList);
        const auto it = std::find(items.begin(), items.end(), title);
        ASSERT_NE(it, items.end()) << title;
        main().lstTaskList.userSelect(static_cast<int>(it - items.begin()));
        (hide ? main().cmdHideTask : main().cmdUnhideTask).userClick();
    }
    // Counts the handles every walk of the desktop meets.
    int walked = 0;
    void countWalks() {
        desk->onWalk = [this](HWND) { ++walked; };
    }
};

TEST_F(TaskLookupTest, TwoWindowsOfOneTitleAreHiddenAndUnhiddenOneAfterTheOther) {
    const HWND lower = desk->addWindow("Twin");
    const HWND upper = desk->addWindow("Twin");
    start();
    clearBoxes();
    selectAndRun("Twin", true);
    EXPECT_FALSE(visible(upper));
    selectAndRun("Twin", true);  // the lookup passes the hidden one by
    EXPECT_FALSE(visible(lower));
    EXPECT_TRUE(boxes().empty()) << boxTexts()[0];

    main().mnuViewHiddenTasks.userClick();
    selectAndRun("Twin", false);
    selectAndRun("Twin", false);
    EXPECT_TRUE(visible(upper) && visible(lower));
    EXPECT_TRUE(boxes().empty());
}

TEST_F(TaskLookupTest, TitlesThatDifferInLetterCaseEachNameTheirOwnWindow) {
    const HWND upperCase = desk->addWindow("REPORT");
    const HWND mixedCase = desk->addWindow("Report");  // higher: FindWindowA's first answer
    start();
    struct Case { const char* title; HWND self, other; } cases[] = {
        {"REPORT", upperCase, mixedCase},
        {"Report", mixedCase, upperCase},
    };
    for (const auto& c : cases) {
        desk->setVisible(upperCase, true);
        desk->setVisible(mixedCase, true);
        main().mnuViewVisibleTasks.userClick();
        clearBoxes();
        selectAndRun(c.title, true);
        EXPECT_FALSE(visible(c.self)) << c.title;
        EXPECT_TRUE(visible(c.other)) << c.title;
        desk->setVisible(c.other, false);
        main().mnuViewHiddenTasks.userClick();
        selectAndRun(c.title, false);
        EXPECT_TRUE(visible(c.self)) << c.title;
        EXPECT_FALSE(visible(c.other)) << c.title;
        EXPECT_TRUE(boxes().empty()) << c.title;
    }
}

TEST_F(TaskLookupTest, OtherCaseIsTakenOnlyWhenNoExactTitleIsInTheWantedState) {
    // A table over the lookup itself: the desktop's windows (title, visible), topmost last,
    // the command, the window expected to change (index, -1 none) and the result.
    struct Window { const char* title; bool visible; };
    struct Case {
        std::vector<Window> windows;
        const char* title;
        bool hide;
        int changed;
        LONG result;
    } cases[] = {
        {{{"report", true}, {"Report", false}}, "Report", true, 0, 1},   // any case, visible
        {{{"Report", true}, {"report", true}}, "Report", true, 0, 1},    // exact before higher
        {{{"Report", false}, {"report", false}}, "Report", true, -1, 0}, // none visible
        {{{"report", false}, {"Report", true}}, "Report", false, 0, 0},  // any case, hidden
        {{{"Report", true}, {"report", true}}, "report", false, -1, 1},  // none hidden
        {{{"Other", true}}, "Report", true, -1, 0},                      // none at all
    };
    for (const auto& c : cases) {
        desk = std::make_shared<SimDesktop>();
        setWindowSystem(desk);
        std::vector<HWND> handles;
        for (const auto& w : c.windows) handles.push_back(desk->addWindow(w.title, w.visible));
        for (const bool withView : {false, true}) {
            TaskView kept;
            TaskView* view = withView ? &kept : nullptr;
            for (size_t i = 0; i < handles.size(); ++i) desk->setVisible(handles[i], c.windows[i].visible);
            EXPECT_EQ(HideWindow(c.title, c.hide ? kTrue : kFalse, view), c.result) << c.title;
            for (size_t i = 0; i < handles.size(); ++i) {
                const bool expected = static_cast<int>(i) == c.changed ? !c.hide : c.windows[i].visible;
                EXPECT_EQ(visible(handles[i]), expected) << c.title << " window " << i << (view ? " (view)" : "");
            }
        }
    }
}

TEST_F(TaskLookupTest, AnAutoHideListNamingATitleTwiceHidesBothWindows) {
    const HWND lower = desk->addWindow("Twin");
    const HWND upper = desk->addWindow("Twin");
    const HWND single = desk->addWindow("Single");
    writeIni("[AutoHide]\r\nProgram1=Twin\r\nProgram2=Twin\r\nProgram3=Single\r\nProgram4=single\r\n");
    start("/AUTOHIDE");
    EXPECT_FALSE(visible(lower));
    EXPECT_FALSE(visible(upper));
    EXPECT_FALSE(visible(single));
    // One window and its title twice: the second still finds it hidden already.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{notFound("single")});
}

TEST_F(TaskLookupTest, ThePassWalksTheDesktopOnceForAllItsTitles) {
    std::string ini = "[AutoHide]\r\n";
    std::vector<HWND> listed;
    for (int i = 1; i <= 50; ++i) {
        desk->addWindow("Filler " + std::to_string(i));
        listed.push_back(desk->addWindow("Listed " + std::to_string(i)));
        ini += "Program" + std::to_string(i) + "=Listed " + std::to_string(i) + "\r\n";
    }
    writeIni(ini);
    countWalks();
    start("/AUTOHIDE");
    for (HWND h : listed) EXPECT_FALSE(visible(h));
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(walked, 100);  // every window met once
}

TEST_F(TaskLookupTest, ThePassFollowsTheDesktopWhileItRuns) {
    // The desktop changes while the Program Manager question is open: after the first title
    // was looked up, before the others are.
    desk->addWindow("Program Manager");
    const HWND first = desk->addWindow("First");
    const HWND renamed = desk->addWindow("Renamed");
    const HWND closed = desk->addWindow("Closed");
    const HWND lower = desk->addWindow("Pair");
    const HWND upper = desk->addWindow("Pair");
    HWND opened = 0;
    ui->answers = {IDNO};
    ui->onBox = [&](const HeadlessToolkit::ShownBox& box) {
        if (box.text.find("Program Manager") == std::string::npos) return;
        desk->setTitle(renamed, "Renamed Since");
        desk->closeWindow(closed);
        desk->setVisible(upper, false);  // another program hid one of the pair
        opened = desk->addWindow("Opened");
    };
    writeIni("[AutoHide]\r\nProgram1=First\r\nProgram2=Program Manager\r\nProgram3=Renamed\r\n"
             "Program4=Closed\r\nProgram5=Pair\r\nProgram6=Opened\r\nProgram7=Pair\r\n");
    start("/AUTOHIDE");
    EXPECT_FALSE(visible(first));
    EXPECT_TRUE(visible(renamed));
    EXPECT_FALSE(visible(lower));
    EXPECT_FALSE(visible(upper));
    ASSERT_NE(opened, 0u);
    EXPECT_FALSE(visible(opened));
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{
                              "WARNING!  Are you sure you want to hide the Program Manager?",
                              notFound("Renamed"), notFound("Closed"), notFound("Pair")}));
}

TEST_F(TaskLookupTest, UnhidingAVisibleTitleStillSaysSo) {
    desk->addWindow("Shown");
    const HWND hidden = desk->addWindow("Hidden", false);
    start();
    clearBoxes();
    TaskHideUnhide("Shown", kFalse, kFalse);
    TaskHideUnhide("Hidden", kFalse, kFalse);
    EXPECT_TRUE(visible(hidden));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{alreadyVisible("Shown")});
}

}  // namespace
}  // namespace wendrix
