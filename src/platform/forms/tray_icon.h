// The program's icon in the desktop's notification area (the tray), with a menu that the
// program builds afresh each time it opens. Opt-in (Options ▸ Show Tray Icon).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/forms.h"

namespace wendrix {

struct TrayMenuItem {
    std::string caption;  // "-": a separator
    std::function<void()> onClick;
    bool isDefault = false;  // shown in bold; what a click on the icon itself does
};

class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    // Whether the desktop has a tray to show an icon in.
    virtual bool available() = 0;
    // Shows the icon (or changes it); `menu` gives the menu's items when it opens.
    virtual void show(const std::optional<Picture>& icon, const std::string& toolTip,
                      std::function<std::vector<TrayMenuItem>()> menu) = 0;
    virtual void hide() = 0;
    virtual bool shown() const = 0;
    // A menu of these items at the pointer, tray icon or not (arrows and Enter choose,
    // Escape closes it); on Wayland, where a client cannot place itself, where the desktop
    // puts it.
    virtual void popUpAtPointer(const std::vector<TrayMenuItem>& items) = 0;
};

// The renderer's tray icon; null where there is none (the tests, the console commands).
TrayIcon* trayIcon();
void setTrayIcon(std::shared_ptr<TrayIcon> tray);

}  // namespace wendrix
