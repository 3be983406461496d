// The tray icon on Linux: Qt's QSystemTrayIcon (a StatusNotifierItem where the desktop's
// panel offers one, else an XEmbed icon in an X11 panel's tray).
#pragma once

#include <memory>

#include "platform/forms/tray_icon.h"

namespace wendrix {

// Needs the Qt toolkit made first (the application object).
std::shared_ptr<TrayIcon> makeQtTrayIcon();

}  // namespace wendrix
