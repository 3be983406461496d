// The tray icon's menu: the hidden windows (a click unhides one), Unhide All, Show Wendrix
// and Exit. No Hide Active Window: opening the menu takes the focus from that window.
#pragma once

#include <vector>

#include "platform/forms/tray_icon.h"

namespace wendrix {

// The menu's items now.
std::vector<TrayMenuItem> TrayMenuItems();
// The hidden windows alone, for the popup of the show-hidden-list key.
std::vector<TrayMenuItem> HiddenListItems();
// That popup at the pointer; false where the renderer has none.
bool ShowHiddenListPopup();

// Shows or hides the icon as Options ▸ Show Tray Icon says.
void UpdateTrayIcon();

// Whether the program can show a tray icon here: a renderer with one, on a desktop with a tray.
bool TrayAvailable();

}  // namespace wendrix
