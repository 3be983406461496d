// The walk of the top-level windows, the rebuild of the main window's list, and the removal
// of the program's own titles.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/app.h"
#include "core/command_line.h"
#include "platform/errors/faults.h"
#include "platform/os/text.h"
#include "platform/winsys/win_constants.h"
#include "support/desktop_fixture.h"
#include "tasks/hide.h"
#include "tasks/quick_commands.h"
#include "tasks/task_list.h"
#include "ui/main/frm_main.h"
#include "ui/task_lists/task_lists.h"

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
        {-1, {}},
        {3, {}},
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

// The hidden view offers only what the taskbar would show if it were visible; the visible
// view and TASKS_ALL take every titled window, as before.
TEST_F(TaskListTest, HiddenViewListsOnlyWindowsTheTaskbarWouldShow) {
    const HWND owner = desk->addWindow("Owner Window");
    struct Case {
        const char* title;
        LONG style, exStyle;
        bool owned, listed;
    } cases[] = {
        {"Plain Hidden", WS_OVERLAPPEDWINDOW, 0, false, true},
        {"Owned Dialog", WS_OVERLAPPEDWINDOW, 0, true, false},
        {"Tool Palette", WS_OVERLAPPEDWINDOW, WS_EX_TOOLWINDOW, false, false},
        {"Owned App Window", WS_OVERLAPPEDWINDOW, WS_EX_APPWINDOW, true, true},
        {"Tool App Window", WS_OVERLAPPEDWINDOW, WS_EX_TOOLWINDOW | WS_EX_APPWINDOW, false, true},
        // The input method's helper, as Wine makes it: unowned, disabled, no title bar.
        {"Default IME", WS_POPUP | WS_DISABLED, 0, false, false},
        // A main window held up by a modal dialog is disabled, but keeps its button.
        {"Waiting Main Window", WS_OVERLAPPEDWINDOW | WS_DISABLED, 0, false, true},
        {"Caption-less Popup", WS_POPUP, 0, false, true},
    };
    std::vector<std::string> hiddenExpected = {"Hidden Tool"}, allTitles;
    for (const Case& c : cases) {
        for (bool visible : {false, true}) {
            const std::string title = std::string(c.title) + (visible ? " (shown)" : "");
            const HWND h = desk->addWindow(title, visible);
            desk->window(h)->style = c.style;
            desk->window(h)->exStyle = c.exStyle;
            if (c.owned) desk->window(h)->owner = owner;
            if (!visible && c.listed) hiddenExpected.push_back(title);
        }
    }
    start();
    const std::vector<std::string> visible = titles(main().lstTaskList);
    for (const Case& c : cases)
        EXPECT_NE(std::find(visible.begin(), visible.end(), std::string(c.title) + " (shown)"), visible.end())
            << c.title;
    main().mnuViewHiddenTasks.userClick();
    std::sort(hiddenExpected.begin(), hiddenExpected.end(),
              [](const std::string& a, const std::string& b) { return text::compareIgnoreCase(a, b) < 0; });
    EXPECT_EQ(titles(main().lstTaskList), hiddenExpected);

    // A window the user hides from the visible view is offered again in the hidden one.
    main().mnuViewVisibleTasks.userClick();
    TaskHideUnhide("Caption-less Popup (shown)", kTrue, kFalse);
    main().mnuViewHiddenTasks.userClick();
    const std::vector<std::string> hidden = titles(main().lstTaskList);
    EXPECT_NE(std::find(hidden.begin(), hidden.end(), "Caption-less Popup (shown)"), hidden.end());
}

// The hidden view's rule, the same for the main window, the command line and the lookup: a
// window the program hid (its mark) is always offered; an unmarked one only when the taskbar
// would show it and it can be a task at all.
TEST_F(TaskListTest, EveryViewOffersTheSameHiddenWindows) {
    const HWND owner = desk->addWindow("Owner Window");
    struct Case {
        const char* title;
        bool owned, tool, canBeTask, marked, offered;
    } cases[] = {
        {"Plain", false, false, true, false, true},
        {"Owned", true, false, true, false, false},
        {"Tool", false, true, true, false, false},
        {"Leader", false, false, false, false, false},
        {"Owned Marked", true, false, true, true, true},
        {"Tool Marked", false, true, true, true, true},
        {"Leader Marked", false, false, false, true, true},
    };
    std::vector<std::string> offered = {"Hidden Tool"};
    for (const Case& c : cases) {
        const HWND h = desk->addWindow(c.title, false);
        SimDesktop::Window& w = *desk->window(h);
        if (c.owned) w.owner = owner;
        if (c.tool) w.exStyle = WS_EX_TOOLWINDOW;
        w.canBeTask = c.canBeTask;
        w.hiddenMark = c.marked ? 7 : 0;
        if (c.offered) offered.push_back(c.title);
    }
    std::sort(offered.begin(), offered.end(),
              [](const std::string& a, const std::string& b) { return text::compareIgnoreCase(a, b) < 0; });

    struct Recorded : Console {
        std::string text;
        void out(std::string_view t) override { text += t; }
        void err(std::string_view) override {}
    } console;
    ASSERT_EQ(RunTaskCommand(ParseCommandLine({"--list", "--hidden"}), console), 0);
    std::string expectedLines;
    for (const std::string& t : offered) expectedLines += t + "\n";
    EXPECT_EQ(console.text, expectedLines);

    // The tray's list and Unhide All take the same view.
    std::vector<std::string> inTray;
    for (const HiddenWindow& w : HiddenWindows()) inTray.push_back(w.title);
    std::sort(inTray.begin(), inTray.end(),
              [](const std::string& a, const std::string& b) { return text::compareIgnoreCase(a, b) < 0; });
    EXPECT_EQ(inTray, offered);

    start();
    main().mnuViewHiddenTasks.userClick();
    EXPECT_EQ(titles(main().lstTaskList), offered);

    // The lookup shows only what the view offers; what the program hides it offers again.
    for (const Case& c : cases) {
        TaskHideUnhide(c.title, kFalse, kTrue);
        EXPECT_EQ(desk->IsWindowVisible(desk->FindWindowA(nullptr, c.title)) != 0, c.offered) << c.title;
        TaskHideUnhide(c.title, kTrue, kTrue);
    }
    main().mnuViewHiddenTasks.userClick();
    for (const Case& c : cases) {
        const std::vector<std::string> listed = titles(main().lstTaskList);
        EXPECT_EQ(std::find(listed.begin(), listed.end(), c.title) != listed.end(), c.offered) << c.title;
    }
}

TEST_F(TaskListTest, GenerateTakesEachModeAndRefusesOthers) {
    start();
    TaskListGenerate(TASKS_ALL);
    EXPECT_EQ(titles(main().lstTaskList), (std::vector<std::string>{"Calculator", "Hidden Tool", "Notepad", "Notepad"}));
    TaskListGenerate(TASKS_HIDDEN);
    EXPECT_EQ(titles(main().lstTaskList), (std::vector<std::string>{"Hidden Tool"}));
    TaskListGenerate(TASKS_VISIBLE);
    main().lstTaskList.userSelect(0);
    for (const short outside : {-1, 3}) {
        TaskListGenerate(outside);
        EXPECT_EQ(main().lstTaskList.listCount(), 3);
        EXPECT_EQ(main().lstTaskList.listIndex(), 0);
        EXPECT_TRUE(main().cmdHideTask.enabled());
    }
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
