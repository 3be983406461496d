// The system helpers: the taskbar, starting and closing programs, memory, icons, and the
// three Windows-exit routines (on the sim desktop only: nothing here ends a real session).
#include <gtest/gtest.h>

#include "platform/errors/faults.h"
#include "platform/errors/runtime_error.h"
#include "platform/winsys/win_constants.h"
#include "support/desktop_fixture.h"
#include "system/system.h"
#ifndef _WIN32
#include "platform/posix/session_exit.h"
#endif

namespace wendrix {
namespace {

// Calls the system helpers and checks their effects on the desktop's records: windows, sent
// messages, started programs and exit requests. Arming a fault makes the named system call fail,
// which shows whether a helper traps the error and reports it in a box or lets it reach the caller
// as a RuntimeError. Hiding and showing the taskbar share state between calls, so the order of
// those calls matters in the tests. The exit routines have one signature and are driven from
// tables.
class SystemTest : public testing::DesktopTest {
protected:
    // The window must still be open: the desktop gives null for a closed one, and that is
    // dereferenced here.
    bool visible(HWND hwnd) const { return desk->window(hwnd)->visible; }
    // Exactly one error box, for this module and procedure.
    void expectReported(const char* procedure) {
        // Must be fatal, since the lines below index the first box.
        ASSERT_EQ(boxes().size(), 1u) << procedure;
        EXPECT_NE(boxes()[0].text.find("Module: system\r"), std::string::npos);
        // The closing "\r" makes the whole name match, so a longer procedure name that merely
        // begins the same way does not pass.
        EXPECT_NE(boxes()[0].text.find(std::string("Procedure: ") + procedure + "\r"),
                  std::string::npos);
        // Lets a test check several failures in turn, as the next call again expects exactly one
        // box.
        clearBoxes();
    }
};

// --- the taskbar -----------------------------------------------------------------------

TEST_F(SystemTest, ShowingBeforeAnyHideDoesNothing) {
    const HWND taskbar = desk->addTaskbar();
    desk->setVisible(taskbar, false);  // hidden by someone else
    // With no earlier hide in this test there is no taskbar to bring back, so one that was hidden
    // by other means stays hidden.
    SystemTaskbarHide(kFalse);
    EXPECT_FALSE(visible(taskbar));
    EXPECT_TRUE(boxes().empty());
}

TEST_F(SystemTest, EachHideLooksTheTaskbarUpAgain) {
    const HWND first = desk->addTaskbar();
    SystemTaskbarHide(kTrue);
    EXPECT_FALSE(visible(first));
    // Hides are not counted: the lookup also finds a taskbar that is already hidden, and one show
    // undoes both hides.
    SystemTaskbarHide(kTrue);
    SystemTaskbarHide(kFalse);
    EXPECT_TRUE(visible(first));

    // The shell restarted between two hides: the show reaches the new taskbar.
    SystemTaskbarHide(kTrue);
    // The taskbar found by the last hide is now gone. The next hide has to find the new one, or
    // the show after it would go to a closed window.
    desk->closeWindow(first);
    const HWND second = desk->addTaskbar();
    SystemTaskbarHide(kTrue);
    EXPECT_FALSE(visible(second));
    SystemTaskbarHide(kFalse);
    EXPECT_TRUE(visible(second));
}

TEST_F(SystemTest, WithoutATaskbarNothingChanges) {
    // A titled window of the taskbar's class is not the taskbar: the name "" finds only
    // untitled windows.
    const HWND titled = desk->addWindow("Tray", true, "Shell_Traywnd");
    const HWND other = desk->addWindow("Editor");
    EXPECT_EQ(SystemTaskbarExists(), kFalse);
    SystemTaskbarHide(kTrue);
    SystemTaskbarHide(kFalse);
    EXPECT_TRUE(visible(titled));
    EXPECT_TRUE(visible(other));
    EXPECT_TRUE(boxes().empty());
    desk->addTaskbar();
    // The answer is looked up on each call, so a taskbar added after the first question is found.
    EXPECT_EQ(SystemTaskbarExists(), kTrue);
}

TEST_F(SystemTest, TaskbarErrors) {
    desk->addTaskbar();
    faults::arm("FindWindowA");
    SystemTaskbarHide(kTrue);
    expectReported("SystemTaskbarHide");
    // The hide above failed before finding a taskbar, yet the show still gets as far as
    // SetWindowPos and meets this fault.
    faults::arm("SetWindowPos");
    SystemTaskbarHide(kFalse);
    expectReported("SystemTaskbarHide");
    // SystemTaskbarExists traps nothing: the error is its caller's.
    faults::arm("FindWindowA");
    EXPECT_THROW(SystemTaskbarExists(), RuntimeError);
    EXPECT_TRUE(boxes().empty());
}

// --- programs, memory, icons -------------------------------------------------------------

TEST_F(SystemTest, ShellPassesTheLineAndStyleAndReportsAFailedStart) {
    // The command line arrives whole, quotes included, and the window style goes along unchanged.
    EXPECT_EQ(SystemShell("editor \"my file.txt\"", 3), kTrue);
    ASSERT_EQ(desk->startedPrograms().size(), 1u);
    EXPECT_EQ(desk->startedPrograms()[0], (std::pair<std::string, int>{"editor \"my file.txt\"", 3}));
    EXPECT_TRUE(boxes().empty());

    // A start can fail in two ways, by returning failure here and by raising an error below. Both
    // must end in kFalse and one box.
    desk->startSucceeds = false;
    EXPECT_EQ(SystemShell("missing-program", 1), kFalse);
    expectReported("SystemShell");

    desk->startSucceeds = true;
    faults::arm("StartProgram");
    EXPECT_EQ(SystemShell("editor", 1), kFalse);
    expectReported("SystemShell");
}

TEST_F(SystemTest, AppCloseSendsTheCloseCommandByTitleAndClass) {
    const HWND editor = desk->addWindow("Report - Editor", true, "EditorFrame");
    // Same title but another class: it must survive, which shows that the class takes part in the
    // search.
    const HWND sameTitle = desk->addWindow("Report - Editor", true, "OtherClass");
    // The title is given in lower case, as the search ignores case.
    EXPECT_EQ(SystemAppClose("report - editor", "EditorFrame"), kTrue);
    EXPECT_EQ(desk->window(editor), nullptr);
    EXPECT_NE(desk->window(sameTitle), nullptr);
    ASSERT_EQ(desk->sentMessages().size(), 1u);
    const auto& sent = desk->sentMessages()[0];
    EXPECT_EQ(sent.hwnd, editor);
    // The window is asked to close by a message, as its own system menu would do, and is not
    // destroyed directly.
    EXPECT_EQ(sent.msg, WM_SYSCOMMAND);
    EXPECT_EQ(sent.wParam, SC_CLOSE);
    EXPECT_EQ(sent.lParam, 0);

    // No such window: nothing is closed, and it is still a success.
    EXPECT_EQ(SystemAppClose("No Such Window", "EditorFrame"), kTrue);
    EXPECT_NE(desk->window(sameTitle), nullptr);
    EXPECT_TRUE(boxes().empty());

    faults::arm("SendMessageA");
    // Aimed at the window that is still open, so that there is one to send the message to.
    EXPECT_EQ(SystemAppClose("Report - Editor", "OtherClass"), kFalse);
    expectReported("SystemAppClose");
}

TEST_F(SystemTest, CompactMemoryAndIconsArrange) {
    EXPECT_EQ(SystemCompactMemory(), kTrue);
    EXPECT_EQ(desk->compactCalls(), 1);
    faults::arm("GlobalCompact");
    EXPECT_EQ(SystemCompactMemory(), kFalse);
    expectReported("SystemCompactMemory");

    SystemIconsArrange();
    EXPECT_EQ(desk->arrangeCalls(), 1);
    faults::arm("ArrangeIconicWindows");
    EXPECT_THROW(SystemIconsArrange(), RuntimeError);  // traps nothing
    EXPECT_TRUE(boxes().empty());
}

// --- ending Windows ----------------------------------------------------------------------

using ExitRoutine = void (*)(Flag, Flag, Flag, Flag, const std::string&);

TEST_F(SystemTest, WindowsExitTextsStylesAndFlags) {
    const char* logoff = "Are you sure you want to logoff Windows?";
    const char* shutDown = "Are you sure you want to shut down Windows?";
    const char* restart = "Are you sure you want to restart Windows?";
    // The exit code is 0 for logoff, 1 for shutdown and 2 for restart, and any nonzero force adds
    // 4: a forced restart gives 6. The box style is 20, or 4100 when system modal, plus 256 when
    // No is the default: 20 + 256 = 276 and 4100 + 256 = 4356. Answering No requests no exit, even
    // with force. Without confirmation the exit goes ahead unasked, so the IDNO in the last two
    // rows is never used.
    struct Case {
        ExitRoutine routine;
        Flag force, confirm, yesDefault, systemModal;
        int answer;             // the user's answer when asked
        const char* question;   // null: no box
        UINT style;
        std::vector<UINT> exits;
    } cases[] = {
        {SystemWindowsLogoff, 0, -1, -1, 0, IDYES, logoff, 20, {0}},
        {SystemWindowsLogoff, -1, -1, -1, -1, IDYES, logoff, 4100, {4}},
        {SystemWindowsLogoff, 0, 0, 0, 0, IDYES, nullptr, 0, {0}},
        {SystemWindowsShutDown, 0, -1, 0, 0, IDYES, shutDown, 276, {1}},
        {SystemWindowsShutDown, 1, 1, 0, 1, IDYES, shutDown, 4356, {5}},
        {SystemWindowsShutDown, -1, 0, -1, 0, IDYES, nullptr, 0, {5}},
        // The Yes-default flag counts only as exactly -1: 1 makes No the default.
        {SystemWindowsRestart, 0, -1, 1, 0, IDYES, restart, 276, {2}},
        {SystemWindowsRestart, 0, -1, 1, -1, IDYES, restart, 4356, {2}},
        {SystemWindowsRestart, 0, -1, -1, 0, IDNO, restart, 20, {}},
        {SystemWindowsRestart, -1, -1, -1, 0, IDNO, restart, 20, {}},
        {SystemWindowsRestart, 0, 0, -1, 0, IDNO, nullptr, 0, {2}},
        {SystemWindowsRestart, -1, 0, -1, 0, IDNO, nullptr, 0, {6}},
    };
    size_t exitsBefore = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.question ? c.question : "unconfirmed") << " force "
                                        << c.force << " yes " << c.yesDefault << " modal "
                                        << c.systemModal);
        clearBoxes();
        // Replaces the whole queue, so an answer left unused by an unconfirmed case can't be taken
        // by the next question.
        ui->answers = {c.answer};
        c.routine(c.force, c.confirm, c.yesDefault, c.systemModal, "Leaving");
        if (c.question) {
            ASSERT_EQ(boxes().size(), 1u);
            EXPECT_EQ(boxes()[0].text, c.question);
            EXPECT_EQ(boxes()[0].style, c.style);
            EXPECT_EQ(boxes()[0].caption, "Leaving");
        } else {
            EXPECT_TRUE(boxes().empty());
        }
        // The desktop keeps adding to its list of exit requests, so only those made since the
        // previous case are compared. An empty range means that nothing was requested.
        const std::vector<UINT> exits(desk->exitRequests().begin() + static_cast<long>(exitsBefore),
                                      desk->exitRequests().end());
        EXPECT_EQ(exits, c.exits);
        exitsBefore = desk->exitRequests().size();
    }
}

