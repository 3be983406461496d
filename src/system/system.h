// basSystem: system-wide actions (source name "system"). The window walk of the same
// library, SystemTaskList, lives with the task list (tasks/task_list.h).
//
// Flags are 16-bit Booleans: any nonzero value counts as true, except the Yes-default flag
// of the Windows-exit routines, which counts only when it is exactly -1.
#pragma once

#include <string>

#include "platform/winsys/win_types.h"

namespace wendrix {

// Hides the taskbar (looking it up afresh and keeping its handle) or shows the one kept.
// True when the desktop did it; false when it has no taskbar that can be hidden (or shown),
// or an error was trapped (then already told to the user, and *told is set when given).
Flag SystemTaskbarHide(Flag hide, bool* told = nullptr);

// Forgets the kept taskbar handle, as a new process starts without one (for tests).
void SystemTaskbarForget();

// True when a taskbar window exists. Traps nothing.
Flag SystemTaskbarExists();

// Starts the program named by the command line, passing the window style unchanged to the
// platform's program-start service. True once it has started; a line that cannot be started
// is reported and gives false.
Flag SystemShell(const std::string& commandLine, short windowStyle);

// Asks the top-level window with this title and class to close, and waits until it has
// handled the request. True unless an error was trapped, also when no such window exists.
Flag SystemAppClose(const std::string& title, const std::string& className);

// Compacts the heap (on Linux: gives freed heap memory back to the system). True unless an
// error was trapped.
Flag SystemCompactMemory();

// End the session, shut the machine down or restart it, after a Yes/No question when
// `confirm` is set; the answer No does nothing. `force` ends the programs without asking
// them; `yesDefault` exactly -1 makes Yes the default button, anything else No;
// `systemModal` chooses a system-modal box without icon over one with the stop icon.
void SystemWindowsLogoff(Flag force, Flag confirm, Flag yesDefault, Flag systemModal,
                         const std::string& caption);
void SystemWindowsShutDown(Flag force, Flag confirm, Flag yesDefault, Flag systemModal,
                           const std::string& caption);
void SystemWindowsRestart(Flag force, Flag confirm, Flag yesDefault, Flag systemModal,
                          const std::string& caption);

// Arranges the minimized windows on the desktop. Traps nothing. On Linux desktops it has
// no effect: minimized windows live in the panel, which arranges them itself.
void SystemIconsArrange();

}  // namespace wendrix
