// The task commands: listing the tasks, and hiding, unhiding and raising them by title.
#include "core/command_line.h"

#include <cstdio>
#include <memory>

#include "core/console_toolkit.h"
#include "platform/errors/runtime_error.h"
#include "platform/forms/forms.h"
#include "platform/os/app_info.h"
#include "platform/os/text.h"
#include "platform/winsys/win_constants.h"
#include "platform/winsys/winapi.h"
#include "tasks/hide.h"
#include "tasks/inspect.h"
#include "tasks/task_view.h"
#include "tasks/task_walk.h"

namespace wendrix {

std::string ListLine(const std::string& title) { return text::controlsToSpaces(title); }

std::string JsonString(std::string_view s) {
    std::string out = "\"";
    for (const char ch : s) {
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

namespace {

struct Task {
    std::string title;
    HWND hwnd = 0;
    bool visible = false;
};

// The tasks of one view (visible or hidden), in the main window's order: the one walk of
// tasks, sorted as its sorted list sorts, without the program's own title.
std::vector<Task> tasksOfView(bool hiddenView) {
    std::vector<WalkedTask> all;
    WalkTasks(all);
    std::vector<Task> walked;
    for (WalkedTask& task : all)
        if (InView(task, hiddenView ? TASKS_HIDDEN : TASKS_VISIBLE))
            walked.push_back({std::move(task.title), task.hwnd, task.visible});
    // The order of the main window's sorted list box, ties included.
    Form form("frmCommandLine", App().title, 0, 0);
    ListBox& list = form.add<ListBox>("lstTaskList", 0, 0, 0, 0, true);
    for (size_t i = 0; i < walked.size(); ++i) {
        list.addItem(walked[i].title);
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

int listTasks(const Command& command, Console& console) {
    std::string text;
    if (command.json) text = "[";
    bool first = true;
    for (const Task& task : tasksOfView(command.hidden)) {
        if (!command.json) {
            text += ListLine(task.title) + "\n";
            continue;
        }
        DWORD processId = 0;
        GetWindowThreadProcessId(task.hwnd, &processId);
        const std::string program = processId != 0 ? ProcessImagePath(processId) : std::string();
        text += first ? "\n" : ",\n";
        first = false;
        text += "  {\"title\": " + JsonString(task.title) +
                ", \"visible\": " + (task.visible ? "true" : "false") +
                ", \"pid\": " + (processId != 0 ? std::to_string(processId) : "null") +
                ", \"program\": " + (program.empty() ? "null" : JsonString(program)) + "}";
    }
    if (command.json) text += first ? "]\n" : "\n]\n";
    console.out(text);
    return kExitDone;
}

std::string quoted(const std::string& title) { return "\"" + title + "\""; }

int runTaskCommand(const Command& command, Console& console) {
    auto kit = std::make_shared<ConsoleToolkit>(console, command.yes);
    setToolkit(kit);
    if (command.kind == CommandKind::List) return listTasks(command, console);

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
