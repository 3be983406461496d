// Start-up and the one way the program ends.
#pragma once

#include <string>

#include "platform/winsys/win_types.h"
#include "settings/ini_file.h"

namespace wendrix {

class Form;
class FrmMain;

// Start-up: sets gIniFile, reads the command line, and either shows the main window
// (modeless; the caller then runs the event loop) or runs the AutoHide pass and ends.
void Main();

// Closes the main window if it is open and not already closing, then ends the process with
// the exit status (0 but for a program ended by the loss of its display, and an AutoHide pass that
// left a title alone).
void AppExit(int exitStatus = 0);

// The same, for an end that nobody watches (a signal, the session's end, the display lost):
// from here on nothing waits for a person; every message box (a failed save, an error report)
// is reported on standard error and in the system log instead (platform/os/notices.h).
void AppExitUnattended(int exitStatus = 0);
// Tells the user: a message box, or, without a toolkit, a report on standard error.
void AppTell(const std::string& message, UINT style);

// Runs the event loop; when it ends on its own (the session ends), ends through AppExit.
void RunUntilExit();

// Shows the main window (loaded afresh when it was closed, the program running in the
// background) or brings it forward.
void ShowMainWindow();

// The main window while it is open (null otherwise).
FrmMain* mainWindow();
// The same as a plain form, for the forms that only place themselves by it or show its icon:
// they need not include the main window's own header.
Form* mainForm();

// After a task was hidden or shown: the main window, when it is open, lists the tasks of
// the view (a TasksMode) again and takes the focus back.
void ShowTasksAgain(short mode);

// Releases the main window without its unload sequence (the process-end state, for tests).
void releaseMainWindow();

// The settings file's path for an executable directory and base name.
std::string IniFilePath(const std::string& appPath, const std::string& exeName);

}  // namespace wendrix
