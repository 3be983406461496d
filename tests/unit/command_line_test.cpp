// The command line: what each platform's options mean, and the task commands on the sim
// desktop with what they print and their exit statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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

// Checks the command line in two stages: the parsers turn arguments into a Command, and
// RunTaskCommand carries one out on the simulated desktop. The parser tests are tables of
// arguments and expected fields, one for each platform's style of options. The task tests set up
// windows, go through run, and then look at the exit status, at the two texts this console
// collects and at the state of the windows. Output and error text are kept apart, so a test can
// tell on which of the two a message was written.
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
        // The options scripts choose windows by.
        {{"--hide", "--class", "chat"}, CommandKind::Hide, {}, ""},
        {{"--hide", "--id=0x1a00003", "--pid", "42"}, CommandKind::Hide, {}, ""},
        {{"--unhide", "--all"}, CommandKind::Unhide, {}, ""},
        {{"--hide", "--all", "--match", "substring", "chat"}, CommandKind::Hide, {"chat"}, ""},
        {{"--hide", "--wait", "10", "Mail"}, CommandKind::Hide, {"Mail"}, ""},
        {{"--raise", "--id", "7"}, CommandKind::Raise, {}, ""},
        {{"--list", "--long"}, CommandKind::List, {}, ""},
        {{"--hide", "--all"}, CommandKind::UsageError, {}, ""},
        {{"--list", "--long", "--json"}, CommandKind::UsageError, {}, ""},
        {{"--list", "--class", "x"}, CommandKind::UsageError, {}, ""},
        {{"--hide", "--pid", "abc", "x"}, CommandKind::UsageError, {}, ""},
        {{"--hide", "--pid", "0", "x"}, CommandKind::UsageError, {}, ""},
        {{"--hide", "--wait", "-1", "x"}, CommandKind::UsageError, {}, ""},
        {{"--hide", "--match", "fuzzy", "x"}, CommandKind::UsageError, {}, ""},
        {{"--hide", "--match", "regex", "(unclosed"}, CommandKind::UsageError, {}, ""},
        {{"--raise", "--all", "x"}, CommandKind::UsageError, {}, ""},
        {{"--raise", "--class", "x", "a", "b"}, CommandKind::UsageError, {}, ""},
        {{"--hide", "--id"}, CommandKind::UsageError, {}, ""},
        {{"--hide", "--ID", "7"}, CommandKind::UsageError, {}, ""},
        {{"--hide", "--all=1", "x"}, CommandKind::UsageError, {}, ""},
        {{"/autohide", "--wait", "10", "--no-prompt"}, CommandKind::Window, {}, "/autohide"},
        {{"--no-prompt"}, CommandKind::UsageError, {}, ""},
        {{"--wait", "10"}, CommandKind::UsageError, {}, ""},
        {{"--hide", "--no-prompt", "x"}, CommandKind::UsageError, {}, ""},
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
    const Command chosen = ParseCommandLine(
        {"--hide", "--id", "a", "--id=b", "--class", "chat", "--pid", "42", "--match", "regex", "^x", "--all", "--wait=3"});
    EXPECT_EQ(chosen.ids, (Args{"a", "b"}));
    EXPECT_EQ(chosen.classes, (Args{"chat"}));
    EXPECT_EQ(chosen.pids, (std::vector<DWORD>{42}));
    EXPECT_EQ(chosen.match, TitleMatch::Regex);
    EXPECT_TRUE(chosen.all && ChoosesBySelectors(chosen));
    EXPECT_EQ(chosen.waitSeconds, 3);
    EXPECT_FALSE(ChoosesBySelectors(ParseCommandLine({"--hide", "--wait", "3", "x"})));
    const Command autoHide = ParseCommandLine({"--wait=20", "/AUTOHIDE", "--no-prompt"});
    EXPECT_EQ(autoHide.waitSeconds, 20);
    EXPECT_TRUE(autoHide.noPrompt);
    const Command windowsAutoHide = ParseWindowsCommandLine({"/autohide", "/wait", "7"});
    EXPECT_EQ(windowsAutoHide.waitSeconds, 7);
    EXPECT_EQ(windowsAutoHide.rest, "/autohide");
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
        {{"/HIDE", "/CLASS", "chat", "/ALL"}, CommandKind::Hide, {}},
        {{"/unhide", "/all"}, CommandKind::Unhide, {}},
        {{"/HIDE", "/Wait", "10", "Mail"}, CommandKind::Hide, {"Mail"}},
        {{"/RAISE", "/ID", "123"}, CommandKind::Raise, {}},
        {{"/HIDE", "/MATCH", "regex", "^Mail"}, CommandKind::Hide, {"^Mail"}},
        {{"/LIST", "/LONG"}, CommandKind::List, {}},
        {{"/LIST", "/LONG", "/JSON"}, CommandKind::UsageError, {}},
        {{"/HIDE", "/PID", "x", "Mail"}, CommandKind::UsageError, {}},
        {{"/HIDE", "/ALL"}, CommandKind::UsageError, {}},
        {{"/AUTOHIDE", "/WAIT", "10", "/no-prompt"}, CommandKind::Window, {}},
        {{"/AUTOHIDE", "/WAIT"}, CommandKind::UsageError, {}},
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
    const Command chosen = ParseWindowsCommandLine({"/hide", "/id", "0x42", "/PID", "7", "/wait", "5", "Mail"});
    EXPECT_EQ(chosen.ids, (Args{"0x42"}));
    EXPECT_EQ(chosen.pids, (std::vector<DWORD>{7}));
    EXPECT_EQ(chosen.waitSeconds, 5);
    EXPECT_EQ(chosen.titles, (Args{"Mail"}));
    EXPECT_TRUE(ParseWindowsCommandLine({"/HIDE", "/YES", "x"}).yes);
}

