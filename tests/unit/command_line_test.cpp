// The command line: what each platform's options mean, and the task commands on the sim
// desktop with what they print and their exit statuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app.h"
#include "core/command_line.h"
#include "platform/errors/faults.h"
#include "platform/winsys/win_constants.h"
#include "support/desktop_fixture.h"

namespace wendrix {
namespace {

struct Recorded : Console {
    std::string outText, errText;
    void out(std::string_view t) override { outText += t; }
    void err(std::string_view t) override { errText += t; }
};

using Args = std::vector<std::string>;

TEST(CommandLine, LinuxOptions) {
    const struct {
        Args args;
        CommandKind kind;
        Args titles;
        std::string rest;
    } cases[] = {
        {{}, CommandKind::Window, {}, ""},
        {{"/autohide"}, CommandKind::Window, {}, "/autohide"},
        {{"/AUTOHIDE", "extra"}, CommandKind::Window, {}, "/AUTOHIDE extra"},
        {{"--help"}, CommandKind::Help, {}, ""},
        {{"-h"}, CommandKind::Help, {}, ""},
        {{"--list", "--help"}, CommandKind::Help, {}, ""},
        {{"--version"}, CommandKind::Version, {}, ""},
        {{"--list"}, CommandKind::List, {}, ""},
        {{"--json", "--list", "--hidden"}, CommandKind::List, {}, ""},
        {{"--hide", "Notepad", "Mail"}, CommandKind::Hide, {"Notepad", "Mail"}, ""},
        {{"--hide", "--yes", "Program Manager"}, CommandKind::Hide, {"Program Manager"}, ""},
        {{"--hide", "--", "-odd-", "--list"}, CommandKind::Hide, {"-odd-", "--list"}, ""},
        {{"--unhide", "Notepad"}, CommandKind::Unhide, {"Notepad"}, ""},
        {{"--raise", "Notepad"}, CommandKind::Raise, {"Notepad"}, ""},
        {{"--bogus"}, CommandKind::UsageError, {}, ""},
        {{"--hide"}, CommandKind::UsageError, {}, ""},
        {{"--raise", "a", "b"}, CommandKind::UsageError, {}, ""},
        {{"--list", "title"}, CommandKind::UsageError, {}, ""},
        {{"--list", "--hide", "x"}, CommandKind::UsageError, {}, ""},
        {{"--json"}, CommandKind::UsageError, {}, ""},
        {{"--unhide", "--yes", "x"}, CommandKind::UsageError, {}, ""},
        {{"-display"}, CommandKind::UsageError, {}, ""},
        {{"--bogus", "--help"}, CommandKind::UsageError, {}, ""},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += "[" + a + "]";
        SCOPED_TRACE(shown);
        const Command got = ParseCommandLine(c.args);
        EXPECT_EQ(got.kind, c.kind);
        EXPECT_EQ(got.titles, c.titles);
        EXPECT_EQ(got.rest, c.rest);
        EXPECT_EQ(got.error.empty(), c.kind != CommandKind::UsageError) << got.error;
    }
    const Command display = ParseCommandLine({"-display", ":7", "--demo"});
    EXPECT_EQ(display.display, ":7");
    EXPECT_TRUE(display.demo);
    EXPECT_EQ(ParseCommandLine({"--display=:8"}).display, ":8");
    EXPECT_TRUE(ParseCommandLine({"--verbose", "--list"}).verbose);
    const Command list = ParseCommandLine({"--list", "--hidden", "--json"});
    EXPECT_TRUE(list.hidden && list.json);
}

TEST(CommandLine, WindowsSwitches) {
    const struct {
        Args args;
        CommandKind kind;
        Args titles;
    } cases[] = {
        {{}, CommandKind::Window, {}},
        {{"/AUTOHIDE"}, CommandKind::Window, {}},
        {{"hello", "/LIST"}, CommandKind::Window, {}},
        {{"/?"}, CommandKind::Help, {}},
        {{"/list"}, CommandKind::List, {}},
        {{"/List", "/hidden", "/JSON"}, CommandKind::List, {}},
        {{"/LIST", "extra"}, CommandKind::UsageError, {}},
        {{"/HIDE", "Untitled - Notepad", "Mail"}, CommandKind::Hide, {"Untitled - Notepad", "Mail"}},
        {{"/hide", "/yes", "Program Manager"}, CommandKind::Hide, {"Program Manager"}},
        {{"/HIDE"}, CommandKind::UsageError, {}},
        {{"/UNHIDE", "Mail"}, CommandKind::Unhide, {"Mail"}},
        {{"/RAISE", "Mail"}, CommandKind::Raise, {"Mail"}},
        {{"/RAISE"}, CommandKind::UsageError, {}},
        {{"/HIDE", "x", "/?"}, CommandKind::Help, {}},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += "[" + a + "]";
        SCOPED_TRACE(shown);
        const Command got = ParseWindowsCommandLine(c.args);
        EXPECT_EQ(got.kind, c.kind);
        EXPECT_EQ(got.titles, c.titles);
    }
    EXPECT_TRUE(ParseWindowsCommandLine({"/LIST", "/hidden"}).hidden);
    EXPECT_TRUE(ParseWindowsCommandLine({"/HIDE", "/YES", "x"}).yes);
}

TEST(CommandLine, TextsNameEveryOption) {
    for (const char* option : {"--list", "--hidden", "--json", "--hide", "--yes", "--unhide", "--raise",
                               "-display", "--demo", "--verbose", "--help", "-h", "--version", "/autohide", "Exit status"})
        EXPECT_NE(UsageText().find(option), std::string::npos) << option;
    for (const char* option : {"/LIST", "/HIDDEN", "/JSON", "/HIDE", "/YES", "/UNHIDE", "/RAISE", "/AUTOHIDE", "/?"})
        EXPECT_NE(WindowsUsageText().find(option), std::string::npos) << option;
    EXPECT_EQ(VersionText(), "wendrix 1.30.0");
    EXPECT_EQ(JsonString("a\"b\\c\nd\x01\xC3\xA4"), "\"a\\\"b\\\\c\\nd\\u0001\xC3\xA4\"");
    EXPECT_EQ(ListLine("two\nlines\ttab"), "two lines tab");
}

class TaskCommandTest : public testing::DesktopTest {
protected:
    int run(const Args& args) {
        console = Recorded{};
        const Command command = ParseCommandLine(args);
        return RunTaskCommand(command, console);
    }
    Recorded console;
};

TEST_F(TaskCommandTest, ListIsTheMainWindowsListInItsOrder) {
    desk->addWindow("notepad");
    desk->addWindow("Calculator");
    desk->addWindow("Ketravo Wendrix");  // another copy's main window is not listed
    desk->addWindow("two\nlines");
    desk->addWindow("Hidden Tool", false);
    desk->addWindow("");  // untitled
    EXPECT_EQ(run({"--list"}), 0);
    EXPECT_EQ(console.outText, "Calculator\nnotepad\ntwo lines\n");
    EXPECT_EQ(console.errText, "");
    EXPECT_EQ(run({"--list", "--hidden"}), 0);
    EXPECT_EQ(console.outText, "Hidden Tool\n");
    EXPECT_EQ(desk->window(desk->FindWindowA(nullptr, "Hidden Tool"))->visible, false);
}

TEST_F(TaskCommandTest, JsonNamesTheProcessAndTheProgramOfEachWindow) {
    const DWORD editor = desk->addProcess("/usr/bin/gedit");
    desk->addWindow("Notes \"today\"", true, "gedit", editor);
    desk->addWindow("Orphan", true, "x", 0);
    EXPECT_EQ(run({"--list", "--json"}), 0);
    EXPECT_EQ(console.outText,
              "[\n"
              "  {\"title\": \"Notes \\\"today\\\"\", \"visible\": true, \"pid\": " + std::to_string(editor) +
                  ", \"program\": \"/usr/bin/gedit\"},\n"
              "  {\"title\": \"Orphan\", \"visible\": true, \"pid\": null, \"program\": null}\n"
              "]\n");
    EXPECT_EQ(run({"--list", "--hidden", "--json"}), 0);
    EXPECT_EQ(console.outText, "[]\n");
}

TEST_F(TaskCommandTest, HideAndUnhideUseTheMainWindowsRulesAndSayWhatFailed) {
    const HWND report = desk->addWindow("Report");
    const HWND shout = desk->addWindow("REPORT");
    const HWND mail = desk->addWindow("Mail");
    EXPECT_EQ(run({"--hide", "REPORT", "Mail"}), 0);
    EXPECT_EQ(console.errText, "");
    EXPECT_FALSE(desk->IsWindowVisible(shout));  // the exact letter case first
    EXPECT_TRUE(desk->IsWindowVisible(report));
    EXPECT_FALSE(desk->IsWindowVisible(mail));

    EXPECT_EQ(run({"--hide", "Missing", "Report"}), 1);
    EXPECT_EQ(console.errText, "wendrix: no window is titled \"Missing\"\n");
    EXPECT_FALSE(desk->IsWindowVisible(report));  // the other titles are still handled

    EXPECT_EQ(run({"--hide", "Mail"}), 1);
    EXPECT_EQ(console.errText, "wendrix: The task \"Mail\" could not be found or is already hidden.\n");

    EXPECT_EQ(run({"--unhide", "Mail", "Missing"}), 1);
    EXPECT_TRUE(desk->IsWindowVisible(mail));
    EXPECT_EQ(console.errText, "wendrix: no window is titled \"Missing\"\n");
    EXPECT_EQ(run({"--unhide", "Mail"}), 0);  // already visible: said, and no failure
    EXPECT_EQ(console.errText, "wendrix: The task \"Mail\" is already visible.\n");
}

TEST_F(TaskCommandTest, ProgramManagerIsHiddenOnlyWithYes) {
    const HWND shell = desk->addWindow("Program Manager");
    EXPECT_EQ(run({"--hide", "Program Manager"}), 1);
    EXPECT_TRUE(desk->IsWindowVisible(shell));
    EXPECT_EQ(console.errText,
              "wendrix: \"Program Manager\" is the desktop's own window and was left as it is; hide it with --yes\n");
    EXPECT_EQ(run({"--hide", "--yes", "Program Manager"}), 0);
    EXPECT_FALSE(desk->IsWindowVisible(shell));
    EXPECT_EQ(console.errText, "");
}

TEST_F(TaskCommandTest, RaiseBringsTheWindowToTheTop) {
    const HWND below = desk->addWindow("Below");
    desk->addWindow("Above");
    EXPECT_EQ(run({"--raise", "below"}), 0);
    EXPECT_EQ(desk->GetWindow(0, GW_HWNDFIRST), below);
    EXPECT_EQ(run({"--raise", "Nowhere"}), 1);
    EXPECT_EQ(console.errText, "wendrix: no window is titled \"Nowhere\"\n");
}

// A desktop that did not bring the window up (GNOME: it did not get the focus) is a failure, said.
TEST_F(TaskCommandTest, ARaiseTheDesktopRefusedIsSaidAndEndsWithStatusOne) {
    struct Refusing : SimDesktop {
        BOOL BringWindowToTop(HWND) override { return 0; }
    };
    auto refusing = std::make_shared<Refusing>();
    refusing->addWindow("Stubborn");
    setWindowSystem(refusing);
    EXPECT_EQ(run({"--raise", "Stubborn"}), 1);
    EXPECT_EQ(console.errText, "wendrix: the desktop did not bring \"Stubborn\" to the top\n");
    setWindowSystem(desk);
}

TEST_F(TaskCommandTest, AFailureOfTheWindowSystemIsSaidAndEndsWithStatusOne) {
    desk->addWindow("Report");
    for (const Args& args : {Args{"--list"}, Args{"--list", "--json"}, Args{"--hide", "Report"},
                             Args{"--unhide", "Report"}, Args{"--raise", "Report"}}) {
        SCOPED_TRACE(args.front());
        faults::arm("GetWindow", 1000, "The desktop does not answer", 100);
        faults::arm("FindWindowA", 1000, "The desktop does not answer", 100);
        EXPECT_EQ(run(args), 1);
        EXPECT_EQ(console.errText, "wendrix: The desktop does not answer\n");
        faults::clear();
    }
}

}  // namespace
}  // namespace wendrix
