#include "ui/shortcuts/shortcut_keys.h"

#include <vector>

#include "platform/os/text.h"
#include "settings/ini.h"
#include "settings/ini_file.h"

namespace wendrix {
namespace {

constexpr const char* kSection = "Shortcuts";

struct NamedKey {
    const char* name;
    UINT virtualKey;
};

// The keys a shortcut may use beyond letters, digits and F1 to F24 (Win32 virtual-key codes).
constexpr NamedKey kNamedKeys[] = {
    {"Space", 0x20},  {"PageUp", 0x21}, {"PageDown", 0x22}, {"End", 0x23},    {"Home", 0x24},
    {"Left", 0x25},   {"Up", 0x26},     {"Right", 0x27},    {"Down", 0x28},   {"Insert", 0x2D},
    {"Delete", 0x2E}, {"Pause", 0x13},
};

std::string keyName(UINT vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string(1, static_cast<char>(vk));
    if (vk >= 0x70 && vk <= 0x87) return "F" + std::to_string(vk - 0x70 + 1);
    for (const NamedKey& k : kNamedKeys)
        if (k.virtualKey == vk) return k.name;
    return {};
}

UINT keyOf(const std::string& name) {
    if (name.size() == 1) {
        const char c = text::toUpper(name)[0];
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<UINT>(c);
        return 0;
    }
    if ((name[0] == 'F' || name[0] == 'f') && name.size() <= 3) {
        int n = 0;
        for (size_t i = 1; i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9') return 0;
            n = n * 10 + (name[i] - '0');
        }
        return n >= 1 && n <= 24 ? static_cast<UINT>(0x70 + n - 1) : 0;
    }
    for (const NamedKey& k : kNamedKeys)
        if (text::equalsIgnoreCase(name, k.name)) return k.virtualKey;
    return 0;
}

bool readFlag(const char* key) { return IniPrivateReadStr(gIniFile, "Options", key, "0") == "1"; }
bool writeFlag(const char* key, bool on) { return IniPrivateWrite(gIniFile, "Options", key, on ? "1" : "0") != 0; }

}  // namespace

const char* ShortcutKeyName(ShortcutAction action) {
    switch (action) {
    case ShortcutAction::HideActive: return "HideActive";
    case ShortcutAction::UnhideLast: return "UnhideLast";
    case ShortcutAction::UnhideAll: return "UnhideAll";
    case ShortcutAction::ShowHiddenList: return "ShowHiddenList";
    }
    return "";
}

const char* ShortcutLabel(ShortcutAction action) {
    switch (action) {
    case ShortcutAction::HideActive: return "&Hide the active window:";
    case ShortcutAction::UnhideLast: return "Unhide the &last hidden:";
    case ShortcutAction::UnhideAll: return "Unhide &all:";
    case ShortcutAction::ShowHiddenList: return "Show the hidden &list:";
    }
    return "";
}

std::optional<KeyChord> ParseKeyChord(const std::string& text) {
    const std::string whole = text::trim(text);
    if (whole.empty()) return KeyChord{};
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at; (at = whole.find('+', from)) != std::string::npos; from = at + 1)
        parts.push_back(text::trim(whole.substr(from, at - from)));
    parts.push_back(text::trim(whole.substr(from)));
    KeyChord chord;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string& m = parts[i];
        UINT bit = 0;
        if (text::equalsIgnoreCase(m, "Ctrl") || text::equalsIgnoreCase(m, "Control")) bit = kModControl;
        else if (text::equalsIgnoreCase(m, "Alt")) bit = kModAlt;
        else if (text::equalsIgnoreCase(m, "Shift")) bit = kModShift;
        else if (text::equalsIgnoreCase(m, "Super") || text::equalsIgnoreCase(m, "Win")) bit = kModWin;
        if (bit == 0 || (chord.modifiers & bit)) return std::nullopt;
        chord.modifiers |= bit;
    }
    if (parts.back().empty()) return std::nullopt;
    chord.virtualKey = keyOf(parts.back());
    if (chord.virtualKey == 0 || (chord.modifiers & (kModControl | kModAlt | kModWin)) == 0) return std::nullopt;
    return chord;
}

std::string KeyChordText(const KeyChord& chord) {
    if (chord.virtualKey == 0) return {};
    std::string text;
    if (chord.modifiers & kModControl) text += "Ctrl+";
    if (chord.modifiers & kModAlt) text += "Alt+";
    if (chord.modifiers & kModShift) text += "Shift+";
    if (chord.modifiers & kModWin) text += "Super+";
    return text + keyName(chord.virtualKey);
}

KeyChord ShortcutGet(ShortcutAction action) {
    const std::string value = IniPrivateReadStr(gIniFile, kSection, ShortcutKeyName(action), "");
    const auto chord = ParseKeyChord(value);
    return chord ? *chord : KeyChord{};
}

bool ShortcutSet(ShortcutAction action, const KeyChord& chord) {
    if (chord.virtualKey == 0) {
        // Nothing to remove leaves the file as it is.
        if (IniPrivateReadStr(gIniFile, kSection, ShortcutKeyName(action), "").empty()) return true;
        return IniKeyRemove(gIniFile, kSection, ShortcutKeyName(action)) != 0;
    }
    return IniPrivateWrite(gIniFile, kSection, ShortcutKeyName(action), KeyChordText(chord)) != 0;
}

bool OptionRunInBackgroundGet() { return readFlag("RunInBackground"); }
bool OptionRunInBackgroundSet(bool on) { return writeFlag("RunInBackground", on); }
bool OptionShowTrayIconGet() { return readFlag("ShowTrayIcon"); }
bool OptionShowTrayIconSet(bool on) { return writeFlag("ShowTrayIcon", on); }

}  // namespace wendrix
