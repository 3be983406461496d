#include "core/command_line.h"

#include <cstdio>
#include <memory>

#include "core/app.h"
#include "platform/errors/runtime_error.h"
#include "platform/forms/forms.h"
#include "platform/forms/toolkit.h"
#include "platform/os/app_info.h"
#include "platform/os/text.h"
#include "platform/winsys/win_constants.h"
#include "platform/winsys/winapi.h"
#include "tasks/hide.h"
#include "tasks/inspect.h"
#include "tasks/quick_commands.h"
#include "tasks/task_list.h"
#include "tasks/task_view.h"
#include "version.h"

namespace wendrix {
namespace {

// The toolkit of a task command: no windows; a message box's text goes to the console, and
// the one question (hide the Program Manager?) is answered as the command line says.
class ConsoleToolkit : public Toolkit {
public:
    // The console is held by reference and must outlive this toolkit, which runTaskCommand hands
    // to setToolkit and does not take back.
    ConsoleToolkit(Console& console, bool yes) : console_(console), yes_(yes) {}
    const char* name() const override { return "console"; }
    HWND createWindow(Form&) override { return 0; }
    void destroyWindow(Form&) override {}
    void showWindow(Form&) override {}
    // Nobody can close a form here, so a modal one is unloaded at once instead of waiting for
    // input.
    void runModal(Form& form) override { form.unload(); }
    void formChanged(Form&, Prop) override {}
    void controlChanged(Control&, Prop) override {}
    void menuChanged(MenuItem&, Prop) override {}
    void activate(Form&) override {}
    void runEventLoop() override {}
    void quit() override {}
    int messageBox(const std::string& text, UINT style, const std::string&) override {
        // The low four bits of a box style hold its button set; the mask drops the icon and
        // default-button bits. With the usual Win32 values, MB_YESNO with a question icon is 0x24,
        // and 0x24 & 0x0F gives 4, MB_YESNO.
        if ((style & 0x0F) == MB_YESNO) {
            // The question itself is not printed. It is only noted, and runTaskCommand words its
            // own message when the answer was No.
            asked_ = true;
            return yes_ ? IDYES : IDNO;
        }
        std::string line = text;
        // Pairs are replaced before lone carriage returns; the other way round, "\r\n" would end
        // as two line breaks. "a\r\nb\rc" becomes "a\nb\nc".
        for (size_t at; (at = line.find("\r\n")) != std::string::npos;) line.replace(at, 2, "\n");
        for (char& c : line)
            if (c == '\r') c = '\n';
        console_.err(App().exeName + ": " + line + "\n");
        // Counts each box other than a Yes/No one, whatever its icon, so a mere notice counts as
        // well.
        ++told_;
        return IDOK;
    }
    bool setClipboardText(const std::string&) override { return false; }
    std::string clipboardText() override { return {}; }
    ScreenInfo screen() override { return {}; }
    void setMousePointer(int pointer) override { pointer_ = pointer; }
    int mousePointer() override { return pointer_; }
    std::optional<Picture> loadPicture(const std::string&) override { return std::nullopt; }