TEST_F(SystemTest, WindowsExitErrorsAreReportedAndEndNothing) {
    const std::pair<ExitRoutine, const char*> routines[] = {
        {SystemWindowsLogoff, "SystemWindowsLogoff"},
        {SystemWindowsShutDown, "SystemWindowsShutDown"},
        {SystemWindowsRestart, "SystemWindowsRestart"},
    };
    for (const auto& [routine, name] : routines) {
        faults::arm("MsgBox");
        // Confirmation is on, so the question is reached and fails. An unanswered question must
        // not count as Yes.
        routine(kFalse, kTrue, kTrue, kFalse, "Leaving");
        expectReported(name);
        faults::arm("ExitWindowsEx");
        // Confirmation is off, so the routine goes straight to the exit call and fails there.
        routine(kFalse, kFalse, kTrue, kFalse, "Leaving");
        expectReported(name);
    }
    // Checked after the loop, so it covers both failures of all three routines.
    EXPECT_TRUE(desk->exitRequests().empty());
}

#ifndef _WIN32
// What ExitWindowsEx asks of the login manager on Linux, worked out without calling it.
TEST(SessionExitCall, EachFlagNamesItsLoginManagerCall) {
    // Logoff ends the session named by the environment value, or "auto" when that is null, and
    // force changes nothing there. For power-off and reboot the session is ignored, and force
    // turns the last field from true to false. Shutdown and power-off flags together are still one
    // PowerOff, but reboot with shutdown, or the unknown flag 0x40, gives no call at all.
    struct Case {
        UINT flags;
        const char* sessionEnv;
        std::optional<SessionExitCall> call;
    } cases[] = {
        {EWX_LOGOFF, "7", SessionExitCall{"TerminateSession", "7", false}},
        {EWX_LOGOFF | EWX_FORCE, "c2", SessionExitCall{"TerminateSession", "c2", false}},
        {EWX_LOGOFF, nullptr, SessionExitCall{"TerminateSession", "auto", false}},
        {EWX_LOGOFF, "", SessionExitCall{"TerminateSession", "auto", false}},
        {EWX_SHUTDOWN, "7", SessionExitCall{"PowerOff", "", true}},
        {EWX_SHUTDOWN | EWX_FORCE, "7", SessionExitCall{"PowerOff", "", false}},
        {EWX_POWEROFF, nullptr, SessionExitCall{"PowerOff", "", true}},
        {EWX_SHUTDOWN | EWX_POWEROFF | EWX_FORCE, nullptr, SessionExitCall{"PowerOff", "", false}},
        {EWX_REBOOT, nullptr, SessionExitCall{"Reboot", "", true}},
        {EWX_REBOOT | EWX_FORCE, nullptr, SessionExitCall{"Reboot", "", false}},
        {EWX_REBOOT | EWX_SHUTDOWN, nullptr, std::nullopt},
        {0x40, nullptr, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sessionExitCall(c.flags, c.sessionEnv), c.call) << "flags " << c.flags;
}
#endif

}  // namespace
}  // namespace wendrix
