#include "tasks/task_list.h"

#include <vector>

#include "controls/cbox.h"
#include "controls/lbox.h"
#include "core/app.h"
#include "core/errors.h"
#include "platform/os/app_info.h"
#include "platform/os/text.h"
#include "platform/winsys/winapi.h"
#include "ui/autohide/frm_autohide_setup.h"
#include "ui/main/frm_main.h"

namespace wendrix {

void SystemTaskList(Form& form, ListControl& list, short mode) {
    WENDRIX_TRAP("system", "SystemTaskList", {
        HWND hwnd = GetWindow(form.hWnd(), GW_HWNDFIRST);
        while (hwnd != 0) {
            const int length = GetWindowTextLengthA(hwnd);
            std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
            const int copied = GetWindowTextA(hwnd, buffer.data(), length + 1);
            if (copied > 0) {
                const std::string title(buffer.data(), static_cast<size_t>(copied));
                switch (mode) {
                case TASKS_VISIBLE:
                    if (IsWindowVisible(hwnd)) list.addItem(title);
                    break;
                case TASKS_HIDDEN:
                    if (!IsWindowVisible(hwnd)) list.addItem(title);
                    break;
                case TASKS_ALL: list.addItem(title); break;
                default: break;
                }
            }
            hwnd = GetWindow(hwnd, GW_HWNDNEXT);
        }
    })
}

void TaskListGenerate(short mode) {
    WENDRIX_TRAP("HIDETASK", "TaskListGenerate", {
        if (mode < 0 || mode > 2) return;
        FrmMain* main = mainWindow();
        if (!main) return;
        main->lstTaskList.clear();
        SystemTaskList(*main, main->lstTaskList, mode);
        TaskListClean(*main, App().title);
        main->lblTasks.setCaption("(Tasks: " + std::to_string(main->lstTaskList.listCount()) + ")");
        main->setTaskCommandsEnabled(false, false, false, false);
    })
}

void TaskListClean(Form& form, const std::string& title) {
    WENDRIX_TRAP("HIDETASK", "TaskListClean", {
        const std::string trimmed = text::trim(title);
        if (form.caption() != App().title) {
            auto* setup = dynamic_cast<FrmAutoHideSetup*>(&form);
            if (!setup) setup = openAutoHideSetup();
            if (!setup) throw RuntimeError(err::kObjectRequired, "Object required");
            ComboBox& combo = setup->cboTaskList;
            LONG index = CBoxItemIndex(combo, trimmed);
            while (index >= 0) {
                CBoxItemDelete(combo, index);
                index = CBoxItemIndex(combo, trimmed);
            }
        } else {
            FrmMain* main = mainWindow();
            if (!main) throw RuntimeError(err::kObjectRequired, "Object required");
            LONG index = LBoxItemIndex(main->lstTaskList, trimmed);
            while (index >= 0) {
                LBoxItemDelete(main->lstTaskList, index);
                index = LBoxItemIndex(main->lstTaskList, trimmed);
            }
        }
    })
}

}  // namespace wendrix
