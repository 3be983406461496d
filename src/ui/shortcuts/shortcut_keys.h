// The program's global keys: what each does, how a key is written ("Ctrl+Alt+H"), and where
// they are kept (the [Shortcuts] section of the settings file, a key per action; absent or
// empty: no key).
#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/os/global_keys.h"

namespace wendrix {

enum class ShortcutAction { HideActive = 1, UnhideLast, UnhideAll, ShowHiddenList };
constexpr std::array<ShortcutAction, 4> kShortcutActions{ShortcutAction::HideActive, ShortcutAction::UnhideLast,
                                                         ShortcutAction::UnhideAll, ShortcutAction::ShowHiddenList};

// The settings key ("HideActive") and what the dialog calls it ("Hide the active window").
const char* ShortcutKeyName(ShortcutAction action);
const char* ShortcutLabel(ShortcutAction action);

// "Ctrl+Alt+H", "Super+Shift+F12" (letter case and blanks around "+" ignored; "Win" and
// "Super" are the same modifier). A key needs at least one of Ctrl, Alt and Super, so that it
// never takes a plain letter from every program. None for anything else; an empty text is
// "no key" (a chord of key 0).
std::optional<KeyChord> ParseKeyChord(const std::string& text);
std::string KeyChordText(const KeyChord& chord);

// The key of an action as the settings file holds it; no key when absent, empty or not a key.
KeyChord ShortcutGet(ShortcutAction action);
// Writes it (no key: removes the key from the file). True when written.
bool ShortcutSet(ShortcutAction action, const KeyChord& chord);

// [Options] RunInBackground and ShowTrayIcon: 1 or 0, absent = 0; written only when the user
// toggles them.
bool OptionRunInBackgroundGet();
bool OptionRunInBackgroundSet(bool on);
bool OptionShowTrayIconGet();
bool OptionShowTrayIconSet(bool on);

}  // namespace wendrix
