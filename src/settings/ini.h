// basINI: routines over private profile (INI) files and the Windows profile (source
// name "INI").
#pragma once

#include <string>
#include <vector>

#include "platform/forms.h"
#include "platform/win_types.h"

namespace wendrix {

std::string IniPrivateReadStr(const std::string& file, const std::string& section,
                              const std::string& key, const std::string& defaultValue);
short IniPrivateReadInt(const std::string& file, const std::string& section,
                        const std::string& key, short defaultValue);
Flag IniPrivateWrite(const std::string& file, const std::string& section, const std::string& key,
                     const std::string& value);
Flag IniKeyClearValue(const std::string& file, const std::string& section, const std::string& key);
Flag IniKeyRemove(const std::string& file, const std::string& section, const std::string& key);
Flag IniSectionRemove(const std::string& file, const std::string& section);
Flag IniPrivateFlushCache(const std::string& file);
std::string IniKeyNamesGet(const std::string& file, const std::string& section);
std::string IniSectionNamesGet(const std::string& file);
short IniSectionNames(const std::string& file, std::vector<std::string>& names);
std::string IniWinReadStr(const std::string& section, const std::string& key,
                          const std::string& defaultValue);
short IniWinReadInt(const std::string& section, const std::string& key, short defaultValue);
Flag IniWinWrite(const std::string& section, const std::string& key, const std::string& value,
                 Flag notify);
Flag IniWinFlushCache();
LONG IniWinNotifyUpdate();

// The window-position value "Left, Top, Width, Height" of a form, saved and restored.
Flag IniFormPositionSave(Form& form, const std::string& file, const std::string& section,
                         const std::string& key);
Flag IniFormPositionLoad(Form& form, const std::string& file, const std::string& section,
                         const std::string& key);

}  // namespace wendrix
