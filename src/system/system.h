// basSystem: system-wide actions (source name "system"). The window walk of the same
// library, SystemTaskList, lives with the task list (tasks/task_list.h).
#pragma once

#include "platform/win_types.h"

namespace wendrix {

// Hides the taskbar (looking it up afresh and keeping its handle) or shows the one kept.
void SystemTaskbarHide(Flag hide);

// Forgets the kept taskbar handle, as a new process starts without one (for tests).
void SystemTaskbarForget();

}  // namespace wendrix
