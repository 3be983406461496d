// The commands that act on the window in use and on the last hidden window (--hide-active,
// --unhide-last), on the sim desktop: what they pick, what they refuse, their exit statuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/command_line.h"
#include "platform/winsys/win_constants.h"
#include "support/desktop_fixture.h"

namespace wendrix {
namespace {

// The sim desktop with the program's mark on the windows it hides, as the real backends keep
// it: a number that grows with each hide, gone when the window is shown again.
class MarkingDesktop : public SimDesktop {
public:
    // Returns whether the window was visible before the call, as the Win32 function does, and
    // keeps the marks in step with what the sim desktop really did.
    BOOL ShowWindow(HWND hwnd, int cmdShow) override {
        const BOOL was = SimDesktop::ShowWindow(hwnd, cmdShow);
        // Hiding a window that is already hidden gives it no new mark, so it does not move up in
        // the order. Marks start at 1, which leaves 0 free to mean none.
        if (cmdShow == SW_HIDE && was) marks_[hwnd] = ++lastMark_;
        else if (cmdShow != SW_HIDE && IsWindowVisible(hwnd)) marks_.erase(hwnd);
        return was;
    }
    std::uint64_t HiddenMark(HWND hwnd) override {
        auto it = marks_.find(hwnd);
        // A mark counts only while the window is hidden, so one left on a window that is visible
        // after all does not make it a choice for --unhide-last.
        return it != marks_.end() && !IsWindowVisible(hwnd) ? it->second : 0;
    }
    std::map<HWND, std::uint64_t> marks_;
    // Grows for the life of the desktop and is not reused when a mark is dropped, so a higher mark
    // means a later hide.
    std::uint64_t lastMark_ = 0;
};

struct Recorded : Console {
    std::string outText, errText;
    void out(std::string_view t) override { outText += t; }
    void err(std::string_view t) override { errText += t; }
};

class QuickCommandTest : public testing::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        // Both pointers share one desktop: desk serves the calls inherited from the base fixture,
        // marking keeps the derived type. They are set after the base SetUp so that the commands
        // reach this desktop through setWindowSystem.
        marking = std::make_shared<MarkingDesktop>();
        desk = marking;
        setWindowSystem(desk);
    }
    // Takes the arguments through the real parser and the real command and returns the exit
    // status. The console starts empty on each run, so errText holds the messages of the last
    // command alone.
    int run(const std::vector<std::string>& args) {
        console = Recorded{};
        return RunTaskCommand(ParseCommandLine(args), console);
    }
    std::shared_ptr<MarkingDesktop> marking;
    Recorded console;
};

