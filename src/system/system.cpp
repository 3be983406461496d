/*
 * Acts on the desktop as a whole: it hides and shows the taskbar, starts and closes programs and
 * ends the Windows session. The state kept between calls is the taskbar's handle, which a hide
 * looks up and stores, a show reuses and SystemTaskbarForget clears. The three exit routines pass
 * their own question and flags to windowsExit, which asks and then acts.
 */
#include "system/system.h"

#include "core/errors.h"
#include "platform/forms/toolkit.h"
#include "platform/winsys/winapi.h"

namespace wendrix {
namespace {

// The taskbar's handle, from a hide to the next show; 0 at start.
HWND taskbarHandle = 0;

constexpr const char* kTaskbarClass = "Shell_Traywnd";

// The three Windows-exit routines: the same steps with their own text and exit flags.
void windowsExit(const char* procedure, const char* question, UINT plainFlags, Flag force,
                 Flag confirm, Flag yesDefault, Flag systemModal, const std::string& caption) {
    // Without confirm the exit call follows at once; with it, only the answer No stops it.
    // yesDefault is compared with kTrue itself, so a 1 still makes No the default button, while
    // the other flags accept any nonzero value.
    WENDRIX_TRAP("system", procedure, {
        const UINT exitFlags = force ? (plainFlags | EWX_FORCE) : plainFlags;
        UINT style = systemModal ? (MB_SYSTEMMODAL | MB_YESNO) : (MB_ICONSTOP | MB_YESNO);
        if (yesDefault != kTrue) style += MB_DEFBUTTON2;
        if (confirm && MsgBox(question, style, caption) == IDNO) return;
        ExitWindowsEx(exitFlags, 0);
    })
}

}  // namespace

void SystemTaskbarForget() { taskbarHandle = 0; }

// A show relies on an earlier hide, since only the hide looks up the handle. told tells the two
// kinds of false apart: it ends true when an error was trapped and reported, and false when
// SetWindowPos merely returned zero.
Flag SystemTaskbarHide(Flag hide, bool* told) {
    if (told) *told = false;
    WENDRIX_TRAP("system", "SystemTaskbarHide", {
        if (hide) {
            // "" is a name that only an untitled window has; it is not "any name".
            taskbarHandle = FindWindowA(kTaskbarClass, "");
            return SetWindowPos(taskbarHandle, HWND_TOP, 0, 0, 0, 0, SWP_HIDEWINDOW) ? kTrue : kFalse;
        }
        return SetWindowPos(taskbarHandle, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW) ? kTrue : kFalse;
    })
    if (told) *told = true;  // the trap has reported the error
    return kFalse;
}

// Searches afresh instead of using the stored handle, so the answer does not depend on an earlier
// hide.
Flag SystemTaskbarExists() { return FindWindowA(kTaskbarClass, "") != 0 ? kTrue : kFalse; }

// A failed start is thrown as an error so that the trap reports it with the command line, besides
// returning false.
Flag SystemShell(const std::string& commandLine, short windowStyle) {
    WENDRIX_TRAP("system", "SystemShell", {
        if (!StartProgram(commandLine, windowStyle))
            throw RuntimeError(err::kFileNotFound, "The program could not be started: " + commandLine);
        return kTrue;
    })
    return kFalse;
}

// True means that no run-time error arose, not that a window was found or has closed. The message
// is the window's own Close command, which a program may answer with a prompt.
Flag SystemAppClose(const std::string& title, const std::string& className) {
    WENDRIX_TRAP("system", "SystemAppClose", {
        const HWND window = FindWindowA(className.c_str(), title.c_str());
        SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return kTrue;
    })
    return kFalse;
}

Flag SystemCompactMemory() {
    WENDRIX_TRAP("system", "SystemCompactMemory", {
        GlobalCompact(0xFFFFFFFF);
        return kTrue;
    })
    return kFalse;
}

void SystemWindowsLogoff(Flag force, Flag confirm, Flag yesDefault, Flag systemModal,
                         const std::string& caption) {
    windowsExit("SystemWindowsLogoff", "Are you sure you want to logoff Windows?", EWX_LOGOFF,
                force, confirm, yesDefault, systemModal, caption);
}

void SystemWindowsShutDown(Flag force, Flag confirm, Flag yesDefault, Flag systemModal,
                           const std::string& caption) {
    windowsExit("SystemWindowsShutDown", "Are you sure you want to shut down Windows?",
                EWX_SHUTDOWN, force, confirm, yesDefault, systemModal, caption);
}

void SystemWindowsRestart(Flag force, Flag confirm, Flag yesDefault, Flag systemModal,
                          const std::string& caption) {
    windowsExit("SystemWindowsRestart", "Are you sure you want to restart Windows?", EWX_REBOOT,
                force, confirm, yesDefault, systemModal, caption);
}

void SystemIconsArrange() { ArrangeIconicWindows(GetDesktopWindow()); }

}  // namespace wendrix
