// Hiding and unhiding a task by its title.
#pragma once

#include <string>

#include "platform/winsys/win_types.h"

namespace wendrix {

// Finds the top-level window whose whole title matches (letter case ignored) and hides or
// shows it. Nonzero: the window was visible before; 0: it was hidden, or none has the title.
LONG HideWindow(const std::string& title, Flag hide);

// The hide and unhide command: the Program Manager question, the messages when nothing was
// done, and (unless quiet is exactly -1) the rebuild of the main window's list.
void TaskHideUnhide(const std::string& title, Flag hide, Flag quiet);

}  // namespace wendrix
