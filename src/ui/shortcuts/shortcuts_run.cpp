#include "ui/shortcuts/shortcuts_run.h"

#include "core/app.h"
#include "platform/forms/toolkit.h"
#include "platform/os/app_info.h"
#include "platform/os/global_keys.h"
#include "platform/winsys/win_constants.h"
#include "tasks/quick_commands.h"
#include "ui/task_lists/task_lists.h"
#include "ui/main/frm_main.h"
#include "ui/shortcuts/frm_keyboard_shortcuts.h"
#include "ui/tray/tray_menu.h"

namespace wendrix {

namespace {
bool startedInBackground = false;
bool exitRequested = false;
bool runInBackground = false;  // Options ▸ Run in Background, as the menu shows it
int registeredKeys = 0;

// The main window's list follows what a key changed.
void refreshMainWindow() {
    if (FrmMain* main = mainWindow()) TaskListGenerate(main->visibleView() ? TASKS_VISIBLE : TASKS_HIDDEN);
}
}  // namespace

void ApplyShortcuts() {
    GlobalKeys* keys = globalKeys();
    if (!keys) {
        std::string set;
        for (const ShortcutAction action : kShortcutActions)
            if (const KeyChord chord = ShortcutGet(action); chord.virtualKey != 0) set += "\r\n" + KeyChordText(chord);
        if (!set.empty())
            MsgBox("This desktop lets no program register keys of its own, so these keyboard shortcuts do nothing:" +
                       set + "\r\n\r\nBind the commands " + App().exeName + " --hide-active and " + App().exeName +
                       " --unhide-last in the desktop's own keyboard settings instead.",
                   MB_ICONINFORMATION | MB_OK, App().title);
        return;
    }
    keys->releaseAll();
    registeredKeys = 0;
    keys->pressed = [](int id) { RunShortcut(static_cast<ShortcutAction>(id)); };
    std::string refused;
    for (const ShortcutAction action : kShortcutActions) {
        const KeyChord chord = ShortcutGet(action);
        if (chord.virtualKey == 0) continue;
        const std::string why = keys->grab(static_cast<int>(action), chord);
        if (!why.empty()) refused += "\r\n" + KeyChordText(chord) + ": " + why;
        else ++registeredKeys;
    }
    keys->refused = [](const std::string& why) {
        MsgBox("The keyboard shortcuts could not be registered: " + why + ".", MB_ICONWARNING | MB_OK, App().title);
    };
    keys->commit();
    if (!refused.empty())
        MsgBox("These keyboard shortcuts could not be registered and do nothing:" + refused, MB_ICONWARNING | MB_OK,
               App().title);
}

void RunShortcut(ShortcutAction action) {
    switch (action) {
    case ShortcutAction::HideActive: HideActiveWindow(); break;
    case ShortcutAction::UnhideLast: UnhideLastHidden(); break;
    case ShortcutAction::UnhideAll: UnhideAllHidden(); break;
    case ShortcutAction::ShowHiddenList:
        // Without a popup of the renderer's: the main window's hidden view.
        if (!ShowHiddenListPopup()) {
            ShowMainWindow();
            if (FrmMain* main = mainWindow()) main->mnuViewHiddenTasks.userClick();
        }
        return;
    }
    refreshMainWindow();
}

void AddBackgroundMenuItems(FrmMain& main) {
    main.mnuOptions.add("mnuOptionsSep2", "-");
    MenuItem& shortcuts = main.mnuOptions.add("mnuOptionsKeyboardShortcuts", "&Keyboard Shortcuts...");
    MenuItem& background = main.mnuOptions.add("mnuOptionsRunInBackground", "Run in &Background");
    MenuItem& tray = main.mnuOptions.add("mnuOptionsShowTrayIcon", "Show Tray &Icon");
    runInBackground = OptionRunInBackgroundGet();
    background.setChecked(runInBackground);
    tray.setChecked(OptionShowTrayIconGet());
    shortcuts.onClick = [] { ShowKeyboardShortcuts(); };
    background.onClick = [&background] {
        background.setChecked(!background.checked());
        runInBackground = background.checked();
        OptionRunInBackgroundSet(runInBackground);
    };
    if (!TrayAvailable()) {
        // Said where the option is: GNOME without a tray applet, sway without a bar's tray.
        tray.setCaption("Show Tray &Icon (this desktop has no tray)");
        tray.setEnabled(tray.checked());  // only to turn it off
    }
    tray.onClick = [&tray] {
        tray.setChecked(!tray.checked());
        OptionShowTrayIconSet(tray.checked());
        UpdateTrayIcon();
    };
    // File ▸ Exit ends the program, in the background too.
    main.mnuFileExit.onClick = [&main] {
        RequestExit();
        main.unload();
    };
}

bool KeepsRunningWithoutWindow() {
    return !exitRequested && (startedInBackground || runInBackground);
}
void RequestExit() { exitRequested = true; }
bool OwnsKeysOrTray() { return startedInBackground || runInBackground || registeredKeys > 0 || OptionShowTrayIconGet(); }
void SetStartedInBackground(bool background) {
    startedInBackground = background;
    exitRequested = false;
    runInBackground = false;
    registeredKeys = 0;
}
bool StartedInBackground() { return startedInBackground; }


}  // namespace wendrix
