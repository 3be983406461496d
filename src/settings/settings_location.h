// Where the settings file lives.
#pragma once

#include <string>

namespace wendrix {

// The settings file to use, given the path of the one beside the executable: that one when
// the user can write it (or, while it does not exist, create files in its folder);
// otherwise the file of the same name in the user's configuration folder (see
// platform/profile/config_folder.h), which is created as needed and, when it does not
// exist yet while a file stands beside the executable, starts as a copy of that file.
std::string SettingsFileLocation(const std::string& besideExe);

}  // namespace wendrix
