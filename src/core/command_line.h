// The program's command line: the options of each platform, the usage and version texts,
// and the task commands (--list, --hide, --unhide, --raise on Linux; /LIST, /HIDE ... on
// Windows) that work on the desktop through the same task routines as the main window and
// end without opening it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

struct Command {
    CommandKind kind = CommandKind::Window;
    bool hidden = false;  // --list --hidden: the hidden tasks, as the main window's hidden view
    bool json = false;    // --list --json
    bool yes = false;     // --hide: "Program Manager" too
    bool demo = false;    // the built-in pretend desktop (Linux)
    bool verbose = false; // say which desktop backend was chosen, and why (Linux)
    bool background = false;  // --background, /BACKGROUND: start without a window, keys on
    std::vector<std::string> titles;
    std::string display;  // -display NAME (Linux); empty: $DISPLAY
    std::string rest;     // the words that are no option, joined by blanks ("/autohide")
    std::string error;
};

// Exit statuses of the program.
constexpr int kExitDone = 0;      // done; every title handled
constexpr int kExitFailed = 1;    // a title not found or left alone; no display; display lost
constexpr int kExitUsage = 2;     // the command line is wrong

// Linux: the arguments after the program's name. Options anywhere; "--" ends them.
Command ParseCommandLine(const std::vector<std::string>& args);
// Windows: the switches /LIST, /HIDDEN, /JSON, /HIDE, /UNHIDE, /RAISE, /YES and /? in any
// letter case. A command line that starts with none of them is the main window's or the
// AutoHide pass's, exactly as before (start-up reads it whole).
Command ParseWindowsCommandLine(const std::vector<std::string>& args);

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
// A text as a JSON string, quotes included (UTF-8 passes as it is).
std::string JsonString(std::string_view text);

}  // namespace wendrix
