// The program's command line: the options of each platform, the usage and version texts,
// and the task commands (--list, --hide, --unhide, --raise on Linux; /LIST, /HIDE ... on
// Windows) that work on the desktop through the same task routines as the main window and
// end without opening it.
//
// One file a job: command_parse.cpp reads the options of each platform, command_texts.cpp
// holds the usage and version texts, console_toolkit.{h,cpp} is the toolkit of a task
// command, and command_run.cpp lists the tasks and runs the commands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/winsys/win_types.h"

namespace wendrix {

enum class CommandKind {
    Window,      // the main window, or the AutoHide pass: start-up reads `rest`
    Help,        // --help, -h, /?
    Version,     // --version
    List,        // the task list, one title a line or JSON
    Hide,        // hide each title
    Unhide,      // unhide each title
    Raise,       // bring one title to the top
    HideActive,  // hide the window that has the keyboard focus
    UnhideLast,  // unhide the window the program hid last
    UsageError,  // `error` says what is wrong
};

// How --match compares a title with a window's: Rule is the main window's lookup (letter
// case ignored, the exact case first, a title as listed too); Substring a part of the title
// and Regex an ECMAScript regular expression found in it, both ignoring letter case.
enum class TitleMatch { Rule, Exact, NoCase, Substring, Regex };

struct Command {
    CommandKind kind = CommandKind::Window;
    bool hidden = false;  // --list --hidden: the hidden tasks, as the main window's hidden view
    bool json = false;    // --list --json
    bool yes = false;     // --hide: "Program Manager" too
    bool demo = false;    // the built-in pretend desktop (Linux)
    bool verbose = false; // say which desktop backend was chosen, and why (Linux)
    bool background = false;  // --background, /BACKGROUND: start without a window, keys on
    std::vector<std::string> titles;
    // What scripts choose windows by, besides titles. Given any of them (or --all, or a
    // --match), a command acts on the windows chosen (tasks/task_walk.h's views) directly.
    bool longList = false;              // --list --long: aligned columns
    std::vector<std::string> ids;       // --id: the desktop's ids (WindowSystem::WindowId)
    std::vector<std::string> classes;   // --class
    std::vector<DWORD> pids;            // --pid
    TitleMatch match = TitleMatch::Rule;
    bool matchGiven = false;
    bool all = false;                   // --all: every window chosen, not the first
    int waitSeconds = 0;                // --wait: how long to wait for a title to appear
    bool noPrompt = false;              // /autohide --no-prompt: no message boxes
    std::string display;  // -display NAME (Linux); empty: $DISPLAY
    std::string rest;     // "/autohide" in the letter case given, or empty: start-up reads it
    std::string error;
};

// Exit statuses of the program.
constexpr int kExitDone = 0;      // done; every title handled
constexpr int kExitFailed = 1;    // a title not found or left alone; no display; display lost
constexpr int kExitUsage = 2;     // the command line is wrong

// Linux: the arguments after the program's name. Options anywhere; "--" ends them.
Command ParseCommandLine(const std::vector<std::string>& args);
// Windows: the switches /AUTOHIDE, /LIST, /HIDDEN, /JSON, /HIDE, /UNHIDE, /RAISE, /YES, /?,
// /BACKGROUND, /HIDEACTIVE, /UNHIDELAST, and the scripting options spelled with a slash
// (/ID, /CLASS, /PID, /MATCH, /ALL, /WAIT, /LONG), in any letter case. An empty command line is the main window's, /AUTOHIDE alone the
// AutoHide pass's (in `rest`); anything else that is no command is a usage error.
Command ParseWindowsCommandLine(const std::vector<std::string>& args);

// Whether the command chooses its windows by the options scripts use (ids, classes, pids,
// --match, --all) rather than by the main window's lookup of each title.
bool ChoosesBySelectors(const Command& command);

std::string UsageText();         // wendrix --help
std::string WindowsUsageText();  // Wendrix.exe /?
std::string VersionText();       // "wendrix 1.30.0"

// Where the task commands write: `out` the list, `err` the messages.
class Console {
public:
    virtual ~Console() = default;
    virtual void out(std::string_view text) = 0;
    virtual void err(std::string_view text) = 0;
};

// Runs a List, Hide, Unhide or Raise command on the active window system and gives its exit
// status. The messages the main window would show in boxes (a title not found, already
// visible, the Program Manager question) go to the console's `err` instead: for the run the
// toolkit is a console one, which answers the Program Manager question with Yes only when
// the command has --yes.
int RunTaskCommand(const Command& command, Console& console);

// One line of the plain list: the title with its control characters made spaces.
std::string ListLine(const std::string& title);

}  // namespace wendrix