    // What the last command showed: a message (something was not done), the question.
    int told() const { return told_; }
    bool asked() const { return asked_; }
    // Called before each title, so that told() and asked() speak of that title alone.
    void forget() {
        told_ = 0;
        asked_ = false;
    }

private:
    Console& console_;
    bool yes_;
    int pointer_ = 0;
    int told_ = 0;
    bool asked_ = false;
};

struct Task {
    std::string title;
    HWND hwnd = 0;
    bool visible = false;
};

// The titled top-level windows of one view (visible or hidden), in the main window's order:
// the walk of the task list from the top of the Z order, sorted as its sorted list sorts,
// without the program's own title.
std::vector<Task> tasksOfView(bool hiddenView) {
    std::vector<Task> walked;
    const HWND desktop = GetDesktopWindow();
    HWND hwnd = GetWindow(desktop, GW_CHILD);
    // If the desktop reports no child window, the walk starts at the first window on the desktop's
    // own level.
    if (hwnd == 0) hwnd = GetWindow(desktop, GW_HWNDFIRST);
    for (; hwnd != 0; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
        const int length = GetWindowTextLengthA(hwnd);
        // One byte more than the length leaves room for the closing null, and keeps the buffer
        // from being empty when the length is 0.
        std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
        const int copied = GetWindowTextA(hwnd, buffer.data(), length + 1);
        // The count really copied decides, not the length read before, since a title can change
        // between the two calls. Windows without a title drop out here.
        if (copied <= 0) continue;
        const bool visible = IsWindowVisible(hwnd) != 0;
        // Equal values mean the wrong view: with hiddenView true a visible window is skipped, with
        // false a hidden one.
        if (visible == hiddenView) continue;
        walked.push_back({std::string(buffer.data(), static_cast<size_t>(copied)), hwnd, visible});
    }
    // The order of the main window's sorted list box, ties included.
    Form form("frmCommandLine", App().title, 0, 0);
    ListBox& list = form.add<ListBox>("lstTaskList", 0, 0, 0, 0, true);
    for (size_t i = 0; i < walked.size(); ++i) {
        list.addItem(walked[i].title);
        // newIndex() tells where the sorted list put the item just added, so it is read before the
        // next addItem. The item data keeps the position in `walked`, which leads each row back to
        // its own window even when several share one title.
        list.setItemData(list.newIndex(), static_cast<LONG>(i));
    }
    const std::string own = text::trim(App().title);
    std::vector<Task> shown;
    for (int i = 0; i < list.listCount(); ++i) {
        const Task& task = walked[static_cast<size_t>(list.itemData(i))];
        if (!text::equalsIgnoreCase(task.title, own)) shown.push_back(task);
    }
    return shown;
}

// The output is gathered whole and written once at the end, so a RuntimeError during the walk
// leaves no half-written list or broken JSON on `out`. A view without tasks still counts as done.
int listTasks(const Command& command, Console& console) {
    std::string text;
    if (command.json) text = "[";
    bool first = true;
    for (const Task& task : tasksOfView(command.hidden)) {
        if (!command.json) {
            text += ListLine(task.title) + "\n";
            continue;
        }
        // Stays 0 if no process is found for the window; "pid" and "program" are then both null.
        DWORD processId = 0;
        GetWindowThreadProcessId(task.hwnd, &processId);
        const std::string program = processId != 0 ? ProcessImagePath(processId) : std::string();
        // The separator goes before each object, not after it, so no comma trails the last one.
        text += first ? "\n" : ",\n";
        first = false;
        text += "  {\"title\": " + JsonString(task.title) +
                ", \"visible\": " + (task.visible ? "true" : "false") +
                ", \"pid\": " + (processId != 0 ? std::to_string(processId) : "null") +
                ", \"program\": " + (program.empty() ? "null" : JsonString(program)) + "}";
    }
    // Without tasks the result is "[]" on one line; otherwise the closing bracket gets a line of
    // its own.
    if (command.json) text += first ? "]\n" : "\n]\n";
    console.out(text);
    return kExitDone;
}

std::string quoted(const std::string& title) { return "\"" + title + "\""; }

int runQuickCommand(CommandKind kind, Console& console) {
    const QuickOutcome o = kind == CommandKind::HideActive ? HideActiveWindow() : UnhideLastHidden();
    if (o.result == QuickOutcome::Result::Done) return kExitDone;
    console.err(App().exeName + ": " + o.message + "\n");
    return kExitFailed;
}

}  // namespace

// --- Parsing -------------------------------------------------------------------------------

Command ParseCommandLine(const std::vector<std::string>& args) {
    Command c;
    bool commandGiven = false;
    bool optionsEnd = false;
    std::vector<std::string> words;
    auto usage = [&c](std::string error) {
        if (c.kind != CommandKind::UsageError) c.error = std::move(error);
        c.kind = CommandKind::UsageError;
    };
    auto setCommand = [&](CommandKind kind, const std::string& option) {
        if (commandGiven) usage("only one of --list, --hide, --unhide, --raise, --hide-active and --unhide-last at a time (" + option + ")");
        else c.kind = kind;
        commandGiven = true;
    };
    bool help = false, version = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (optionsEnd || a.empty() || a[0] != '-' || a == "-") {
            words.push_back(a);
            continue;
        }
        if (a == "--") optionsEnd = true;
        else if (a == "--help" || a == "-h") help = true;
        else if (a == "--version") version = true;
        else if (a == "--demo") c.demo = true;
        else if (a == "--verbose") c.verbose = true;
        else if (a == "--background") c.background = true;
        else if (a == "--list") setCommand(CommandKind::List, a);
        else if (a == "--hide") setCommand(CommandKind::Hide, a);
        else if (a == "--unhide") setCommand(CommandKind::Unhide, a);
        else if (a == "--raise") setCommand(CommandKind::Raise, a);
        else if (a == "--hide-active") setCommand(CommandKind::HideActive, a);
        else if (a == "--unhide-last") setCommand(CommandKind::UnhideLast, a);
        else if (a == "--hidden") c.hidden = true;
        else if (a == "--json") c.json = true;
        else if (a == "--yes") c.yes = true;
        else if (a == "-display" || a == "--display") {
            if (i + 1 >= args.size() || args[i + 1].empty()) usage(a + " needs the name of a display, e.g. :0");
            else c.display = args[++i];
        } else if (a.starts_with("--display=")) {
            c.display = a.substr(10);
            if (c.display.empty()) usage("--display= needs the name of a display, e.g. :0");
        } else usage("unknown option " + a);
    }
    if (c.kind == CommandKind::UsageError) return c;
    if (help) {
        c.kind = CommandKind::Help;
        return c;
    }
    if (version) {
        c.kind = CommandKind::Version;
        return c;
    }
    if (c.kind != CommandKind::List && (c.hidden || c.json)) usage("--hidden and --json go with --list");
    else if (c.kind != CommandKind::Hide && c.yes) usage("--yes goes with --hide");
    else if (c.kind != CommandKind::Window && c.background) usage("--background starts the program; it takes no command");
    else if (c.kind == CommandKind::List && !words.empty()) usage("--list takes no title");
    else if ((c.kind == CommandKind::Hide || c.kind == CommandKind::Unhide) && words.empty())
        usage(std::string(c.kind == CommandKind::Hide ? "--hide" : "--unhide") + " needs at least one title");
    else if (c.kind == CommandKind::Raise && words.size() != 1) usage("--raise takes one title");
    else if ((c.kind == CommandKind::HideActive || c.kind == CommandKind::UnhideLast) && !words.empty())
        usage(std::string(c.kind == CommandKind::HideActive ? "--hide-active" : "--unhide-last") + " takes no title");
    if (c.kind == CommandKind::UsageError) return c;
    if (c.kind == CommandKind::Window) {
        for (const std::string& w : words) c.rest += (c.rest.empty() ? "" : " ") + w;
    } else {
        c.titles = std::move(words);
    }
    return c;
}

