#include "ui/shortcuts/frm_keyboard_shortcuts.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/app.h"
#include "platform/forms/toolkit.h"
#include "platform/os/app_info.h"
#include "platform/winsys/win_constants.h"
#include "settings/ini_file.h"
#include "ui/shortcuts/shortcut_keys.h"
#include "ui/shortcuts/shortcuts_run.h"

namespace wendrix {
namespace {

FrmKeyboardShortcuts* theOpenDialog = nullptr;

constexpr int kRow = 480;
// What the list of each line offers; any other key may be typed.
constexpr const char* kSuggested[] = {"Ctrl+Alt+H", "Ctrl+Alt+U", "Ctrl+Alt+A", "Ctrl+Alt+L",
                                      "Super+H",    "Super+U",    "Ctrl+Alt+F12"};

}  // namespace

FrmKeyboardShortcuts::FrmKeyboardShortcuts()
    : Form("frmKeyboardShortcuts", "Keyboard Shortcuts", 5460, 3570),
      lblNote(add<Label>("lblNote",
                         "A key needs Ctrl, Alt or Super. Empty: no key. The keys work while the program "
                         "runs (Options, Run in Background).",
                         120, 120 + 4 * kRow, 5100, 435)),
      cmdOK(add<CommandButton>("cmdOK", "OK", 2520, 2640, 1335, 375)),
      cmdCancel(add<CommandButton>("cmdCancel", "Cancel", 3960, 2640, 1335, 375)) {
    setToolDialogStyle();
    for (size_t i = 0; i < kShortcutActions.size(); ++i) {
        const int top = 120 + static_cast<int>(i) * kRow;
        lblAction[i] = &add<Label>("lblAction" + std::to_string(i), ShortcutLabel(kShortcutActions[i]), 120, top + 45, 2415, 255);
        cboKey[i] = &add<ComboBox>("cboKey" + std::to_string(i), 2640, top, 2655, 315, false);
    }
    cmdOK.setDefault(true);
    cmdCancel.setCancel(true);
    onLoad = [this] { formLoad(); };
    cmdOK.onClick = [this] { okClick(); };
    cmdCancel.onClick = [this] { unload(); };
}

void FrmKeyboardShortcuts::formLoad() {
    for (size_t i = 0; i < kShortcutActions.size(); ++i) {
        ComboBox& box = *cboKey[i];
        box.addItem("");
        for (const char* key : kSuggested) box.addItem(key);
        box.setText(KeyChordText(ShortcutGet(kShortcutActions[i])));
    }
}

void FrmKeyboardShortcuts::okClick() {
    std::array<KeyChord, 4> chords{};
    for (size_t i = 0; i < kShortcutActions.size(); ++i) {
        const std::optional<KeyChord> chord = ParseKeyChord(cboKey[i]->text());
        if (!chord) {
            MsgBox("\"" + cboKey[i]->text() + "\" is not a key this program can use. Write it as Ctrl+Alt+H: Ctrl, "
                       "Alt, Shift or Super, each followed by +, then a letter, a digit, F1 to F24, Space, Home, End, "
                       "Insert, Delete, PageUp, PageDown, an arrow (Left, Up, Right, Down) or Pause.",
                   MB_ICONWARNING | MB_OK, caption());
            setFocus(cboKey[i]);
            return;
        }
        for (size_t j = 0; j < i; ++j) {
            if (chord->virtualKey != 0 && chords[j] == *chord) {
                MsgBox(KeyChordText(*chord) + " is set twice; a key can do one thing.", MB_ICONWARNING | MB_OK, caption());
                setFocus(cboKey[i]);
                return;
            }
        }
        chords[i] = *chord;
    }
    bool saved = true;
    for (size_t i = 0; i < kShortcutActions.size(); ++i)
        if (!(ShortcutGet(kShortcutActions[i]) == chords[i])) saved = ShortcutSet(kShortcutActions[i], chords[i]) && saved;
    if (!saved)
        MsgBox("The keyboard shortcuts could not be saved to " + gIniFile + ".", MB_ICONERROR | MB_OK, App().title);
    unload();
    ApplyShortcuts();
}

FrmKeyboardShortcuts* openKeyboardShortcuts() { return theOpenDialog; }

void ShowKeyboardShortcuts() {
    auto dialog = std::make_unique<FrmKeyboardShortcuts>();
    dialog->owner = mainForm();
    struct Open {
        FrmKeyboardShortcuts* previous;
        explicit Open(FrmKeyboardShortcuts* d) : previous(std::exchange(theOpenDialog, d)) {}
        ~Open() { theOpenDialog = previous; }
    } open(dialog.get());
    dialog->show(true);
}

}  // namespace wendrix
