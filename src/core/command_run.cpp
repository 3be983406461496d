// The task commands: listing the tasks, and hiding, unhiding and raising them by title.
#include "core/command_line.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/console_toolkit.h"
#include "platform/errors/runtime_error.h"
#include "platform/forms/forms.h"
#include "platform/os/app_info.h"
#include "platform/os/text.h"
#include "platform/os/wtf8.h"
#include "platform/winsys/win_constants.h"
#include "platform/winsys/winapi.h"
#include "platform/winsys/window_system.h"
#include "tasks/hide.h"
#include "tasks/quick_commands.h"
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
nlohmann::ordered_json jsonText(std::string_view s) { return text::validUtf8(s); }

// What a script is told of a task, as far as the desktop tells it.
struct TaskFacts {
    std::string id;
    std::vector<std::string> classes;  // the first is the one shown
    DWORD pid = 0;
    std::string program;
    std::optional<int> desktop;
    std::optional<RECT> rect;
    std::optional<std::string> machine;
};

TaskFacts factsOf(HWND hwnd) {
    WindowSystem& ws = windowSystem();
    TaskFacts f;
    f.id = ws.WindowId(hwnd);
    f.classes = ws.WindowClass(hwnd);
    GetWindowThreadProcessId(hwnd, &f.pid);
    if (f.pid != 0) f.program = ProcessImagePath(f.pid);
    f.desktop = ws.WindowDesktop(hwnd);
    RECT r{};
    if (GetWindowRect(hwnd, &r)) f.rect = r;
    f.machine = ws.WindowMachine(hwnd);
    return f;
}