Command ParseWindowsCommandLine(const std::vector<std::string>& args) {
    auto is = [](const std::string& arg, const char* name) { return text::equalsIgnoreCase(arg, name); };
    Command c;
    if (args.empty()) return c;
    const std::string& first = args.front();
    if (is(first, "/?")) {
        c.kind = CommandKind::Help;
        return c;
    }
    if (is(first, "/BACKGROUND") && args.size() == 1) {
        c.background = true;  // the program without its window, its keys and tray on
        return c;
    }
    if (is(first, "/LIST")) c.kind = CommandKind::List;
    else if (is(first, "/HIDE")) c.kind = CommandKind::Hide;
    else if (is(first, "/UNHIDE")) c.kind = CommandKind::Unhide;
    else if (is(first, "/RAISE")) c.kind = CommandKind::Raise;
    else if (is(first, "/HIDEACTIVE")) c.kind = CommandKind::HideActive;
    else if (is(first, "/UNHIDELAST")) c.kind = CommandKind::UnhideLast;
    else return c;  // the main window or the AutoHide pass: start-up reads the text whole
    auto usage = [&c](std::string error) {
        c.kind = CommandKind::UsageError;
        c.error = std::move(error);
        return c;
    };
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (is(a, "/?")) {
            Command help;
            help.kind = CommandKind::Help;
            return help;
        }
        if (c.kind == CommandKind::List && is(a, "/HIDDEN")) c.hidden = true;
        else if (c.kind == CommandKind::List && is(a, "/JSON")) c.json = true;
        else if (c.kind == CommandKind::Hide && is(a, "/YES")) c.yes = true;
        else if (c.kind == CommandKind::HideActive || c.kind == CommandKind::UnhideLast)
            return usage(std::string(c.kind == CommandKind::HideActive ? "/HIDEACTIVE" : "/UNHIDELAST") + " takes nothing more, not " + a);
        else if (c.kind != CommandKind::List) c.titles.push_back(a);
        else return usage("/LIST takes /HIDDEN and /JSON only, not " + a);
    }
    if ((c.kind == CommandKind::Hide || c.kind == CommandKind::Unhide) && c.titles.empty())
        return usage(std::string(c.kind == CommandKind::Hide ? "/HIDE" : "/UNHIDE") + " needs at least one title");
    if (c.kind == CommandKind::Raise && c.titles.size() != 1) return usage("/RAISE takes one title");
    return c;
}

