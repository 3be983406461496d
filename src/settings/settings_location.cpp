#include "settings/settings_location.h"

namespace wendrix {

std::string SettingsFileLocation(const std::string& besideExe) { return besideExe; }

}  // namespace wendrix
