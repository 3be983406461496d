// Where the settings file lives.
#pragma once

#include <string>

namespace wendrix {

// The settings file to use, given the path of the one beside the executable. For a program
// installed in a system folder (platform/os/install_location.h), always the file of the same
// name in the user's configuration folder (platform/os/config_folder.h), root's too;
// nothing is made beside it. For a program in a folder of its own: the one beside it when
// the user can write it (or, while it does not exist, make files in its folder); otherwise
// the user's, which then starts as a copy of the one beside the program, if there is one.
// The user's folder is created as needed, never in a folder of another user's (root started
// with a user's home reads that user's file and makes nothing there).
std::string SettingsFileLocation(const std::string& besideExe);
// The same, with whether the program counts as installed given (for tests).
std::string SettingsFileLocation(const std::string& besideExe, bool installed);

}  // namespace wendrix
