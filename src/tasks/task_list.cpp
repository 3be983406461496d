/*
 * Fills list controls with the titles of top-level windows and takes the program's own title out
 * again. TaskListGenerate drives a rebuild of the main window's list: it clears the list, has
 * SystemTaskList walk the desktop into it, has TaskListClean delete the program's own entry, and
 * only then counts, so that the number in the caption matches what the list shows. The walk and
 * the clean-up trap their errors themselves, so a failure in one of them does not end the rebuild.
 */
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

// The titles are gathered during the walk and added at once, in the order met: the list
// takes them as one AddItem after another, sorting them in one go. After an error the
// titles met before it are added all the same.
void SystemTaskList(Form& form, ListControl& list, short mode) {
    // Declared outside the trap, so that the titles gathered before an error are still there for
    // addItems.
    std::vector<std::string> titles;
    WENDRIX_TRAP("system", "SystemTaskList", {
        HWND hwnd = GetWindow(form.hWnd(), GW_HWNDFIRST);
        while (hwnd != 0) {
            const int length = GetWindowTextLengthA(hwnd);
            std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
            // The size passed in counts the terminating null, the result does not; an untitled
            // window gives 0 and is skipped.
            const int copied = GetWindowTextA(hwnd, buffer.data(), length + 1);
            if (copied > 0) {
                const std::string title(buffer.data(), static_cast<size_t>(copied));
                switch (mode) {
                case TASKS_VISIBLE:
                    if (IsWindowVisible(hwnd)) titles.push_back(title);
                    break;
                case TASKS_HIDDEN:
                    if (!IsWindowVisible(hwnd) && IsTaskbarWindow(hwnd)) titles.push_back(title);
                    break;
                case TASKS_ALL: titles.push_back(title); break;
                // Mode 0, which TaskListGenerate lets through, ends here for every window and so
                // leaves the list empty.
                default: break;
                }
            }
            hwnd = GetWindow(hwnd, GW_HWNDNEXT);
        }
    })
    list.addItems(titles);
}

bool IsTaskbarWindow(HWND hwnd) {
    const LONG exStyle = GetWindowLongA(hwnd, GWL_EXSTYLE);
    if (exStyle & WS_EX_APPWINDOW) return true;
    if ((exStyle & WS_EX_TOOLWINDOW) || GetWindow(hwnd, GW_OWNER) != 0) return false;
    const LONG style = GetWindowLongA(hwnd, GWL_STYLE);
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared: a
    // pop-up with a border alone still counts as having no title bar.
    const bool helper = (style & WS_POPUP) && (style & WS_DISABLED) && (style & WS_CAPTION) != WS_CAPTION;
    return !helper;
}

void TaskListGenerate(short mode) {
    WENDRIX_TRAP("HIDETASK", "TaskListGenerate", {
        if (mode < 0 || mode > 2) return;
        FrmMain* main = mainWindow();
        if (!main) return;
        // Repainting off while the list is rebuilt: the renderer shows it once, when done.
        main->lstTaskList.handleMessage(WM_SETREDRAW, 0, 0);
        struct RedrawAgain {
            // The destructor turns repainting on again on every way out, a thrown error included;
            // without it the list would stay frozen.
            ListBox& list;
            ~RedrawAgain() { list.handleMessage(WM_SETREDRAW, 1, 0); }
        } redrawAgain{main->lstTaskList};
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
            // A deletion shifts the items after it, so the title is searched for afresh each time,
            // until a negative index says that none is left.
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