// --- Texts ---------------------------------------------------------------------------------

std::string VersionText() {
    return "wendrix " + std::to_string(WENDRIX_VERSION_MAJOR) + "." + std::to_string(WENDRIX_VERSION_MINOR) +
           "." + std::to_string(WENDRIX_VERSION_PATCH);
}

std::string UsageText() {
    return "Usage: wendrix [-display NAME] [--demo] [--verbose]\n"
           "       wendrix /autohide\n"
           "       wendrix --list [--hidden] [--json]\n"
           "       wendrix --hide [--yes] TITLE...\n"
           "       wendrix --unhide TITLE...\n"
           "       wendrix --raise TITLE\n"
           "       wendrix --hide-active | --unhide-last\n"
           "       wendrix --background\n"
           "       wendrix --help | -h | --version\n"
           "\n"
           "Ketravo Wendrix lists the desktop's windows (tasks) and hides, unhides and raises them.\n"
           "Without options it opens its main window.\n"
           "\n"
           "  /autohide          hide every window of the AutoHide list, then end (any letter case)\n"
           "  --list             print the titles of the visible tasks, one a line, sorted\n"
           "  --hidden           with --list: the hidden tasks instead\n"
           "  --json             with --list: a JSON array of {title, visible, pid, program}\n"
           "  --hide TITLE...    hide the window of each title (letter case ignored)\n"
           "  --yes              with --hide: hide \"Program Manager\" too\n"
           "  --unhide TITLE...  show each hidden window again\n"
           "  --raise TITLE      bring the window to the top\n"
           "  --hide-active      hide the window that has the keyboard focus (never the desktop,\n"
           "                     a panel or this program)\n"
           "  --unhide-last      show the window the program hid last; again: the one before\n"
           "  --background       start without a window: the keyboard shortcuts and the tray icon\n"
           "                     work; a second start shows the window\n"
           "  -display NAME      the X display to use (default: $DISPLAY)\n"
           "  --demo             show the main window on a built-in pretend desktop\n"
           "  --verbose          say which desktop it manages (X11, sway, KDE, GNOME) and why\n"
           "  -h, --help         print this help and end\n"
           "  --version          print the version and end\n"
           "  --                 what follows is a title, even when it starts with -\n"
           "\n"
           "Exit status: 0 done, 1 a title not found or left alone, no display, or the display\n"
           "lost, 2 a wrong command line.\n";
}

