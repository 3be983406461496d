// The walk of the top-level windows, the rebuild of the main window's list, and the removal
// of the program's own titles.
#include <gtest/gtest.h>

#include "core/app.h"
#include "platform/errors/faults.h"
#include "support/desktop_fixture.h"
#include "tasks/task_list.h"
#include "ui/main/frm_main.h"

namespace wendrix {
namespace {

class TaskListTest : public testing::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        desk->addWindow("Notepad");
        desk->addWindow("");
        desk->addWindow("Calculator");
        desk->addWindow("Hidden Tool", false);
        desk->addWindow("Notepad");
    }
    FrmMain& main() { return *mainWindow(); }
};

TEST_F(TaskListTest, WalkAddsTitledWindowsByMode) {
    Form form("frmProbe", "Probe", 1000, 1000);
    form.load();
    struct Case { short mode; std::vector<std::string> expected; } cases[] = {
        {TASKS_VISIBLE, {"Calculator", "Notepad", "Notepad"}},
        {TASKS_HIDDEN, {"Hidden Tool", "Probe"}},  // a loaded form is hidden until shown
        {TASKS_ALL, {"Calculator", "Hidden Tool", "Notepad", "Notepad", "Probe"}},
        {0, {}},
        {4, {}},
    };
    for (const auto& c : cases) {
        ListBox& list = form.add<ListBox>("lst" + std::to_string(c.mode), 0, 0, 100, 100, true);
        SystemTaskList(form, list, c.mode);
        EXPECT_EQ(titles(list), c.expected) << "mode " << c.mode;
    }
}

TEST_F(TaskListTest, WalkErrorKeepsWhatWasAddedAndReports) {
    Form form("frmProbe", "Probe", 1000, 1000);
    form.load();
    ListBox& list = form.add<ListBox>("lst", 0, 0, 100, 100, false);
    list.addItem("kept");
    faults::arm("IsWindowVisible", 5, "gone", 1, 2);
    SystemTaskList(form, list, TASKS_VISIBLE);
    EXPECT_EQ(titles(list), (std::vector<std::string>{"kept", "Notepad"}));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].text.find("Module: system\rProcedure: SystemTaskList\r"), std::string::npos);
}

TEST_F(TaskListTest, ListExcludesOwnTitlesInAnyCase) {
    desk->addWindow("KETRAVO WENDRIX");
    desk->addWindow("Ketravo Wendrix", false);
    start();
    EXPECT_EQ(titles(main().lstTaskList), (std::vector<std::string>{"Calculator", "Notepad", "Notepad"}));
    EXPECT_EQ(main().lblTasks.caption(), "(Tasks: 3)");
    main().mnuViewHiddenTasks.userClick();
    EXPECT_EQ(titles(main().lstTaskList), (std::vector<std::string>{"Hidden Tool"}));
    EXPECT_EQ(main().lblTasks.caption(), "(Tasks: 1)");
}

TEST_F(TaskListTest, GenerateRefusesModesOutsideZeroToTwo) {
    start();
    main().lstTaskList.userSelect(0);
    TaskListGenerate(TASKS_ALL);
    EXPECT_EQ(main().lstTaskList.listCount(), 3);
    EXPECT_EQ(main().lstTaskList.listIndex(), 0);
    EXPECT_TRUE(main().cmdHideTask.enabled());
    TaskListGenerate(-1);
    EXPECT_EQ(main().lblTasks.caption(), "(Tasks: 3)");
}

TEST_F(TaskListTest, GenerateReportsAndSkipsTheRest) {
    start();
    main().lstTaskList.userSelect(0);
    faults::arm("GetWindow", 5, "broken");
    TaskListGenerate(TASKS_VISIBLE);
    // The walk reports its own error; the rebuild goes on with an empty walk.
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].text.find("Procedure: SystemTaskList"), std::string::npos);
    EXPECT_EQ(main().lblTasks.caption(), "(Tasks: 0)");
}

}  // namespace
}  // namespace wendrix
