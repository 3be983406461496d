// The program's settings file: the three options of section "Options", each read once
// (default 1) and cached until its setter writes it, and the two setters, which write their
// text ("1" or "0") unchanged. SaveWindowPosition has no setter: only a user editing the
// file changes it.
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
