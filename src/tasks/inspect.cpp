#include "tasks/inspect.h"

#include "core/errors.h"
#include "platform/forms/toolkit.h"
#include "platform/winsys/winapi.h"

namespace wendrix {

bool TaskBringToTop(const std::string& title) {
    const HWND hwnd = FindWindowA(nullptr, title.c_str());
    return BringWindowToTop(hwnd) != 0;
}

void TaskProperties(const std::string& title) {
    WENDRIX_TRAP("HIDETASK", "TaskProperties", {
        const HWND hwnd = FindWindowA(nullptr, title.c_str());
        // The program file of the process that owns the window, the whole path. (Resolving
        // the window's instance handle against our own process's modules would name our
        // own executable, or nothing, for another program's window.)
        std::string path;
        if (hwnd != 0) {
            DWORD processId = 0;
            GetWindowThreadProcessId(hwnd, &processId);
            path = ProcessImagePath(processId);
        }
        const std::string text =
            path.empty() ? "The path and file name for the selected task are unknown."
                         : "The path and file name for the selected task is\r\n" + path;
        MsgBox(text, MB_ICONINFORMATION | MB_OK, "Task Properties");
    })
}

}  // namespace wendrix
