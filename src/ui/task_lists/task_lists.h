// Filling and cleaning the forms' task lists: the main window's list box and the AutoHide
// Setup dialog's combo box, both from the one walk of tasks (tasks/task_walk.h).
#pragma once

#include <string>

#include "platform/forms/forms.h"
#include "tasks/task_walk.h"

namespace wendrix {

// Rebuilds the main window's list for a mode (TASKS_VISIBLE, TASKS_HIDDEN or TASKS_ALL;
// anything else does nothing), without the program's own title.
void TaskListGenerate(short mode);

// Removes every item equal to the trimmed title, letter case ignored, from a form's list:
// the main window's list box or the AutoHide Setup dialog's combo box.
void TaskListClean(ListBox& list, const std::string& title);
void TaskListClean(ComboBox& combo, const std::string& title);

}  // namespace wendrix