template <class T>
nlohmann::ordered_json orNull(const std::optional<T>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

// One task as a JSON object, its keys in a fixed order; null for what the desktop does not
// tell.
nlohmann::ordered_json taskJson(const Task& task) {
    const TaskFacts f = factsOf(task.hwnd);
    nlohmann::ordered_json object;
    object["title"] = jsonText(task.title);
    object["visible"] = task.visible;
    object["pid"] = f.pid != 0 ? nlohmann::ordered_json(f.pid) : nlohmann::ordered_json(nullptr);
    object["program"] = f.program.empty() ? nlohmann::ordered_json(nullptr) : jsonText(f.program);
    object["id"] = jsonText(f.id);
    object["class"] = f.classes.empty() ? nlohmann::ordered_json(nullptr) : jsonText(f.classes.front());
    object["desktop"] = orNull(f.desktop);
    object["x"] = f.rect ? nlohmann::ordered_json(f.rect->left) : nlohmann::ordered_json(nullptr);
    object["y"] = f.rect ? nlohmann::ordered_json(f.rect->top) : nlohmann::ordered_json(nullptr);
    object["width"] = f.rect ? nlohmann::ordered_json(f.rect->right - f.rect->left) : nlohmann::ordered_json(nullptr);
    object["height"] = f.rect ? nlohmann::ordered_json(f.rect->bottom - f.rect->top) : nlohmann::ordered_json(nullptr);
    object["machine"] = f.machine ? jsonText(*f.machine) : nlohmann::ordered_json(nullptr);
    return object;
}

// --list --long: the same facts as aligned columns, the title last (it may hold blanks);
// "-" where the desktop does not tell.
std::string longList(const std::vector<Task>& tasks) {
    using Row = std::vector<std::string>;
    std::vector<Row> rows = {{"ID", "STATE", "PID", "DESKTOP", "X", "Y", "WIDTH", "HEIGHT", "CLASS", "TITLE"}};
    auto text = [](const auto& v) { return v ? std::to_string(*v) : std::string("-"); };
    for (const Task& task : tasks) {
        const TaskFacts f = factsOf(task.hwnd);
        std::optional<LONG> x, y, w, h;
        if (f.rect) {
            x = f.rect->left;
            y = f.rect->top;
            w = f.rect->right - f.rect->left;
            h = f.rect->bottom - f.rect->top;
        }
        rows.push_back({f.id, task.visible ? "visible" : "hidden", f.pid ? std::to_string(f.pid) : "-",
                        text(f.desktop), text(x), text(y), text(w), text(h),
                        f.classes.empty() ? "-" : ListLine(f.classes.front()), ListLine(task.title)});
    }
    std::vector<size_t> widths(rows.front().size() - 1, 0);
    for (const Row& row : rows)
        for (size_t i = 0; i < widths.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
    std::string out;
    for (const Row& row : rows) {
        for (size_t i = 0; i < widths.size(); ++i) out += row[i] + std::string(widths[i] - row[i].size() + 2, ' ');
        out += row.back() + "\n";
    }
    return out;
}

// The plain list: one title a line, its control characters as spaces. The JSON list: an
// array with one object a line, so that a line-minded tool can read it too.
int listTasks(const Command& command, Console& console) {
    const std::vector<Task> tasks = tasksOfView(command.hidden);
    if (command.longList) {
        console.out(longList(tasks));
        return kExitDone;
    }
    std::string text;
    if (command.json) text = "[";
    bool first = true;
    for (const Task& task : tasks) {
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

// How long a round of --wait sleeps before it looks at the desktop again. The window-system
// interface tells of no new windows, so a wait looks again: a few times a second, never in
// a busy loop.
constexpr auto kWaitRound = std::chrono::milliseconds(100);

// What one title (or, without titles, one id or the selectors alone) came to: not there yet
// (a wait goes on looking), or done with a status, the reasons said.
enum class Turn { NotThere, Done, Failed };

// A command that names its windows by title alone, looked up as the main window does.
class TitleCommand {
public:
    TitleCommand(const Command& command, Console& console, ConsoleToolkit& kit)
        : command_(command), console_(console), kit_(kit) {
        lookAgain();
    }

    Turn take(const std::string& title) {
        kit_.forget();
        // A title names a task of either view, found as the lookup finds it (also as listed).
        if (!view_->offers(title)) return Turn::NotThere;
        switch (command_.kind) {
        case CommandKind::Hide:
            if (HideOrUnhideTask(title, true, false, view_.get()) == TaskOutcome::Done) return Turn::Done;
            // The reason was said (could not be found or is already hidden), but for this one.
            if (kit_.asked() && !command_.yes)
                say(quoted(title) + " is the desktop's own window and was left as it is; hide it with --yes");
            return Turn::Failed;
        case CommandKind::Unhide:
            return HideOrUnhideTask(title, false, false, view_.get()) == TaskOutcome::Done ? Turn::Done : Turn::Failed;
        case CommandKind::Raise: {
            // The window a hide would take: visible, the exact letter case first.
            const HWND hwnd = TaskView::chooseOnce(title, true);
            if (hwnd == 0) return say(quoted(title) + " is hidden; unhide it first");
            if (!BringWindowToTop(hwnd)) return say(quoted(title) + " could not be brought to the top");
            return Turn::Done;
        }
        default: return Turn::Failed;
        }
    }
    // A fresh view, told the titles to come: the desktop is asked about all of them at once,
    // and their hides go out together (WindowSystem::ReadAhead).
    void lookAgain() {
        view_ = std::make_unique<TaskView>();
        view_->expect(command_.titles);
    }

private:
    Turn say(const std::string& message) {
        console_.err(App().exeName + ": " + message + "\n");
        return Turn::Failed;
    }
    const Command& command_;
    Console& console_;
    ConsoleToolkit& kit_;
    std::unique_ptr<TaskView> view_;  // one walk for a run of titles
};

// Ids compare as numbers when both are numbers (0x1a00003 and 27262979 name one X window, as
// --json and xdotool give it), else as text.
bool sameId(const std::string& a, const std::string& b) {
    auto number = [](const std::string& s, unsigned long long& value) {
        const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
        const char* begin = s.data() + (hex ? 2 : 0);
        const char* end = s.data() + s.size();
        const auto [at, ec] = std::from_chars(begin, end, value, hex ? 16 : 10);
        return ec == std::errc() && at == end && begin != end;
    };
    unsigned long long x = 0, y = 0;
    if (number(a, x) && number(b, y)) return x == y;
    return a == b;
}

// A command that chooses its windows as scripts do: by id, class, process, a title by
// --match, every one of them with --all. It acts on the chosen windows directly.
class SelectorCommand {
public:
    SelectorCommand(const Command& command, Console& console) : command_(command), console_(console) {
        if (command.match == TitleMatch::Regex)
            for (const std::string& t : command.titles)
                patterns_.emplace_back(t, std::regex::ECMAScript | std::regex::icase);
        lookAgain();
    }

    void lookAgain() {
        std::vector<WalkedTask> walked;
        WalkTasks(walked);
        tasks_.clear();
        const std::string own = text::trim(App().title);
        for (WalkedTask& t : walked)
            if (t.offered && !text::equalsIgnoreCase(t.title, own)) tasks_.push_back(std::move(t));
    }

    // One title (index into the titles), or with none -1: the selectors alone.
    Turn take(int titleIndex, const std::string& onlyId = {}) {
        std::vector<const WalkedTask*> named, wanted;
        for (const WalkedTask& t : tasks_) {
            if (!chosen(t, onlyId) || (titleIndex >= 0 && !titleMatches(t.title, static_cast<size_t>(titleIndex))))
                continue;
            named.push_back(&t);
            if (t.visible == (command_.kind != CommandKind::Unhide) && !actedOn_.count(t.hwnd)) wanted.push_back(&t);
        }
        if (named.empty()) return Turn::NotThere;
        if (wanted.empty()) {
            const std::string state = command_.kind == CommandKind::Unhide ? "visible" : "hidden";
            if (titleIndex >= 0)
                return say("The task " + quoted(command_.titles[static_cast<size_t>(titleIndex)]) + " is already " +
                           state + ".");
            if (!onlyId.empty()) return say("The window " + onlyId + " is already " + state + ".");
            return say("Every window chosen is already " + state + ".");
        }
        // The main window's rule prefers the exact letter case; the first otherwise.
        if (command_.match == TitleMatch::Rule && titleIndex >= 0) {
            const std::string& title = command_.titles[static_cast<size_t>(titleIndex)];
            std::stable_partition(wanted.begin(), wanted.end(), [&](const WalkedTask* t) { return t->title == title; });
        }
        if (!command_.all && command_.ids.empty()) wanted.erase(wanted.begin() + 1, wanted.end());
        Turn turn = Turn::Done;
        for (const WalkedTask* t : wanted) {
            actedOn_.insert(t->hwnd);
            if (act(*t) == Turn::Failed) turn = Turn::Failed;
        }
        return turn;
    }

    std::string notThere(int titleIndex, const std::string& onlyId) const {
        if (titleIndex >= 0) return "no window is titled " + quoted(command_.titles[static_cast<size_t>(titleIndex)]);
        if (!onlyId.empty()) return "no window has the id " + onlyId;
        return "no window is chosen by the options given";
    }

private:
    bool chosen(const WalkedTask& t, const std::string& onlyId) const {
        WindowSystem& ws = windowSystem();
        if (!onlyId.empty() || !command_.ids.empty()) {
            const std::string id = ws.WindowId(t.hwnd);
            if (!onlyId.empty() && !sameId(id, onlyId)) return false;
            if (std::none_of(command_.ids.begin(), command_.ids.end(), [&](const std::string& i) { return sameId(id, i); }))
                return false;
        }
        if (!command_.pids.empty()) {
            DWORD pid = 0;
            GetWindowThreadProcessId(t.hwnd, &pid);
            if (std::find(command_.pids.begin(), command_.pids.end(), pid) == command_.pids.end()) return false;
        }
        if (!command_.classes.empty()) {
            const std::vector<std::string> classes = ws.WindowClass(t.hwnd);
            bool any = false;
            for (const std::string& wanted : command_.classes)
                for (const std::string& c : classes) any = any || text::equalsIgnoreCase(c, wanted);
            if (!any) return false;
        }
        return true;
    }

    bool titleMatches(const std::string& windowTitle, size_t index) const {
        const std::string& title = command_.titles[index];
        switch (command_.match) {
        case TitleMatch::Rule:
            return text::equalsIgnoreCase(windowTitle, title) ||
                   text::equalsIgnoreCase(text::controlsToSpaces(windowTitle), title);
        case TitleMatch::Exact: return windowTitle == title;
        case TitleMatch::NoCase: return text::equalsIgnoreCase(windowTitle, title);
        case TitleMatch::Substring: return text::toLower(windowTitle).find(text::toLower(title)) != std::string::npos;
        case TitleMatch::Regex: return std::regex_search(windowTitle, patterns_[index]);
        }
        return false;
    }

    Turn act(const WalkedTask& t) {
        const HWND h = t.hwnd;
        switch (command_.kind) {
        case CommandKind::Hide:
            if (t.title == "Program Manager" && !command_.yes)
                return say(quoted(t.title) + " is the desktop's own window and was left as it is; hide it with --yes");
            SetLastError(0);
            if (ShowWindow(h, SW_HIDE) != 0) return Turn::Done;
            return say(refused() ? quoted(t.title) + " belongs to a program with higher rights and could not be hidden"
                                 : quoted(t.title) + " could not be found or is already hidden");
        case CommandKind::Unhide:
            SetLastError(0);
            if (ShowWindow(h, SW_SHOW) == 0 && !refused()) return Turn::Done;
            return say(refused() ? quoted(t.title) + " belongs to a program with higher rights and could not be shown"
                                 : quoted(t.title) + " is already visible");
        case CommandKind::Raise:
            if (BringWindowToTop(h)) return Turn::Done;
            return say(quoted(t.title) + " could not be brought to the top");
        default: return Turn::Failed;
        }
    }
    static bool refused() { return GetLastError() == ERROR_ACCESS_DENIED; }
    Turn say(const std::string& message) {
        console_.err(App().exeName + ": " + message + "\n");
        return Turn::Failed;
    }

    const Command& command_;
    Console& console_;
    std::vector<std::regex> patterns_;
    std::vector<WalkedTask> tasks_;
    std::set<HWND> actedOn_;  // each repeated title one more window
};

// Runs the turns of a command: each in order; with --wait, the ones whose windows are not
// there yet again each round until they come or the time is up. The status: 1 when any turn
// failed or never found its window (said at the end).
template <class Take, class Again, class Missing>
int runTurns(size_t count, int waitSeconds, Take take, Again lookAgain, Missing missing, Console& console) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
    std::vector<bool> pending(count, true);
    int status = kExitDone;
    for (bool first = true;; first = false) {
        if (!first) lookAgain();
        for (size_t i = 0; i < count; ++i) {
            if (!pending[i]) continue;
            const Turn turn = take(i);
            if (turn == Turn::NotThere) continue;
            pending[i] = false;
            if (turn == Turn::Failed) status = kExitFailed;
        }
        if (std::find(pending.begin(), pending.end(), true) == pending.end()) break;
        if (std::chrono::steady_clock::now() + kWaitRound > deadline) break;
        std::this_thread::sleep_for(kWaitRound);
    }
    for (size_t i = 0; i < count; ++i) {
        if (!pending[i]) continue;
        console.err(App().exeName + ": " + missing(i) + (waitSeconds > 0 ? " (waited " + std::to_string(waitSeconds) + " s)" : "") + "\n");
        status = kExitFailed;
    }
    return status;
}

int runQuickCommand(CommandKind kind, Console& console) {
    const QuickOutcome o = kind == CommandKind::HideActive ? HideActiveWindow() : UnhideLastHidden();
    if (o.result == QuickOutcome::Result::Done) return kExitDone;
    console.err(App().exeName + ": " + o.message + "\n");
    return kExitFailed;
}

int runTaskCommand(const Command& command, Console& console) {
    auto kit = std::make_shared<ConsoleToolkit>(console, command.yes);
    setToolkit(kit);
    if (command.kind == CommandKind::List) return listTasks(command, console);
    if (command.kind == CommandKind::HideActive || command.kind == CommandKind::UnhideLast)
        return runQuickCommand(command.kind, console);

    if (!ChoosesBySelectors(command)) {
        TitleCommand run(command, console, *kit);
        return runTurns(
            command.titles.size(), command.waitSeconds, [&](size_t i) { return run.take(command.titles[i]); },
            [&] { run.lookAgain(); }, [&](size_t i) { return "no window is titled " + quoted(command.titles[i]); },
            console);
    }
    SelectorCommand run(command, console);
    // A turn for each title; without titles, one for each id, or one for the selectors.
    const bool byTitle = !command.titles.empty();
    const bool byId = !byTitle && !command.ids.empty();
    const size_t turns = byTitle ? command.titles.size() : byId ? command.ids.size() : 1;
    auto titleOf = [&](size_t i) { return byTitle ? static_cast<int>(i) : -1; };
    auto idOf = [&](size_t i) { return byId ? command.ids[i] : std::string(); };
    return runTurns(
        turns, command.waitSeconds, [&](size_t i) { return run.take(titleOf(i), idOf(i)); },
        [&] { run.lookAgain(); }, [&](size_t i) { return run.notThere(titleOf(i), idOf(i)); }, console);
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
