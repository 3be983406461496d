#include "tasks/inspect.h"

#include <optional>
#include <string>

#include "core/errors.h"
#include "platform/forms/toolkit.h"
#include "platform/winsys/window_system.h"
#include "platform/winsys/winapi.h"
#include "tasks/task_view.h"

namespace wendrix {

void TaskBringToTop(const std::string& title) {
    BringWindowToTop(TaskView::chooseOnce(title, true));
}

void TaskProperties(const std::string& title) {
    WENDRIX_TRAP("HIDETASK", "TaskProperties", {
        const HWND hwnd = FindWindowA(nullptr, title.c_str());
        // The program file of the process that owns the window, the whole path. (Resolving
        // the window's instance handle against our own process's modules would name our
        // own executable, or nothing, for another program's window.)
        std::string path;
        std::optional<std::string> machine;
        if (hwnd != 0) {
            DWORD processId = 0;
            GetWindowThreadProcessId(hwnd, &processId);
            path = ProcessImagePath(processId);
            // A window shown here by a program of another computer (ssh -X): no process of
            // this one stands behind it.
            if (processId == 0 && hasWindowSystem()) machine = windowSystem().WindowMachine(hwnd);
        }
        std::string text =
            path.empty() ? "The path and file name for the selected task are unknown."
                         : "The path and file name for the selected task is\r\n" + path;
        if (path.empty() && machine) text += "\r\nIts program runs on the computer \"" + *machine + "\".";
        MsgBox(text, MB_ICONINFORMATION | MB_OK, "Task Properties");
    })
}

}  // namespace wendrix
