// Where the settings file lives.
#pragma once

#include <string>

namespace wendrix {

// The settings file to use, given the path of the one beside the executable.
std::string SettingsFileLocation(const std::string& besideExe);

}  // namespace wendrix
