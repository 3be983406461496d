// The main window's remaining commands: Copy Task List, Hide / Show Taskbar, and the two
// dialogs opened out of the topmost band.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/app.h"
#include "platform/winsys/win_constants.h"
#include "support/desktop_fixture.h"
#include "ui/main/frm_main.h"

namespace wendrix {
namespace {

// Copied text ends its lines as the platform's text does: CR LF on Windows, LF on Linux.
#ifdef _WIN32
const std::string kEnd = "\r\n";
#else
const std::string kEnd = "\n";
#endif

class MainCommandsTest : public testing::DesktopTest {
protected:
    FrmMain& main() { return *mainWindow(); }
    void startMain() {
        start();
        ASSERT_NE(mainWindow(), nullptr);
        clearBoxes();
    }
    std::string copyList() {
        EXPECT_TRUE(main().userKey('C', true));
        return ui->clipboard;
    }
    // The clipboard text cut at each line end; the last element is what follows the last one.
    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        size_t from = 0;
        for (size_t at; (at = text.find(kEnd, from)) != std::string::npos; from = at + kEnd.size())
            out.push_back(text.substr(from, at - from));
        out.push_back(text.substr(from));
        return out;
    }
};

// --- Copy Task List ------------------------------------------------------------------------

TEST_F(MainCommandsTest, CopiesTheListShownAsNumberedLines) {
    desk->addWindow("Notepad");
    desk->addWindow("Calculator");
    startMain();
    desk->addWindow("Arrived Later");  // not in the list until it is rebuilt
    EXPECT_EQ(copyList(),
              "Ketravo Wendrix - Visible Task List" + kEnd +
              "-----------------------------------" + kEnd +
              "1. Calculator" + kEnd +
              "2. Notepad" + kEnd);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(MainCommandsTest, ControlCharactersInATitleAreSpacesInTheCopy) {
    desk->addWindow("two\r\nlines");
    desk->addWindow("tab\there\x7f");
    startMain();
    const auto got = lines(copyList());
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[2], "1. tab here ");
    EXPECT_EQ(got[3], "2. two  lines");
    // The list itself keeps the real titles, so that the commands find the windows.
    EXPECT_EQ(main().lstTaskList.list(1), "two\r\nlines");
}

TEST_F(MainCommandsTest, TenthLineIsNotPadded) {
    for (int i = 0; i < 11; ++i) desk->addWindow("Task " + std::string(1, static_cast<char>('a' + i)));
    startMain();
    const auto got = lines(copyList());
    ASSERT_EQ(got.size(), 14u);  // heading, dashes, 11 tasks, nothing after the last CRLF
    EXPECT_EQ(got[2], "1. Task a");
    EXPECT_EQ(got[11], "10. Task j");
    EXPECT_EQ(got[12], "11. Task k");
    EXPECT_EQ(got[13], "");
}

TEST_F(MainCommandsTest, EmptyListGivesHeadingAndDashesOnly) {
    startMain();
    EXPECT_EQ(copyList(), "Ketravo Wendrix - Visible Task List" + kEnd +
                          "-----------------------------------" + kEnd);
}

TEST_F(MainCommandsTest, HiddenViewHasItsOwnHeading) {
    desk->addWindow("Notepad");
    desk->addWindow("Secret Tool", false);
    startMain();
    const auto visible = lines(copyList());
    main().mnuViewHiddenTasks.userClick();
    const auto hidden = lines(copyList());
    EXPECT_EQ(hidden[0], "Ketravo Wendrix - Hidden Task List");
    EXPECT_EQ(hidden[1], std::string(hidden[0].size(), '-'));
    EXPECT_EQ(hidden[1].size() + 1, visible[1].size());
    EXPECT_EQ(hidden[2], "1. Secret Tool");
    // The same command from the menu, whose caption names the view.
    EXPECT_EQ(main().mnuEditCopyList.caption(), "&Copy Hidden Task List");
    ui->clipboard.clear();
    main().mnuEditCopyList.userClick();
    EXPECT_EQ(lines(ui->clipboard), hidden);
}

TEST_F(MainCommandsTest, ClipboardHeldElsewhereIsToldAndTheProgramGoesOn) {
    desk->addWindow("Notepad");
    startMain();
    ui->clipboard = "what was there";
    ui->clipboardLocked = true;
    copyList();
    EXPECT_EQ(ui->clipboard, "what was there");
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].style, MB_ICONWARNING | MB_OK);
    EXPECT_EQ(boxes()[0].caption, "Ketravo Wendrix");
    EXPECT_EQ(exitCalls, 0);
    ASSERT_NE(mainWindow(), nullptr);
    // Once the clipboard is free again the command works.
    ui->clipboardLocked = false;
    EXPECT_EQ(lines(copyList())[2], "1. Notepad");
}