std::string WindowsUsageText() {
    return "Usage:\r\n"
           "Wendrix.exe\t\topen the main window\r\n"
           "Wendrix.exe /AUTOHIDE\thide the windows of the AutoHide list\r\n"
           "Wendrix.exe /LIST [/HIDDEN] [/JSON]\r\n"
           "\t\t\tprint the visible (or hidden) tasks\r\n"
           "Wendrix.exe /HIDE [/YES] \"title\" ...\r\n"
           "\t\t\thide windows (/YES: \"Program Manager\" too)\r\n"
           "Wendrix.exe /UNHIDE \"title\" ...\r\n"
           "\t\t\tshow hidden windows again\r\n"
           "Wendrix.exe /RAISE \"title\"\tbring a window to the top\r\n"
           "Wendrix.exe /BACKGROUND\tstart without a window (keys, tray)\r\n"
           "Wendrix.exe /HIDEACTIVE\thide the window in use\r\n"
           "Wendrix.exe /UNHIDELAST\tshow the window hidden last\r\n"
           "Wendrix.exe /?\t\tthis help\r\n"
           "\r\n"
           "The commands print to the console they are started from.\r\n"
           "Exit status: 0 done, 1 a title not found or left alone, 2 a wrong command line.";
}

// A line break inside a title would make one task look like two in the plain list. The JSON form
// escapes such characters instead.
std::string ListLine(const std::string& title) { return text::controlsToSpaces(title); }

std::string JsonString(std::string_view s) {
    std::string out = "\"";
    for (const char ch : s) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass the "< 0x20"
        // test below; as unsigned it is 195 and is copied unchanged.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += ch;
            }
        }
    }
    return out + "\"";
}

// --- Running -------------------------------------------------------------------------------

namespace {

int runTaskCommand(const Command& command, Console& console) {
    auto kit = std::make_shared<ConsoleToolkit>(console, command.yes);
    setToolkit(kit);
    if (command.kind == CommandKind::List) return listTasks(command, console);
    if (command.kind == CommandKind::HideActive || command.kind == CommandKind::UnhideLast)
        return runQuickCommand(command.kind, console);

    const std::string prefix = App().exeName + ": ";
    int status = kExitDone;
    TaskView view;  // one walk for a run of titles, as the AutoHide pass does
    for (const std::string& title : command.titles) {
        kit->forget();
        if (FindWindowA(nullptr, title.c_str()) == 0) {
            console.err(prefix + "no window is titled " + quoted(title) + "\n");
            status = kExitFailed;
            continue;
        }
        switch (command.kind) {
        case CommandKind::Hide:
            TaskHideUnhide(title, kTrue, kTrue, &view);
            if (kit->asked() && !command.yes) {
                console.err(prefix + quoted(title) +
                            " is the desktop's own window and was left as it is; hide it with --yes\n");
                status = kExitFailed;
            } else if (kit->told() > 0) {
                status = kExitFailed;  // could not be found or is already hidden
            }
            break;
        case CommandKind::Unhide:
            TaskHideUnhide(title, kFalse, kTrue, &view);  // "already visible" is no failure
            break;
        case CommandKind::Raise:
            TaskBringToTop(title);
            break;
        default: break;
        }
    }
    return status;
}

}  // namespace

// An error ends the whole run: later titles are not tried, and windows already hidden or shown
// stay so. Exceptions other than RuntimeError pass through to the caller.
int RunTaskCommand(const Command& command, Console& console) {
    try {
        return runTaskCommand(command, console);
    } catch (const RuntimeError& e) {
        // The window system failed (a desktop that does not answer): said, never a crash.
        console.err(App().exeName + ": " + e.description() + "\n");
        return kExitFailed;
    }
}

}  // namespace wendrix
