// The task commands: listing the tasks, and hiding, unhiding and raising them by title.
#include "core/command_line.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "core/console_toolkit.h"
#include "platform/errors/runtime_error.h"
#include "platform/forms/forms.h"
#include "platform/os/app_info.h"
#include "platform/os/text.h"
#include "platform/os/wtf8.h"
#include "platform/winsys/win_constants.h"
#include "platform/winsys/winapi.h"
#include "tasks/hide.h"
#include "tasks/task_view.h"
#include "tasks/task_walk.h"

namespace wendrix {

std::string ListLine(const std::string& title) { return text::controlsToSpaces(title); }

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

// A text as JSON takes it: well-formed UTF-8 (a title need not be).
nlohmann::json jsonText(std::string_view s) { return text::validUtf8(s); }

// One task as a JSON object, its keys in a fixed order.
nlohmann::ordered_json taskJson(const Task& task) {
    DWORD processId = 0;
    GetWindowThreadProcessId(task.hwnd, &processId);
    const std::string program = processId != 0 ? ProcessImagePath(processId) : std::string();
    nlohmann::ordered_json object;
    object["title"] = jsonText(task.title);
    object["visible"] = task.visible;
    object["pid"] = processId != 0 ? nlohmann::ordered_json(processId) : nlohmann::ordered_json(nullptr);
    object["program"] = program.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(jsonText(program));
    return object;
}

// The plain list: one title a line, its control characters as spaces. The JSON list: an
// array with one object a line, so that a line-minded tool can read it too.
int listTasks(const Command& command, Console& console) {
    std::string text;
    if (command.json) text = "[";
    bool first = true;
    for (const Task& task : tasksOfView(command.hidden)) {
        if (!command.json) {
            text += ListLine(task.title) + "\n";
            continue;
        }
        text += first ? "\n  " : ",\n  ";
        first = false;
        text += taskJson(task).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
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
    auto failed = [&](const std::string& message) {
        console.err(prefix + message + "\n");
        return kExitFailed;
    };
    int status = kExitDone;
    TaskView view;  // one walk for a run of titles, as the AutoHide pass does
    for (const std::string& title : command.titles) {
        kit->forget();
        // A title names a task of either view, found as the lookup finds it (also as listed).
        if (!view.offers(title)) {
            status = failed("no window is titled " + quoted(title));
            continue;
        }
        switch (command.kind) {
        case CommandKind::Hide:
            if (HideOrUnhideTask(title, true, false, &view) == TaskOutcome::Done) break;
            status = kExitFailed;  // the reason was said (could not be found or is already hidden)
            if (kit->asked() && !command.yes)
                failed(quoted(title) + " is the desktop's own window and was left as it is; hide it with --yes");
            break;
        case CommandKind::Unhide:
            if (HideOrUnhideTask(title, false, false, &view) != TaskOutcome::Done) status = kExitFailed;
            break;
        case CommandKind::Raise: {
            // The window a hide would take: visible, the exact letter case first.
            const HWND hwnd = TaskView::chooseOnce(title, true);
            if (hwnd == 0) status = failed(quoted(title) + " is hidden; unhide it first");
            else if (!BringWindowToTop(hwnd)) status = failed(quoted(title) + " could not be brought to the top");
            break;
        }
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
