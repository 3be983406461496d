#include "tasks/task_walk.h"

#include "platform/winsys/win_constants.h"
#include "platform/winsys/winapi.h"
#include "platform/winsys/window_system.h"

namespace wendrix {

void WalkTasks(std::vector<WalkedTask>& out) {
    out.clear();
    // The desktop window's first child is the topmost top-level window; desktops that keep
    // no such tree answer GW_HWNDFIRST for any handle instead.
    const HWND desktop = GetDesktopWindow();
    HWND hwnd = GetWindow(desktop, GW_CHILD);
    if (hwnd == 0) hwnd = GetWindow(desktop, GW_HWNDFIRST);
    std::vector<char> buffer;
    for (; hwnd != 0; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
        const int length = GetWindowTextLengthA(hwnd);
        buffer.assign(static_cast<size_t>(length) + 1, '\0');
        const int copied = GetWindowTextA(hwnd, buffer.data(), length + 1);
        if (copied <= 0) continue;
        WalkedTask task;
        task.hwnd = hwnd;
        task.title.assign(buffer.data(), static_cast<size_t>(copied));
        task.visible = IsWindowVisible(hwnd) != 0;
        task.offered = task.visible || OfferedWhenHidden(hwnd);
        out.push_back(std::move(task));
    }
}

bool OfferedWhenHidden(HWND hwnd) {
    if (hasWindowSystem() && windowSystem().HiddenMark(hwnd) != 0) return true;
    if (!IsTaskbarWindow(hwnd)) return false;
    return !hasWindowSystem() || windowSystem().CanBeTask(hwnd);
}

bool IsTaskbarWindow(HWND hwnd) {
    const LONG exStyle = GetWindowLongA(hwnd, GWL_EXSTYLE);
    if (exStyle & WS_EX_APPWINDOW) return true;
    if ((exStyle & WS_EX_TOOLWINDOW) || GetWindow(hwnd, GW_OWNER) != 0) return false;
    const LONG style = GetWindowLongA(hwnd, GWL_STYLE);
    const bool helper = (style & WS_POPUP) && (style & WS_DISABLED) && (style & WS_CAPTION) != WS_CAPTION;
    return !helper;
}

bool InView(const WalkedTask& task, TasksMode mode) {
    switch (mode) {
    case TASKS_VISIBLE: return task.visible;
    case TASKS_HIDDEN: return !task.visible && task.offered;
    case TASKS_ALL: return true;
    }
    return false;
}

}  // namespace wendrix
