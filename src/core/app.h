// Start-up and the one way the program ends.
#pragma once

#include <string>

#include "settings/ini_file.h"

namespace wendrix {

class FrmMain;

// Start-up: sets gIniFile, reads the command line, and either shows the main window
// (modeless; the caller then runs the event loop) or runs the AutoHide pass and ends.
void Main();

// Closes the main window if it is open and not already closing, then ends the process.
void AppExit();

// The main window while it is open (null otherwise).
FrmMain* mainWindow();

// Releases the main window without its unload sequence (the process-end state, for tests).
void releaseMainWindow();

// The settings file's path for an executable directory and base name.
std::string IniFilePath(const std::string& appPath, const std::string& exeName);

}  // namespace wendrix
