// The one walk of the desktop's tasks, behind every view of them: the main window's lists,
// the AutoHide Setup dialog's, the lookup of a title (tasks/task_view.h) and the command
// line's list. Each asks this walk, so that they cannot differ.
#pragma once

#include <string>
#include <vector>

#include "platform/winsys/win_types.h"

namespace wendrix {

// The views of the tasks, as TaskListGenerate and SystemTaskList take them.
enum TasksMode : short {
    TASKS_VISIBLE = 0,  // every titled visible window
    TASKS_HIDDEN = 1,   // the hidden windows the hidden view offers (OfferedWhenHidden)
    TASKS_ALL = 2,      // every titled window, in either state
};

struct WalkedTask {
    HWND hwnd = 0;
    std::string title;
    bool visible = false;
    bool offered = false;  // the window's view offers it (always, when it is visible)
};

// Every titled top-level window, topmost first, with its state, read in one pass from the
// top of the Z order. A failure of the window system propagates; `out` then holds the
// windows met before it.
void WalkTasks(std::vector<WalkedTask>& out);

// Whether the hidden view offers a hidden window. One the program hid (its hidden mark) is
// always offered, whatever else it lacks, so that a hide can always be undone; an unmarked
// one when the taskbar would give it a button were it visible (IsTaskbarWindow) and it can
// be a task at all (WindowSystem::CanBeTask).
bool OfferedWhenHidden(HWND hwnd);

// Whether the taskbar gives the window a button when it is visible: an application window
// (WS_EX_APPWINDOW) always; otherwise a window that no other window owns and that is not a
// tool window. A disabled pop-up without a title bar (the input method's "Default IME"
// windows, owned on Windows, unowned under Wine) is never one.
bool IsTaskbarWindow(HWND hwnd);

// Whether a walked window belongs to the view of `mode`.
bool InView(const WalkedTask& task, TasksMode mode);

}  // namespace wendrix
