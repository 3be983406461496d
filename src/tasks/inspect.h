// Commands that act on a task without hiding it.
#pragma once

#include <string>

namespace wendrix {

// Raises the window that a hide of the title would take (tasks/task_view.h) to the top of
// the Z order; a missing or hidden window does nothing.
void TaskBringToTop(const std::string& title);

// Tells the user the program file behind the task's window, in the "Task Properties" box.
void TaskProperties(const std::string& title);

}  // namespace wendrix
