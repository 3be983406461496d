// The Windows program's entry point: fills the application object, installs the win32
// backends (real windows, native controls, the real profile calls) and starts the program.
#include <windows.h>

#include "core/app.h"
#include "platform/os/app_info.h"
#include "platform/profile/profile_api.h"
#include "platform/forms/toolkit.h"
#include "platform/win32/win32_app_info.h"
#include "platform/win32/win32_desktop.h"
#include "platform/win32/win32_toolkit.h"
#include "platform/winsys/window_system.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    // commandLine is the text after the program's own path.
    wendrix::win32::loadAppInfo(wendrix::App(), commandLine ? commandLine : "");
    wendrix::setWindowSystem(wendrix::makeWin32Desktop());
    wendrix::setToolkit(wendrix::makeWin32Toolkit());
    wendrix::setProfileApi(wendrix::nativeProfileApi());
    wendrix::Main();
    wendrix::toolkit().runEventLoop();
    return 0;
}
