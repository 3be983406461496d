#include "ui/task_lists/task_lists.h"

#include "controls/cbox.h"
#include "controls/lbox.h"
#include "core/app.h"
#include "core/errors.h"
#include "platform/os/app_info.h"
#include "platform/os/text.h"
#include "platform/winsys/win_constants.h"
#include "tasks/task_list.h"
#include "ui/main/frm_main.h"

namespace wendrix {

void TaskListGenerate(short mode) {
    WENDRIX_TRAP("HIDETASK", "TaskListGenerate", {
        if (mode < TASKS_VISIBLE || mode > TASKS_ALL) return;
        FrmMain* main = mainWindow();
        if (!main) return;
        // Repainting off while the list is rebuilt: the renderer shows it once, when done.
        main->lstTaskList.handleMessage(WM_SETREDRAW, 0, 0);
        struct RedrawAgain {
            ListBox& list;
            ~RedrawAgain() { list.handleMessage(WM_SETREDRAW, 1, 0); }
        } redrawAgain{main->lstTaskList};
        main->lstTaskList.clear();
        SystemTaskList(*main, main->lstTaskList, mode);
        TaskListClean(main->lstTaskList, App().title);
        main->lblTasks.setCaption("(Tasks: " + std::to_string(main->lstTaskList.listCount()) + ")");
        main->setTaskCommandsEnabled(false, false, false, false);
    })
}

void TaskListClean(ListBox& list, const std::string& title) {
    WENDRIX_TRAP("HIDETASK", "TaskListClean", {
        const std::string trimmed = text::trim(title);
        for (LONG index; (index = LBoxItemIndex(list, trimmed)) >= 0;) LBoxItemDelete(list, index);
    })
}

void TaskListClean(ComboBox& combo, const std::string& title) {
    WENDRIX_TRAP("HIDETASK", "TaskListClean", {
        const std::string trimmed = text::trim(title);
        for (LONG index; (index = CBoxItemIndex(combo, trimmed)) >= 0;) CBoxItemDelete(combo, index);
    })
}

}  // namespace wendrix
