// Start-up, the command line, the error box and NewLines.
#include <gtest/gtest.h>

#include "core/app.h"
#include "core/errors.h"
#include "platform/errors/faults.h"
#include "support/desktop_fixture.h"
#include "ui/main/frm_main.h"

namespace wendrix {
namespace {

using CoreTest = testing::DesktopTest;

// Drives the application's start and end and its error box through the desktop fixture, which
// records the boxes shown and the calls that would end the process. The error box is checked both
// by its finished text and by what happens when showing it fails. The start-up tests pass a
// command line to start and then look at whether a main window exists and whether an exit was
// asked for. Injected MsgBox faults are used up call by call, so their number decides which box
// fails and which one is still shown.
TEST_F(CoreTest, ErrorBoxTextPieceByPiece) {
    ErrReport("LBOX", "LBoxSort", 5, "Invalid procedure call or argument");
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text,
              "A program error has occured:\r"
              "\"Invalid procedure call or argument\", error number 5\r\r"
              "Module: LBOX\r"
              "Procedure: LBoxSort\r\r"
              "The error occurred at 3:07:09pm\r"
              "on 11/6/1999\r\r"
              "Please log error information.");
    EXPECT_EQ(boxes()[0].style, 16u);
    EXPECT_EQ(boxes()[0].caption, "Ketravo Wendrix");
}

TEST_F(CoreTest, ErrorBoxClockAndNumberFormats) {
    // Midnight and noon are both written as 12, with am and pm. Minutes and seconds have two
    // digits, but the hour, month and day are not padded.
    struct Case { int hour, min, sec; const char* time; } cases[] = {
        {0, 5, 3, "12:05:03am"}, {9, 0, 0, "9:00:00am"}, {12, 30, 59, "12:30:59pm"}, {23, 59, 1, "11:59:01pm"},
    };
    for (const auto& c : cases) {
        std::tm t{};
        // std::tm counts years from 1900 and months from 0, so month 0 and day 2 must come out as
        // 1/2/2026.
        t.tm_year = 2026 - 1900;
        t.tm_mon = 0;
        t.tm_mday = 2;
        t.tm_hour = c.hour;
        t.tm_min = c.min;
        t.tm_sec = c.sec;
        // The lowest int is written as a subtraction because 2147483648 does not fit an int, so
        // negating it would give a wider type.
        const std::string text = ErrReportText("m", "p", -2147483647 - 1, "d", t);
        EXPECT_NE(text.find(std::string("at ") + c.time + "\ron 1/2/2026\r"), std::string::npos) << text;
        EXPECT_NE(text.find("error number -2147483648\r"), std::string::npos);
    }
}

TEST_F(CoreTest, ErrorBoxThatFailsFallsBackAndReturns) {
    // Only the first box fails. The second one gets through and tells why the first could not be
    // shown, not the error that was being reported.
    faults::arm("MsgBox", 7, "Out of memory");
    ErrReport("INI", "IniPrivateWrite", 5, "lost");
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "Error: 7 - Out of memory");
    EXPECT_EQ(boxes()[0].caption, "Error Handler Error");
    EXPECT_EQ(boxes()[0].style, 16u);
    // Now the second box fails as well. ErrReport must still return normally, since it is called
    // where errors are already being handled.
    faults::arm("MsgBox", 7, "Out of memory", 2);
    EXPECT_NO_THROW(ErrReport("INI", "IniPrivateWrite", 5, "lost"));
}

TEST_F(CoreTest, NewLines) {
    EXPECT_EQ(NewLines(1), "\r\n");
    EXPECT_EQ(NewLines(3), "\r\n\r\n\r\n");
    // Zero and negative counts give an empty text and raise no error.
    EXPECT_EQ(NewLines(0), "");
    EXPECT_EQ(NewLines(-4), "");
}

TEST_F(CoreTest, SettingsPathBesideTheExecutable) {
    EXPECT_EQ(IniFilePath("/opt/wendrix", "wendrix"), std::string("/opt/wendrix") + kPathSeparator + "wendrix.INI");
    // The root already ends in a separator, and the path must not get a second one.
    const std::string root(1, kPathSeparator);
    EXPECT_EQ(IniFilePath(root, "wendrix"), root + "wendrix.INI");
#ifdef _WIN32
    EXPECT_EQ(IniFilePath("C:\\", "Wendrix"), "C:\\Wendrix.INI");
#endif
}

TEST_F(CoreTest, CommandLineChoosesTheAutoHidePassOrTheMainWindow) {
    struct Case { const char* line; bool autoHide; } cases[] = {
        {"", false}, {"/AUTOHIDE", true}, {"/autohide", true}, {"  /AutoHide  ", true},
        {"/AUTOHIDE now", false}, {"AUTOHIDE", false}, {"/AUTOHIDEX", false},
    };
    for (const auto& c : cases) {
        // The count has to start at 0 in each round, because an exit recorded in an earlier round
        // would pass for one in this round.
        exitCalls = 0;
        start(c.line);
        EXPECT_EQ(mainWindow() == nullptr, c.autoHide) << '"' << c.line << '"';
        EXPECT_EQ(exitCalls > 0, c.autoHide) << '"' << c.line << '"';
        // A main window left open would spoil the check for null in the next round.
        if (mainWindow()) mainWindow()->unload();
    }
}

TEST_F(CoreTest, ClosingTheMainWindowEndsTheProcessOnce) {
    start();
    ASSERT_NE(mainWindow(), nullptr);
    mainWindow()->mnuFileExit.userClick();
    EXPECT_EQ(mainWindow(), nullptr);
    EXPECT_EQ(exitCalls, 1);
    EXPECT_EQ(lastExitCode, 0);
    AppExit();  // with no main window: ends without a second unload
    EXPECT_EQ(exitCalls, 2);
}

TEST_F(CoreTest, AnErrorEscapingAnEventHandlerIsReportedNotFatal) {
    start();
    ASSERT_NE(mainWindow(), nullptr);
    // The fault is spent on the warning, so the box that reports the escaped error can be shown.
    // That is why exactly one box is expected, with the warning's failure as its text.
    faults::arm("MsgBox", 5, "box failed");  // the locked-clipboard warning cannot be shown
    ui->clipboardLocked = true;
    EXPECT_NO_THROW(mainWindow()->mnuEditCopyList.userClick());
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].text.find("\"box failed\", error number 5"), std::string::npos);
    EXPECT_NE(boxes()[0].text.find("Module: frmMain\rProcedure: Event\r"), std::string::npos);
    EXPECT_NE(mainWindow(), nullptr);
}

}  // namespace
}  // namespace wendrix