TEST_F(QuickCommandTest, HideActiveHidesTheFocusedTaskAndLeavesTheDesktopsAndOurOwnAlone) {
    const HWND editor = desk->addWindow("Editor");
    const HWND taskbar = desk->addTaskbar();
    const HWND shell = desk->addWindow("Program Manager", true, "Progman");
    const HWND ours = desk->addWindow("Ketravo Wendrix", true, "Qt", SimDesktop::kOwnProcess);
    // Shares the process with the main window but not its title, so a check of the title alone
    // would let it be hidden.
    const HWND ourDialog = desk->addWindow("AutoHide Setup", true, "Qt", SimDesktop::kOwnProcess);
    const HWND gone = desk->addWindow("Gone");
    // Leaves a handle that names no window any more, for the case where the focus still points at
    // it.
    desk->closeWindow(gone);
    // Four kinds of focus count as no window at all; the desktop's and the program's own windows
    // are refused by name. The editor comes last as the one row that hides something.
    const struct {
        HWND focus;
        int status;
        std::string message;
    } cases[] = {
        {0, 1, "wendrix: no window has the keyboard focus (the desktop or a panel has it)\n"},
        {SimDesktop::kDesktop, 1, "wendrix: no window has the keyboard focus (the desktop or a panel has it)\n"},
        {taskbar, 1, "wendrix: no window has the keyboard focus (the desktop or a panel has it)\n"},
        {gone, 1, "wendrix: no window has the keyboard focus (the desktop or a panel has it)\n"},
        {shell, 1, "wendrix: the window in use, \"Program Manager\", is the desktop's own and was left as it is\n"},
        {ours, 1, "wendrix: the window in use, \"Ketravo Wendrix\", is this program's own and was left as it is\n"},
        {ourDialog, 1, "wendrix: the window in use, \"AutoHide Setup\", is this program's own and was left as it is\n"},
        {editor, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        desk->setFocus(c.focus);
        EXPECT_EQ(run({"--hide-active"}), c.status);
        EXPECT_EQ(console.errText, c.message);
    }
    // Looked at after the whole table, so this also catches a window hidden in spite of a refusal.
    for (HWND kept : {taskbar, shell, ours, ourDialog}) EXPECT_TRUE(desk->IsWindowVisible(kept));
    EXPECT_FALSE(desk->IsWindowVisible(editor));
    // The window just hidden has lost the focus: a second press hides nothing more.
    EXPECT_EQ(run({"--hide-active"}), 1);
}

TEST_F(QuickCommandTest, UnhideLastShowsTheHiddenWindowsInTheReverseOrderOfHiding) {
    const HWND first = desk->addWindow("First");
    const HWND second = desk->addWindow("Second");
    const HWND third = desk->addWindow("Third");
    desk->addWindow("Hidden by another program", false);  // no mark: never taken
    // Hidden in the order first, third, second, which differs from the order of creation, so
    // picking by handle or age would fail. They get the marks 1, 2 and 3.
    for (HWND h : {first, third, second}) {
        desk->setFocus(h);
        ASSERT_EQ(run({"--hide-active"}), 0) << console.errText;
    }
    // Shown meanwhile by other means: it drops out of the order.
    desk->ShowWindow(third, SW_SHOW);
    // Third has lost its mark by being shown, so second with mark 3 is taken now and first with
    // mark 1 by the next call.
    EXPECT_EQ(run({"--unhide-last"}), 0);
    EXPECT_TRUE(desk->IsWindowVisible(second));
    EXPECT_FALSE(desk->IsWindowVisible(first));
    EXPECT_EQ(run({"--unhide-last"}), 0);
    EXPECT_TRUE(desk->IsWindowVisible(first));
    EXPECT_EQ(run({"--unhide-last"}), 1);
    EXPECT_EQ(console.errText, "wendrix: no window hidden by the program is left to unhide\n");
    EXPECT_FALSE(desk->IsWindowVisible(desk->FindWindowA(nullptr, "Hidden by another program")));
}

TEST_F(QuickCommandTest, AWindowOfHigherRightsIsSaidNotDone) {
    const HWND admin = desk->addWindow("Administrator: Console");
    // Makes the sim desktop refuse to hide the window, as Windows does for a program with higher
    // rights. The command must then end with 1 and say so, not report a hide that did not happen.
    desk->window(admin)->higherRights = true;
    desk->setFocus(admin);
    EXPECT_EQ(run({"--hide-active"}), 1);
    EXPECT_EQ(console.errText,
              "wendrix: the window in use, \"Administrator: Console\", belongs to a program with higher rights "
              "and could not be hidden\n");
    EXPECT_TRUE(desk->IsWindowVisible(admin));
}

TEST(QuickCommandLine, OptionsAndSwitches) {
    using Args = std::vector<std::string>;
    // Both commands stand alone: a title, another command or --json beside them makes the whole
    // line a usage error, so nothing is hidden on a line understood by half.
    const struct {
        Args args;
        CommandKind kind;
    } linuxOptions[] = {
        {{"--hide-active"}, CommandKind::HideActive},
        {{"--unhide-last"}, CommandKind::UnhideLast},
        {{"--hide-active", "Title"}, CommandKind::UsageError},
        {{"--unhide-last", "--hide-active"}, CommandKind::UsageError},
        {{"--hide", "x", "--unhide-last"}, CommandKind::UsageError},
        {{"--unhide-last", "--json"}, CommandKind::UsageError},
    };
    // The last argument labels a failure.
    for (const auto& c : linuxOptions) EXPECT_EQ(ParseCommandLine(c.args).kind, c.kind) << c.args.back();
    // Switches are matched without regard to letter case, as the mixed spellings here show.
    const struct {
        Args args;
        CommandKind kind;
    } windowsSwitches[] = {
        {{"/hideactive"}, CommandKind::HideActive},
        {{"/UNHIDELAST"}, CommandKind::UnhideLast},
        {{"/HIDEACTIVE", "Title"}, CommandKind::UsageError},
    };
    for (const auto& c : windowsSwitches) EXPECT_EQ(ParseWindowsCommandLine(c.args).kind, c.kind) << c.args.back();
    // Not a command but a flag on opening the window: the kind stays Window, and together with a
    // command such as --list, which opens none, it is an error.
    EXPECT_TRUE(ParseCommandLine({"--background"}).background);
    EXPECT_EQ(ParseCommandLine({"--background"}).kind, CommandKind::Window);
    EXPECT_EQ(ParseCommandLine({"--background", "--list"}).kind, CommandKind::UsageError);
    EXPECT_TRUE(ParseWindowsCommandLine({"/Background"}).background);
    EXPECT_EQ(ParseWindowsCommandLine({"/BACKGROUND"}).kind, CommandKind::Window);
    // Keeps the help texts in step with the parsers: each spelling must appear in the text of its
    // own style.
    for (const char* option : {"--hide-active", "--unhide-last", "--background"})
        EXPECT_NE(UsageText().find(option), std::string::npos);
    for (const char* option : {"/HIDEACTIVE", "/UNHIDELAST", "/BACKGROUND"})
        EXPECT_NE(WindowsUsageText().find(option), std::string::npos);
}

}  // namespace
}  // namespace wendrix
