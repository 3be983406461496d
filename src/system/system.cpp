#include "system/system.h"

#include "core/errors.h"
#include "platform/winapi.h"

namespace wendrix {
namespace {
// The taskbar's handle, from a hide to the next show; 0 at start.
HWND taskbarHandle = 0;
}  // namespace

void SystemTaskbarForget() { taskbarHandle = 0; }

void SystemTaskbarHide(Flag hide) {
    WENDRIX_TRAP("system", "SystemTaskbarHide", {
        if (hide) {
            taskbarHandle = FindWindowA("Shell_Traywnd", "");
            SetWindowPos(taskbarHandle, HWND_TOP, 0, 0, 0, 0, SWP_HIDEWINDOW);
        } else {
            SetWindowPos(taskbarHandle, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW);
        }
    })
}

}  // namespace wendrix
