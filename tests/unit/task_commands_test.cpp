// Hiding, unhiding, bringing to the top and inspecting tasks, from the main window.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/app.h"
#include "platform/errors/faults.h"
#include "platform/winsys/win_constants.h"
#include "support/desktop_fixture.h"
#include "tasks/hide.h"
#include "tasks/inspect.h"
#include "ui/main/frm_main.h"

namespace wendrix {
namespace {

// Drives the hide, unhide, raise and properties commands against a simulated desktop, either
// through the main window's controls or by calling the task functions directly. Each test then
// compares three things: the visibility or order of the desktop's windows, the contents of the
// task list, and the message boxes shown. The list is a snapshot that does not follow the desktop
// by itself, so tests refresh it to bring it up to date or leave it stale on purpose. Message
// boxes pile up until clearBoxes, so a test that counts them has to clear between steps.
class TaskCommandsTest : public testing::DesktopTest {
protected:
    // Both windows must exist before start(), because tests select from the list without
    // refreshing it first.
    void SetUp() override {
        DesktopTest::SetUp();
        notepad = desk->addWindow("Notepad", true, "Notepad", desk->addProcess("/usr/bin/notepad"));
        hidden = desk->addWindow("Hidden Tool", false);
        start();
        // A fatal failure here makes the framework skip the test body, which is why main() can
        // dereference the pointer without a check of its own.
        ASSERT_NE(mainWindow(), nullptr);
        clearBoxes();
    }
    FrmMain& main() { return *mainWindow(); }
    // Takes the first item whose text matches exactly, letter case included. The ASSERT leaves
    // only this helper on failure, so the calling test runs on without the selection it wanted.
    void select(const std::string& title) {
        const auto items = titles(main().lstTaskList);
        const auto it = std::find(items.begin(), items.end(), title);
        ASSERT_NE(it, items.end()) << title;
        main().lstTaskList.userSelect(static_cast<int>(it - items.begin()));
    }
    HWND notepad = 0, hidden = 0;
};

TEST_F(TaskCommandsTest, EveryTriggerHidesTheSelectedTaskInTheVisibleView) {
    const std::vector<std::pair<const char*, std::function<void()>>> triggers = {
        {"button", [&] { main().cmdHideTask.userClick(); }},
        {"menu", [&] { main().mnuEditHideTask.userClick(); }},
        {"Del", [&] { EXPECT_TRUE(main().userKey(kKeyDelete)); }},
        {"double-click", [&] { main().lstTaskList.userDoubleClick(); }},
    };
    for (const auto& [name, trigger] : triggers) {
        // The previous trigger left the window hidden and the list empty, so both are restored
        // before select can find the title again.
        desk->setVisible(notepad, true);
        main().mnuViewRefresh.userClick();
        select("Notepad");
        // Read after the refresh and the selection, so that the difference below counts only what
        // the trigger itself caused.
        const int activations = main().activateCount();
        trigger();
        EXPECT_FALSE(desk->IsWindowVisible(notepad)) << name;
        EXPECT_TRUE(titles(main().lstTaskList).empty()) << name;  // rebuilt
        EXPECT_FALSE(main().cmdHideTask.enabled()) << name;
        EXPECT_EQ(main().activateCount(), activations + 1) << name;
        EXPECT_TRUE(boxes().empty()) << name;
    }
}

TEST_F(TaskCommandsTest, EveryTriggerUnhidesTheSelectedTaskInTheHiddenView) {
    // Insert is sent to the list box itself, whereas Del in the test above goes through the form's
    // userKey.
    const std::vector<std::pair<const char*, std::function<void()>>> triggers = {
        {"button", [&] { main().cmdUnhideTask.userClick(); }},
        {"menu", [&] { main().mnuEditUnhideTask.userClick(); }},
        {"Insert", [&] { main().lstTaskList.userKeyDown(kKeyInsert, 1); }},
        {"double-click", [&] { main().lstTaskList.userDoubleClick(); }},
    };
    // Switched once, outside the loop: the view has to survive each unhide and the rebuild after
    // it, which the checked() test below confirms.
    main().mnuViewHiddenTasks.userClick();
    for (const auto& [name, trigger] : triggers) {
        desk->setVisible(hidden, false);
        main().mnuViewRefresh.userClick();
        select("Hidden Tool");
        trigger();
        EXPECT_TRUE(desk->IsWindowVisible(hidden)) << name;
        EXPECT_TRUE(main().mnuViewHiddenTasks.checked()) << name;
        EXPECT_TRUE(titles(main().lstTaskList).empty()) << name;
        EXPECT_TRUE(boxes().empty()) << name;
    }
}

TEST_F(TaskCommandsTest, KeysAndClicksThatDoNothing) {
    // Del with no selection: the item is disabled. Insert in the visible view, and any
    // other key in the hidden view, do nothing; a double-click without a selection either.
    EXPECT_TRUE(main().userKey(kKeyDelete));
    select("Notepad");
    main().lstTaskList.userKeyDown(kKeyInsert);
    // Changing the view drops the selection made above, so the double-click that follows has no
    // task to act on.
    main().mnuViewHiddenTasks.userClick();
    main().lstTaskList.userDoubleClick();
    select("Hidden Tool");
    main().lstTaskList.userKeyDown(kKeyDelete);
    // Buttons 1 and 4 must not open the properties box even with a task selected; button 2 is the
    // one that does.
    main().lstTaskList.userMouseUp(1);
    main().lstTaskList.userMouseUp(4);
    EXPECT_TRUE(desk->IsWindowVisible(notepad));
    EXPECT_FALSE(desk->IsWindowVisible(hidden));
    EXPECT_TRUE(boxes().empty());
}

TEST_F(TaskCommandsTest, ProgramManagerIsHiddenOnlyAfterYes) {
    const HWND shell = desk->addWindow("Program Manager");
    // No has to come first: it leaves the window visible, so the Yes round still has something to
    // hide.
    for (int answer : {IDNO, IDYES}) {
        clearBoxes();
        ui->answers = {answer};
        TaskHideUnhide("Program Manager", kTrue, kFalse);
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].text, "WARNING!  Are you sure you want to hide the Program Manager?");
        EXPECT_EQ(boxes()[0].style, 4u + 48u);
        EXPECT_EQ(boxes()[0].caption, "Ketravo Wendrix");
        // With IDNO both sides are true, the window stays visible; with IDYES both are false, it
        // is hidden.
        EXPECT_EQ(desk->IsWindowVisible(shell) != 0, answer == IDNO);
    }
    // The question is asked for those exact words only.
    desk->setVisible(shell, true);
    clearBoxes();
    // The window lookup ignores letter case while the test for the question does not, so this
    // spelling hides the same window without asking.
    TaskHideUnhide("program manager", kTrue, kFalse);
    EXPECT_TRUE(boxes().empty());
    EXPECT_FALSE(desk->IsWindowVisible(shell));
}

