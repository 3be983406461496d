// Start-up and the one way the program ends.
#pragma once

#include <string>

#include "settings/ini_file.h"

namespace wendrix {

class Form;
class FrmMain;

// Start-up: sets gIniFile, reads the command line, and either shows the main window
// (modeless; the caller then runs the event loop) or runs the AutoHide pass and ends.
void Main();

// Closes the main window if it is open and not already closing, then ends the process with
// the exit status (0 but for a program ended by the loss of its display).
void AppExit(int exitStatus = 0);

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

// Releases the main window without its unload sequence (the process-end state, for tests).
void releaseMainWindow();

// The settings file's path for an executable directory and base name.
std::string IniFilePath(const std::string& appPath, const std::string& exeName);

}  // namespace wendrix
