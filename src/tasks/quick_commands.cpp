#include "tasks/quick_commands.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/os/app_info.h"
#include "platform/os/text.h"
#include "platform/winsys/win_constants.h"
#include "platform/winsys/winapi.h"
#include "platform/winsys/window_system.h"
#include "tasks/task_walk.h"

namespace wendrix {
namespace {

std::string titleOf(HWND hwnd) {
    const int length = GetWindowTextLengthA(hwnd);
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    const int copied = GetWindowTextA(hwnd, buffer.data(), length + 1);
    return copied > 0 ? std::string(buffer.data(), static_cast<size_t>(copied)) : std::string();
}

// The file name of a path without its folder and extension: "/opt/x/wendrix" -> "wendrix".
std::string programStem(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

// One of this program's windows, of this run or of another copy of it (the one in the
// background, say): hiding it would leave nothing to bring the others back with.
bool isOwnWindow(HWND hwnd, const std::string& title) {
    if (text::equalsIgnoreCase(text::trim(title), text::trim(App().title))) return true;
    DWORD processId = 0;
    GetWindowThreadProcessId(hwnd, &processId);
    if (processId == 0) return false;
    const std::string program = ProcessImagePath(processId);
    return !program.empty() && !App().exeName.empty() &&
           text::equalsIgnoreCase(programStem(program), App().exeName);
}

QuickOutcome nothing(std::string message) {
    QuickOutcome o;
    o.message = std::move(message);
    return o;
}

}  // namespace

QuickOutcome HideActiveWindow() {
    const HWND hwnd = windowSystem().GetForegroundWindow();
    if (hwnd == 0 || hwnd == GetDesktopWindow())
        return nothing("no window has the keyboard focus (the desktop or a panel has it)");
    QuickOutcome o;
    o.window = hwnd;
    o.title = titleOf(hwnd);
    const bool shell = o.title == "Program Manager";  // the desktop's own window on Windows
    if (shell || isOwnWindow(hwnd, o.title)) {
        o.result = QuickOutcome::Result::Refused;
        o.message = "the window in use, \"" + o.title + "\", is " +
                    (shell ? "the desktop's own" : "this program's own") + " and was left as it is";
        return o;
    }
    SetLastError(0);
    if (ShowWindow(hwnd, SW_HIDE) == 0) {
        o.result = QuickOutcome::Result::Nothing;
        o.message = GetLastError() == ERROR_ACCESS_DENIED
                        ? "the window in use, \"" + o.title + "\", belongs to a program with higher rights and could not be hidden"
                        : "the window in use, \"" + o.title + "\", could not be hidden";
        return o;
    }
    o.result = QuickOutcome::Result::Done;
    return o;
}

QuickOutcome UnhideLastHidden() {
    HWND last = 0;
    std::uint64_t lastMark = 0;
    const HWND desktop = GetDesktopWindow();
    HWND hwnd = GetWindow(desktop, GW_CHILD);
    if (hwnd == 0) hwnd = GetWindow(desktop, GW_HWNDFIRST);
    for (; hwnd != 0; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
        if (IsWindowVisible(hwnd)) continue;
        const std::uint64_t mark = windowSystem().HiddenMark(hwnd);
        if (mark > lastMark) {
            lastMark = mark;
            last = hwnd;
        }
    }
    if (last == 0) return nothing("no window hidden by the program is left to unhide");
    QuickOutcome o;
    o.window = last;
    o.title = titleOf(last);
    SetLastError(0);
    ShowWindow(last, SW_SHOW);
    // A window of a program with higher rights stays hidden, and keeps its mark.
    if (GetLastError() == ERROR_ACCESS_DENIED) {
        o.message = "\"" + o.title + "\" belongs to a program with higher rights and could not be shown";
        return o;
    }
    o.result = QuickOutcome::Result::Done;
    return o;
}

std::vector<HiddenWindow> HiddenWindows() {
    struct Found {
        HiddenWindow window;
        std::uint64_t mark;
    };
    // The main window's hidden view, from the one walk that holds its rule.
    std::vector<WalkedTask> walked;
    WalkTasks(walked);
    std::vector<Found> found;
    for (WalkedTask& t : walked) {
        if (!InView(t, TASKS_HIDDEN)) continue;
        if (text::equalsIgnoreCase(text::trim(t.title), text::trim(App().title))) continue;
        const std::uint64_t mark = windowSystem().HiddenMark(t.hwnd);
        found.push_back({{t.hwnd, std::move(t.title)}, mark});
    }
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.mark > b.mark; });
    std::vector<HiddenWindow> windows;
    for (Found& f : found) windows.push_back(std::move(f.window));
    return windows;
}

int UnhideAllHidden() {
    int shown = 0;
    for (const HiddenWindow& w : HiddenWindows()) {
        SetLastError(0);
        ShowWindow(w.hwnd, SW_SHOW);
        if (GetLastError() != ERROR_ACCESS_DENIED) ++shown;
    }
    return shown;
}

}  // namespace wendrix
