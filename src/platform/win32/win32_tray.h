// The tray icon on Windows: Shell_NotifyIconW, the program's icon at the size the system
// asks for its small icons (which follows the monitor's DPI in a DPI-aware program), and the
// menus as TrackPopupMenu menus at the pointer.
#pragma once

#include <memory>

#include "platform/forms/tray_icon.h"

namespace wendrix {

std::shared_ptr<TrayIcon> makeWin32TrayIcon();

}  // namespace wendrix