TEST_F(TaskCommandsTest, HidingAClosedWindowSaysSoAndRebuilds) {
    select("Notepad");
    // Closed after the selection, so the list still offers a title that no longer has a window.
    desk->closeWindow(notepad);
    main().cmdHideTask.userClick();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "The task \"Notepad\" could not be found or is already hidden.");
    EXPECT_EQ(boxes()[0].style, 48u);
    EXPECT_TRUE(titles(main().lstTaskList).empty());
}

TEST_F(TaskCommandsTest, UnhidingClosedOrVisibleWindows) {
    main().mnuViewHiddenTasks.userClick();
    select("Hidden Tool");
    desk->setVisible(hidden, true);  // another program showed it meanwhile
    main().cmdUnhideTask.userClick();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "The task \"Hidden Tool\" is already visible.");
    EXPECT_EQ(boxes()[0].style, 64u);
    clearBoxes();
    // Unlike hiding, unhiding a title that no window has gives no message at all.
    TaskHideUnhide("Closed Meanwhile", kFalse, kFalse);
    EXPECT_TRUE(boxes().empty());
}

// A window of a program with higher rights refuses ShowWindow with access denied: the user
// is told so, not that the window is missing.
TEST_F(TaskCommandsTest, AWindowOfAProgramWithHigherRightsIsNamedAsSuch) {
    desk->window(notepad)->higherRights = true;
    desk->window(hidden)->higherRights = true;
    select("Notepad");
    main().cmdHideTask.userClick();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text,
              "The task \"Notepad\" belongs to a program with higher rights and could not be hidden.");
    EXPECT_EQ(boxes()[0].style, 48u);
    EXPECT_EQ(boxes()[0].caption, "Ketravo Wendrix");
    EXPECT_TRUE(desk->IsWindowVisible(notepad));
    clearBoxes();
    main().mnuViewHiddenTasks.userClick();
    select("Hidden Tool");
    main().cmdUnhideTask.userClick();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text,
              "The task \"Hidden Tool\" belongs to a program with higher rights and could not be shown.");
    EXPECT_FALSE(desk->IsWindowVisible(hidden));
    // An error left by an earlier call does not count: a missing window is missing.
    clearBoxes();
    // The lookup fails here without ShowWindow being refused, so reading this leftover code would
    // wrongly blame higher rights.
    desk->SetLastError(ERROR_ACCESS_DENIED);
    TaskHideUnhide("Closed Meanwhile", kTrue, kFalse);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "The task \"Closed Meanwhile\" could not be found or is already hidden.");
}

