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
// The hidden tasks are only the windows that would have a taskbar button if they were
// visible (see IsTaskbarWindow); the visible ones and TASKS_ALL take every titled window.
void SystemTaskList(Form& form, ListControl& list, short mode);

// Whether the taskbar gives the window a button when it is visible: an application window
// (WS_EX_APPWINDOW) always; otherwise a window that no other window owns and that is not a
// tool window. A disabled pop-up without a title bar (the input method's "Default IME"
// windows, owned on Windows, unowned under Wine) is never one.
bool IsTaskbarWindow(HWND hwnd);

// Rebuilds the main window's list for a mode (0 to 2; anything else does nothing).
void TaskListGenerate(short mode);

// Removes every item equal to the trimmed title, letter case ignored, from the main
// window's list (when the form's caption is the application title) or from the AutoHide
// Setup dialog's combo box (otherwise).
void TaskListClean(Form& form, const std::string& title);

}  // namespace wendrix
