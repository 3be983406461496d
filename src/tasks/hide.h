// Hiding and unhiding a task by its title.
#pragma once

#include <string>

#include "platform/winsys/win_types.h"

namespace wendrix {

class TaskView;

// Finds the top-level window whose whole title matches (letter case ignored) and hides or
// shows it: of two windows with the title, hiding takes a visible one and unhiding a hidden
// one, exact letter case first (tasks/task_view.h). Nonzero: the window was visible before;
// 0: it was hidden, or none has the title. With a view, the title is looked up in it (one
// walk for a run of commands) instead of on the desktop afresh.
LONG HideWindow(const std::string& title, Flag hide, TaskView* view = nullptr);

// The hide and unhide command: the Program Manager question, the messages when nothing was
// done, and (unless quiet is exactly -1) the rebuild of the main window's list.
void TaskHideUnhide(const std::string& title, Flag hide, Flag quiet, TaskView* view = nullptr);

// What a hide or an unhide came to. LeftAlone: nothing was hidden (no window has the title,
// it is already hidden, the user kept the Program Manager, the window refused) or, for an
// unhide, the window is already visible or refused. An unhide of a title that no window
// has is not told apart from one done: the caller that needs to knows it beforehand.
enum class TaskOutcome { Done, LeftAlone };

// TaskHideUnhide with its outcome; `rebuild` is TaskHideUnhide's quiet other than -1.
TaskOutcome HideOrUnhideTask(const std::string& title, bool hide, bool rebuild, TaskView* view = nullptr);

}  // namespace wendrix
