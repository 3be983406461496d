// Commands that act on a task without hiding it.
#pragma once

#include <string>

namespace wendrix {

// Raises the task's window to the top of the Z order; a missing window does nothing. Whether
// the desktop raised it (false also for a missing window).
bool TaskBringToTop(const std::string& title);

// Tells the user the program file behind the task's window, in the "Task Properties" box.
void TaskProperties(const std::string& title);

}  // namespace wendrix
