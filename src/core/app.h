// Start-up and the one way the program ends.
#pragma once

#include <string>

#include "settings/ini_file.h"

namespace wendrix {

class FrmMain;
class Form;

// Start-up: sets gIniFile, reads the command line, and either shows the main window
// (modeless; the caller then runs the event loop) or runs the AutoHide pass and ends.
void Main();

// Closes the main window if it is open and not already closing, then ends the process with
// the exit status (0 but for a program ended by the loss of its display, and an AutoHide pass that
// left a title alone).
void AppExit(int exitStatus = 0);

// Runs the event loop; when it ends on its own (the session ends), ends through AppExit.
void RunUntilExit();

// The main window while it is open (null otherwise).
FrmMain* mainWindow();
// The same as the form it is, for the forms that only place themselves over it.
Form* mainForm();

// After a task was hidden or shown: the main window, when it is open, lists the tasks of
// the view (a TasksMode) again and takes the focus back.
void ShowTasksAgain(short mode);

// Releases the main window without its unload sequence (the process-end state, for tests).
void releaseMainWindow();

// The settings file's path for an executable directory and base name.
std::string IniFilePath(const std::string& appPath, const std::string& exeName);

}  // namespace wendrix
