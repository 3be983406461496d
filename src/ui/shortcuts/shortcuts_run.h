// The running program's global keys and its life in the background: the keys registered from
// the settings, what each does when pressed, the Options menu's items for them, and a main
// window whose close box leaves the program running when Run in Background is on.
#pragma once

#include <functional>
#include <string>

#include "ui/shortcuts/shortcut_keys.h"

namespace wendrix {

class FrmMain;

// Registers the keys the settings name (releasing those registered before) and tells the
// user, in one message, of each key that could not be had. Nothing without a platform's keys.
void ApplyShortcuts();

// What a key does.
void RunShortcut(ShortcutAction action);

// The Options menu's items: Keyboard Shortcuts..., Run in Background, Show Tray Icon.
void AddBackgroundMenuItems(FrmMain& main);

// Whether the program keeps running when its main window is closed: Run in Background on,
// or started in the background (wendrix --background), and no exit asked for (File ▸ Exit,
// the tray's Exit, a signal to end).
bool KeepsRunningWithoutWindow();
// The program is to end for real at the next AppExit.
void RequestExit();
void SetStartedInBackground(bool background);
// Whether this run uses what one copy of the program owns on a desktop: keys registered, the
// tray icon, or a life in the background. Such a copy answers a second start.
bool OwnsKeysOrTray();
bool StartedInBackground();


}  // namespace wendrix