TEST_F(TaskCommandsTest, AVisibleWindowOfATitleIsHiddenWhenTheFirstOneIsHiddenAlready) {
    // Two windows share a title; the upper one is hidden already: the lower one is hidden.
    // Only when both are hidden does the first one decide, with its message.
    const HWND lower = desk->addWindow("Twin");
    const HWND upper = desk->addWindow("Twin", false);
    TaskHideUnhide("twin", kTrue, kFalse);
    EXPECT_TRUE(boxes().empty());
    EXPECT_FALSE(desk->IsWindowVisible(lower));
    EXPECT_FALSE(desk->IsWindowVisible(upper));
    // The first call passed the hidden twin by and hid the lower one. Now none is visible, so the
    // message appears, quoting the title as it was passed, not as the window spells it.
    TaskHideUnhide("twin", kTrue, kFalse);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "The task \"twin\" could not be found or is already hidden.");
}

TEST_F(TaskCommandsTest, QuietLeavesTheListAloneButStillTalks) {
    select("Notepad");
    for (Flag quiet : {Flag(-1), Flag(1)}) {
        desk->setVisible(notepad, true);
        clearBoxes();
        main().mnuViewRefresh.userClick();
        const int activations = main().activateCount();
        TaskHideUnhide("Notepad", kTrue, quiet);
        // The failing call raises the one box expected in both rounds, which shows that quiet does
        // not silence messages.
        TaskHideUnhide("Missing", kTrue, quiet);
        EXPECT_EQ(boxes().size(), 1u);
        // Only exactly -1 is quiet: 1 rebuilds and refocuses like false.
        EXPECT_EQ(main().lstTaskList.listCount(), quiet == -1 ? 1 : 0);
        // Without quiet each call refocuses the main window, even the one that found nothing,
        // hence 2 for the two calls.
        EXPECT_EQ(main().activateCount(), activations + (quiet == -1 ? 0 : 2));
    }
}

TEST_F(TaskCommandsTest, HideWindowErrorIsReportedAndCountsAsNotFound) {
    faults::arm("FindWindowA", 5, "lost");
    // A failed lookup is reported in its own box and then returns 0, the same result as when no
    // visible window has the title.
    EXPECT_EQ(HideWindow("Notepad", kTrue), 0);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].text.find("Module: HIDETASK\rProcedure: HideWindow\r"), std::string::npos);
    EXPECT_TRUE(desk->IsWindowVisible(notepad));
}

TEST_F(TaskCommandsTest, BringToTopRaisesAndLeavesTheList) {
    // Added above Notepad, so the order checked below can only come from the command.
    const HWND other = desk->addWindow("On Top");
    select("Notepad");
    main().mnuViewBringTaskToTop.userClick();
    // Top of the ordinary windows; the main window, always on top, stays above them.
    const auto z = desk->zOrder();
    EXPECT_EQ(z[0], main().hWnd());
    EXPECT_EQ(z[1], notepad);
    EXPECT_EQ(z[2], other);
    // The selection is still in place because this command does not rebuild the list.
    EXPECT_EQ(main().lstTaskList.listIndex(), 0);
    TaskBringToTop("Closed");  // nothing, and no message
    EXPECT_TRUE(boxes().empty());
}

TEST_F(TaskCommandsTest, PropertiesNameTheOwningProgramsFile) {
    // Another program's window: its own executable, the whole path, even past 255 bytes.
    const std::string longPath = "/opt/" + std::string(300, 'x') + "/tool";
    desk->addWindow("Long", true, "Tool", desk->addProcess(longPath));
    const DWORD unreadable = desk->addProcess("");
    desk->addWindow("Unreadable", true, "Tool", unreadable);
    // The lower-case "notepad" also shows that this lookup ignores letter case. A window that is
    // gone gets the same text as one whose program file cannot be named.
    struct Case { const char* title; std::string text; } cases[] = {
        {"notepad", "The path and file name for the selected task is\r\n/usr/bin/notepad"},
        {"Long", "The path and file name for the selected task is\r\n" + longPath},
        {"Unreadable", "The path and file name for the selected task are unknown."},
        {"Closed", "The path and file name for the selected task are unknown."},
    };
    for (const auto& c : cases) {
        clearBoxes();
        TaskProperties(c.title);
        ASSERT_EQ(boxes().size(), 1u) << c.title;
        EXPECT_EQ(boxes()[0].text, c.text);
        EXPECT_EQ(boxes()[0].style, 64u);
        EXPECT_EQ(boxes()[0].caption, "Task Properties");
    }
}

TEST_F(TaskCommandsTest, RightButtonReleaseOpensProperties) {
    main().lstTaskList.userMouseUp(2);  // nothing selected: nothing
    EXPECT_TRUE(boxes().empty());
    select("Notepad");
    main().lstTaskList.userMouseUp(2, 1, 0, 5000);  // wherever the pointer is
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].caption, "Task Properties");
    main().mnuViewHiddenTasks.userClick();
    select("Hidden Tool");
    // Cleared so that the count of one below belongs to the release in the hidden view.
    clearBoxes();
    main().lstTaskList.userMouseUp(2);
    EXPECT_EQ(boxes().size(), 1u);
}

}  // namespace
}  // namespace wendrix