TEST(CommandLine, TextsNameEveryOption) {
    for (const char* option : {"--list", "--hidden", "--json", "--hide", "--yes", "--unhide", "--raise",
                               "-display", "--demo", "--verbose", "--help", "-h", "--version", "/autohide", "Exit status",
                               "--long", "--id", "--class", "--pid", "--match", "--all", "--wait"})
        EXPECT_NE(UsageText().find(option), std::string::npos) << option;
    for (const char* option : {"/LIST", "/HIDDEN", "/JSON", "/HIDE", "/YES", "/UNHIDE", "/RAISE", "/AUTOHIDE", "/?",
                               "/LONG", "/ID", "/CLASS", "/PID", "/MATCH", "/ALL", "/WAIT"})
        EXPECT_NE(WindowsUsageText().find(option), std::string::npos) << option;
    EXPECT_EQ(VersionText(), "wendrix 1.30.0");
    EXPECT_EQ(ListLine("two\nlines\ttab"), "two lines tab");
}

class TaskCommandTest : public testing::DesktopTest {
protected:
    int run(const Args& args) {
        // A fresh console for each run, so the texts checked afterwards come from that run alone
        // and not from earlier ones in the same test.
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
    // Calculator comes before notepad, although notepad was added first. The untitled window and
    // the hidden one leave no line at all.
    EXPECT_EQ(console.outText, "Calculator\nnotepad\ntwo lines\n");
    EXPECT_EQ(console.errText, "");
    EXPECT_EQ(run({"--list", "--hidden"}), 0);
    // --hidden replaces the visible windows with the hidden ones; it does not add them to the
    // list.
    EXPECT_EQ(console.outText, "Hidden Tool\n");
    // Listing hidden windows must not show them as a side effect.
    EXPECT_EQ(desk->window(desk->FindWindowA(nullptr, "Hidden Tool"))->visible, false);
}

TEST_F(TaskCommandTest, JsonAndTheLongListTellWhatTheDesktopTells) {
    const DWORD editor = desk->addProcess("/usr/bin/gedit");
    const HWND notes = desk->addWindow("Notes \"today\"", true, "gedit", editor);
    desk->window(notes)->desktop = 2;
    desk->window(notes)->machine = "remote.example";
    desk->window(notes)->rect = RECT{10, 20, 110, 70};
    desk->addWindow("Orphan", true, "", 0);
    EXPECT_EQ(run({"--list", "--json"}), 0);
    EXPECT_EQ(console.outText,
              "[\n"
              "  {\"title\":\"Notes \\\"today\\\"\",\"visible\":true,\"pid\":" + std::to_string(editor) +
                  ",\"program\":\"/usr/bin/gedit\",\"id\":\"" + std::to_string(notes) +
                  "\",\"class\":\"gedit\",\"desktop\":2,\"x\":10,\"y\":20,\"width\":100,\"height\":50,"
                  "\"machine\":\"remote.example\"},\n"
              "  {\"title\":\"Orphan\",\"visible\":true,\"pid\":null,\"program\":null,\"id\":\"" +
                  std::to_string(notes + 1) +
                  "\",\"class\":null,\"desktop\":null,\"x\":100,\"y\":100,\"width\":300,\"height\":200,"
                  "\"machine\":null}\n"
              "]\n");
    EXPECT_EQ(run({"--list", "--hidden", "--json"}), 0);
    EXPECT_EQ(console.outText, "[]\n");

    EXPECT_EQ(run({"--list", "--long"}), 0);
    EXPECT_EQ(console.outText,
              "ID   STATE    PID  DESKTOP  X    Y    WIDTH  HEIGHT  CLASS  TITLE\n"
              "256  visible  " + std::to_string(editor) + "  2        10   20   100    50      gedit  Notes \"today\"\n"
              "257  visible  -    -        100  100  300    200     -      Orphan\n");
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

// The options scripts choose windows by, on one desktop: two chat windows of one process
// (Bob's above Alice's), an editor and its hidden notes of another, "Report" below "REPORT".
// "{Editor}" in an argument stands for the editor's id.
TEST_F(TaskCommandTest, ScriptsChooseByIdClassProcessAndMatch) {
    const struct Case {
        Args args;
        int status;
        std::string err;
        std::vector<std::string> hiddenAfter;
        std::string topAfter = "REPORT";
    } cases[] = {
        {{"--hide", "--class", "chat"}, 0, "", {"Chat - Bob", "Notes"}},
        {{"--hide", "--class=CHAT", "--all"}, 0, "", {"Chat - Alice", "Chat - Bob", "Notes"}},
        {{"--hide", "--pid", "{pid:gedit}", "--all"}, 0, "", {"Editor", "Notes"}},
        {{"--hide", "--match", "substring", "chat", "--all"}, 0, "", {"Chat - Alice", "Chat - Bob", "Notes"}},
        {{"--hide", "--match", "regex", "^chat - (alice|carol)$", "--all"}, 0, "", {"Chat - Alice", "Notes"}},
        {{"--hide", "--match", "exact", "report"}, 1, "wendrix: no window is titled \"report\"\n", {"Notes"}},
        {{"--hide", "--match", "nocase", "report"}, 0, "", {"Notes", "REPORT"}},
        {{"--hide", "--all", "Report"}, 0, "", {"Notes", "REPORT", "Report"}},
        // Without --all each repeated title takes one more window; with it, none is left.
        {{"--hide", "--all", "Report", "Report"}, 1, "wendrix: The task \"Report\" is already hidden.\n",
         {"Notes", "REPORT", "Report"}},
        {{"--hide", "--match", "nocase", "Report", "Report"}, 0, "", {"Notes", "REPORT", "Report"}},
        {{"--hide", "--id", "{Editor}"}, 0, "", {"Editor", "Notes"}},
        {{"--hide", "--id", "99999"}, 1, "wendrix: no window has the id 99999\n", {"Notes"}},
        {{"--hide", "--id", "{Editor:hex}"}, 0, "", {"Editor", "Notes"}},  // the number in hex
        {{"--hide", "--class", "gedit", "Notes"}, 1, "wendrix: The task \"Notes\" is already hidden.\n", {"Notes"}},
        {{"--hide", "--class", "chat", "--all", "Program Manager"}, 1, "wendrix: no window is titled \"Program Manager\"\n", {"Notes"}},
        {{"--unhide", "--all"}, 0, "", {}},
        {{"--unhide", "--class", "gedit"}, 0, "", {}},
        {{"--unhide", "--class", "chat"}, 1, "wendrix: Every window chosen is already visible.\n", {"Notes"}},
        {{"--raise", "--class", "gedit"}, 0, "", {"Notes"}, "Editor"},
        {{"--raise", "--id", "{Editor}"}, 0, "", {"Notes"}, "Editor"},
    };
    for (const Case& c : cases) {
        desk = std::make_shared<SimDesktop>();
        setWindowSystem(desk);
        const DWORD chat = desk->addProcess("/usr/bin/chat"), gedit = desk->addProcess("/usr/bin/gedit");
        desk->addWindow("Notes", false, "gedit", gedit);
        const HWND editor = desk->addWindow("Editor", true, "gedit", gedit);
        desk->addWindow("Chat - Alice", true, "chat", chat);
        desk->addWindow("Chat - Bob", true, "chat", chat);
        desk->addWindow("Report");
        desk->addWindow("REPORT");
        Args args = c.args;
        for (std::string& a : args) {
            if (a == "{Editor}") a = std::to_string(editor);
            if (a == "{Editor:hex}") {
                char hex[16];
                std::snprintf(hex, sizeof hex, "0x%X", static_cast<unsigned>(editor));
                a = hex;
            }
            if (a == "{pid:gedit}") a = std::to_string(gedit);
        }
        std::string shown;
        for (const auto& a : args) shown += "[" + a + "]";
        SCOPED_TRACE(shown);
        EXPECT_EQ(run(args), c.status);
        EXPECT_EQ(console.errText, c.err);
        std::vector<std::string> hidden;
        for (const HWND h : desk->zOrder())
            if (!desk->window(h)->visible) hidden.push_back(desk->window(h)->title);
        std::sort(hidden.begin(), hidden.end());
        EXPECT_EQ(hidden, c.hiddenAfter);
        EXPECT_EQ(desk->window(desk->topWindow())->title, c.topAfter);
    }
}

// --wait looks again until the title comes (here: a window that opens while it waits).
TEST_F(TaskCommandTest, WaitActsOnAWindowThatAppearsMeanwhile) {
    int walks = 0;
    HWND later = 0;
    desk->addWindow("Already");
    desk->onWalk = [&](HWND) {
        if (++walks == 5 && later == 0) later = desk->addWindow("Later");
    };
    EXPECT_EQ(run({"--hide", "--wait", "10", "Later", "Already"}), 0);
    EXPECT_EQ(console.errText, "");
    ASSERT_NE(later, 0u);
    EXPECT_FALSE(desk->IsWindowVisible(later));
    EXPECT_FALSE(desk->IsWindowVisible(desk->FindWindowA(nullptr, "Already")));
    desk->onWalk = nullptr;
    EXPECT_EQ(run({"--unhide", "--wait", "0", "Never"}), 1);
    EXPECT_EQ(console.errText, "wendrix: no window is titled \"Never\"\n");
}

TEST_F(TaskCommandTest, ProgramManagerIsHiddenOnlyWithYes) {
    const HWND shell = desk->addWindow("Program Manager");
    // Refusing counts as a failure: the status is 1 and the message names the option that allows
    // it.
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
    // The listing and the commands that look for a title may reach the window system through
    // different calls, so both calls are made to fail for every command.
    for (const Args& args : {Args{"--list"}, Args{"--list", "--json"}, Args{"--hide", "Report"},
                             Args{"--unhide", "Report"}, Args{"--raise", "Report"}}) {
        SCOPED_TRACE(args.front());
        // The last argument is how often the call fails. It is far more than one run should need,
        // so a second try inside a command cannot succeed and hide the failure.
        faults::arm("GetWindow", 1000, "The desktop does not answer", 100);
        faults::arm("FindWindowA", 1000, "The desktop does not answer", 100);
        EXPECT_EQ(run(args), 1);
        EXPECT_EQ(console.errText, "wendrix: The desktop does not answer\n");
        // Failures not used up would otherwise still be armed when the next command begins.
        faults::clear();
    }
}

}  // namespace
}  // namespace wendrix
