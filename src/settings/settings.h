// The program's settings file: the three options, cached, and their setters.
#pragma once

#include <string>

#include "settings/ini.h"

namespace wendrix {

short OptionSaveSettingsGet();
short OptionSaveWindowPositionGet();
short OptionAlwaysOnTopGet();
Flag OptionSaveSettingsSet(const std::string& value);
Flag OptionAlwaysOnTopSet(const std::string& value);

// Empties the option cache, as a new process starts (for tests).
void OptionCacheReset();

}  // namespace wendrix
