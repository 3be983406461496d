#include "settings/settings.h"

#include "settings/ini_file.h"

namespace wendrix {

std::string gIniFile;

namespace {

constexpr const char* kOptions = "Options";

// An option read once from the settings file and kept until a setter writes it.
struct CachedOption {
    short value = 0;
    bool loaded = false;
};
CachedOption saveSettings, saveWindowPosition, alwaysOnTop;

short cachedRead(CachedOption& option, const char* key) {
    if (!option.loaded) {
        // Loaded even when the read reported an error: the value is then 0.
        option.value = IniPrivateReadInt(gIniFile, kOptions, key, 1);
        option.loaded = true;
    }
    return option.value;
}

Flag writeOption(CachedOption& option, const char* key, const std::string& value) {
    const Flag written = IniPrivateWrite(gIniFile, kOptions, key, value);
    option.loaded = false;
    return written;
}

}  // namespace

short OptionSaveSettingsGet() { return cachedRead(saveSettings, "SaveSettings"); }
short OptionSaveWindowPositionGet() { return cachedRead(saveWindowPosition, "SaveWindowPosition"); }
short OptionAlwaysOnTopGet() { return cachedRead(alwaysOnTop, "AlwaysOnTop"); }

Flag OptionSaveSettingsSet(const std::string& value) {
    return writeOption(saveSettings, "SaveSettings", value);
}
Flag OptionAlwaysOnTopSet(const std::string& value) {
    return writeOption(alwaysOnTop, "AlwaysOnTop", value);
}

void OptionCacheReset() { saveSettings = saveWindowPosition = alwaysOnTop = CachedOption{}; }

}  // namespace wendrix
