// (Provisional implementation by the lead so the tree links; the settings engineer owns it.)
#include "settings/settings.h"

#include "core/app.h"

namespace wendrix {
namespace {
struct Cached {
    short value = 0;
    bool loaded = false;
};
Cached saveSettings, saveWindowPosition, alwaysOnTop;

short cachedRead(Cached& c, const char* key) {
    if (!c.loaded) {
        c.value = IniPrivateReadInt(gIniFile, "Options", key, 1);
        c.loaded = true;
    }
    return c.value;
}
}  // namespace

short OptionSaveSettingsGet() { return cachedRead(saveSettings, "SaveSettings"); }
short OptionSaveWindowPositionGet() { return cachedRead(saveWindowPosition, "SaveWindowPosition"); }
short OptionAlwaysOnTopGet() { return cachedRead(alwaysOnTop, "AlwaysOnTop"); }

Flag OptionSaveSettingsSet(const std::string& value) {
    const Flag r = IniPrivateWrite(gIniFile, "Options", "SaveSettings", value);
    saveSettings.loaded = false;
    return r;
}
Flag OptionAlwaysOnTopSet(const std::string& value) {
    const Flag r = IniPrivateWrite(gIniFile, "Options", "AlwaysOnTop", value);
    alwaysOnTop.loaded = false;
    return r;
}

void OptionCacheReset() { saveSettings = saveWindowPosition = alwaysOnTop = Cached{}; }

}  // namespace wendrix
