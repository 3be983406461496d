// The task list: walking the desktop's top-level windows into a list.
#pragma once

#include <string>

#include "platform/forms/forms.h"

namespace wendrix {

constexpr short TASKS_VISIBLE = 1;
constexpr short TASKS_HIDDEN = 2;
constexpr short TASKS_ALL = 3;

// Adds the title of every titled top-level window that fits the mode to `list` (a list box
// or a combo box), walking from the top of the Z order. Reports as "system".
void SystemTaskList(Form& form, ListControl& list, short mode);

// Rebuilds the main window's list for a mode (0 to 2; anything else does nothing).
void TaskListGenerate(short mode);

// Removes every item equal to the trimmed title, letter case ignored, from the main
// window's list (when the form's caption is the application title) or from the AutoHide
// Setup dialog's combo box (otherwise).
void TaskListClean(Form& form, const std::string& title);

}  // namespace wendrix