// --- Hide Taskbar / Show Taskbar -------------------------------------------------------------

TEST_F(MainCommandsTest, HideTaskbarTogglesTheTaskbarAndTheCaption) {
    const HWND taskbar = desk->addTaskbar();
    startMain();
    MenuItem& item = main().mnuEditHideTaskbar;
    EXPECT_EQ(item.caption(), "Hide &Taskbar");
    EXPECT_FALSE(main().taskbarHidden());
    item.userClick();
    EXPECT_EQ(item.caption(), "Show &Taskbar");
    EXPECT_TRUE(main().taskbarHidden());
    EXPECT_FALSE(desk->window(taskbar)->visible);
    item.userClick();
    EXPECT_EQ(item.caption(), "Hide &Taskbar");
    EXPECT_FALSE(main().taskbarHidden());
    EXPECT_TRUE(desk->window(taskbar)->visible);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(MainCommandsTest, ATaskbarThatCannotBeHiddenIsReportedAndTheItemStays) {
    startMain();
    MenuItem& item = main().mnuEditHideTaskbar;
    item.userClick();  // no taskbar: nothing hidden, and no success pretended
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "The taskbar could not be hidden.");
    EXPECT_EQ(boxes()[0].style, static_cast<UINT>(MB_ICONWARNING | MB_OK));
    EXPECT_EQ(boxes()[0].caption, "Ketravo Wendrix");
    EXPECT_EQ(item.caption(), "Hide &Taskbar");
    EXPECT_FALSE(main().taskbarHidden());
    clearBoxes();
    // A taskbar that has come since hides at the next click.
    const HWND taskbar = desk->addTaskbar();
    item.userClick();
    EXPECT_EQ(item.caption(), "Show &Taskbar");
    EXPECT_FALSE(desk->window(taskbar)->visible);
    EXPECT_TRUE(boxes().empty());
    // Closing the program leaves a hidden taskbar hidden.
    main().mnuFileExit.userClick();
    EXPECT_EQ(exitCalls, 1);
    EXPECT_FALSE(desk->window(taskbar)->visible);
}

TEST_F(MainCommandsTest, ATaskbarGoneBeforeItIsShownIsReportedAndTheItemStays) {
    const HWND taskbar = desk->addTaskbar();
    startMain();
    MenuItem& item = main().mnuEditHideTaskbar;
    item.userClick();
    ASSERT_EQ(item.caption(), "Show &Taskbar");
    desk->closeWindow(taskbar);
    item.userClick();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "The taskbar could not be shown.");
    EXPECT_EQ(item.caption(), "Show &Taskbar");
    EXPECT_TRUE(main().taskbarHidden());
}

// --- About and AutoHide Setup ------------------------------------------------------------------

// With Always on Top set, the main window leaves the topmost band while the dialog is open
// and comes back after; without it, it stays outside throughout.
class DialogBandTest : public MainCommandsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DialogBandTest, DialogsOpenOutsideTheTopmostBand) {
    const bool alwaysOnTop = GetParam();
    writeIni(alwaysOnTop ? "[Options]\r\nAlwaysOnTop=1\r\n" : "[Options]\r\nAlwaysOnTop=0\r\n");
    startMain();
    const HWND window = main().hWnd();
    ASSERT_EQ(desk->window(window)->topmost, alwaysOnTop);
    const std::pair<const char*, MenuItem*> dialogs[] = {
        {"frmAboutApp", &main().mnuHelpAbout},
        {"frmAutoHideSetup", &main().mnuOptionsAutohideSetup},
    };
    for (const auto& [formName, item] : dialogs) {
        SCOPED_TRACE(formName);
        bool opened = false, topmostWhileOpen = true;
        ui->modalScripts[formName] = [&](Form&) {
            opened = true;
            topmostWhileOpen = desk->window(window)->topmost;
        };
        item->userClick();
        EXPECT_TRUE(opened);
        EXPECT_FALSE(topmostWhileOpen);
        EXPECT_EQ(desk->window(window)->topmost, alwaysOnTop);
    }
    EXPECT_TRUE(boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(AlwaysOnTop, DialogBandTest, ::testing::Bool());

}  // namespace
}  // namespace wendrix
