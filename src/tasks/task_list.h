// The task list: the desktop's tasks of one view into a list box or a combo box.
#pragma once

#include "platform/forms/forms.h"
#include "tasks/task_walk.h"

namespace wendrix {

// Adds the title of every task of the mode's view (tasks/task_walk.h) to `list` (a list box
// or a combo box) in one batch, in the order of the walk from the top of the Z order.
// Reports as "system"; after an error the titles met before it are added all the same.
// The form is the one the list belongs to (the walk itself covers the whole desktop).
void SystemTaskList(Form& form, ListControl& list, short mode);

}  // namespace wendrix
