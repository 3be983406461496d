// The command line: what each platform's options mean, and the task commands on the sim
// desktop with what they print and their exit statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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
        {{"/AUTOHIDE"}, CommandKind::Window, {}, "/AUTOHIDE"},
        // A word the program does not take is a mistake, never the main window.
        {{"/AUTOHIDE", "extra"}, CommandKind::UsageError, {}, ""},
        {{"Twin"}, CommandKind::UsageError, {}, ""},
        {{"--", "foo"}, CommandKind::UsageError, {}, ""},
        {{"--demo", "x"}, CommandKind::UsageError, {}, ""},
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
        {{"/autohide"}, CommandKind::Window, {}},
        {{"/AUTOHIDE", "extra"}, CommandKind::UsageError, {}},
        {{"hello", "/LIST"}, CommandKind::UsageError, {}},
        {{"Twin"}, CommandKind::UsageError, {}},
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
    EXPECT_EQ(ParseWindowsCommandLine({"/autohide"}).rest, "/autohide");
    EXPECT_TRUE(ParseWindowsCommandLine({"/HIDE", "/YES", "x"}).yes);
}

TEST(CommandLine, TextsNameEveryOption) {
    for (const char* option : {"--list", "--hidden", "--json", "--hide", "--yes", "--unhide", "--raise",
                               "-display", "--demo", "--verbose", "--help", "-h", "--version", "/autohide", "Exit status"})
        EXPECT_NE(UsageText().find(option), std::string::npos) << option;
    for (const char* option : {"/LIST", "/HIDDEN", "/JSON", "/HIDE", "/YES", "/UNHIDE", "/RAISE", "/AUTOHIDE", "/?"})
        EXPECT_NE(WindowsUsageText().find(option), std::string::npos) << option;
    EXPECT_EQ(VersionText(), "wendrix 1.30.0");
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
              "  {\"title\":\"Notes \\\"today\\\"\",\"visible\":true,\"pid\":" + std::to_string(editor) +
                  ",\"program\":\"/usr/bin/gedit\"},\n"
              "  {\"title\":\"Orphan\",\"visible\":true,\"pid\":null,\"program\":null}\n"
              "]\n");
    EXPECT_EQ(run({"--list", "--hidden", "--json"}), 0);
    EXPECT_EQ(console.outText, "[]\n");
}

// Invalid UTF-8 (X11 titles are bytes) and a lone surrogate half (a Windows title, kept as
// WTF-8) come out of --json as U+FFFD, so that every JSON reader takes the list.
TEST_F(TaskCommandTest, JsonIsAlwaysValidUtf8) {
    desk->addWindow("bad\xff\xfe");
    desk->addWindow("Sur\xED\xA0\x80" "B");
    desk->addWindow("tab\there \xC3\xA4");
    EXPECT_EQ(run({"--list", "--json"}), 0);
    const nlohmann::json list = nlohmann::json::parse(console.outText);  // throws on invalid UTF-8
    std::vector<std::string> titles;
    for (const auto& task : list) titles.push_back(task["title"]);
    EXPECT_EQ(titles, (std::vector<std::string>{"bad\xEF\xBF\xBD\xEF\xBF\xBD", "Sur\xEF\xBF\xBD" "B",
                                                 "tab\there \xC3\xA4"}));
}

// Choosing, acting and the exit status, on one desktop: "Report" below "REPORT", a hidden
// "Notes", a title with a tab, and hidden windows that the hidden view does not offer.
TEST_F(TaskCommandTest, EachCommandChoosesActsAndEndsWithItsStatus) {
    const struct Case {
        Args args;
        int status;
        std::string err;
        std::vector<std::string> hiddenAfter;  // besides the ones not offered
        std::string topAfter;
    } cases[] = {
        {{"--hide", "REPORT"}, 0, "", {"Notes", "REPORT"}, "tab\there"},
        {{"--hide", "report"}, 0, "", {"Notes", "REPORT"}, "tab\there"},  // the upper one
        {{"--hide", "Report", "Mail"}, 0, "", {"Mail", "Notes", "Report"}, "tab\there"},
        {{"--hide", "Missing", "Report"}, 1, "wendrix: no window is titled \"Missing\"\n", {"Notes", "Report"}, "tab\there"},
        {{"--hide", "Notes"}, 1, "wendrix: The task \"Notes\" could not be found or is already hidden.\n", {"Notes"}, "tab\there"},
        {{"--hide", "tab here"}, 0, "", {"Notes", "tab\there"}, "tab\there"},  // the title as listed
        {{"--unhide", "Notes"}, 0, "", {}, "tab\there"},
        {{"--unhide", "notes"}, 0, "", {}, "tab\there"},
        {{"--unhide", "Mail"}, 1, "wendrix: The task \"Mail\" is already visible.\n", {"Notes"}, "tab\there"},
        {{"--unhide", "Default IME"}, 1, "wendrix: no window is titled \"Default IME\"\n", {"Notes"}, "tab\there"},
        {{"--unhide", "Owned Dialog"}, 1, "wendrix: no window is titled \"Owned Dialog\"\n", {"Notes"}, "tab\there"},
        {{"--hide", "Owned Dialog"}, 1, "wendrix: no window is titled \"Owned Dialog\"\n", {"Notes"}, "tab\there"},
        {{"--raise", "Report"}, 0, "", {"Notes"}, "Report"},  // not "REPORT", which is above it
        {{"--raise", "report"}, 0, "", {"Notes"}, "REPORT"},
        {{"--raise", "tab here"}, 0, "", {"Notes"}, "tab\there"},
        {{"--raise", "Notes"}, 1, "wendrix: \"Notes\" is hidden; unhide it first\n", {"Notes"}, "tab\there"},
        {{"--raise", "Nowhere"}, 1, "wendrix: no window is titled \"Nowhere\"\n", {"Notes"}, "tab\there"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += "[" + a + "]";
        SCOPED_TRACE(shown);
        desk = std::make_shared<SimDesktop>();
        setWindowSystem(desk);
        const HWND owner = desk->addWindow("Owner");
        const HWND ime = desk->addWindow("Default IME", false);
        desk->window(ime)->style = WS_POPUP | WS_DISABLED;
        desk->window(desk->addWindow("Owned Dialog", false))->owner = owner;
        desk->addWindow("Mail");
        desk->addWindow("Notes", false);
        desk->addWindow("Report");
        desk->addWindow("REPORT");
        desk->addWindow("tab\there");
        EXPECT_EQ(run(c.args), c.status);
        EXPECT_EQ(console.errText, c.err);
        std::vector<std::string> hidden;
        for (const HWND h : desk->zOrder()) {
            const SimDesktop::Window& w = *desk->window(h);
            if (!w.visible && w.title != "Default IME" && w.title != "Owned Dialog") hidden.push_back(w.title);
        }
        std::sort(hidden.begin(), hidden.end());
        EXPECT_EQ(hidden, c.hiddenAfter);
        EXPECT_EQ(desk->window(desk->topWindow())->title, c.topAfter);
        EXPECT_FALSE(desk->IsWindowVisible(ime));
    }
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
