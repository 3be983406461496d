#include "platform/forms/tray_icon.h"

namespace wendrix {
namespace {
std::shared_ptr<TrayIcon>& current() {
    static std::shared_ptr<TrayIcon> tray;
    return tray;
}
}  // namespace

TrayIcon* trayIcon() { return current().get(); }
void setTrayIcon(std::shared_ptr<TrayIcon> tray) {
    if (current()) current()->hide();
    current() = std::move(tray);
}

}  // namespace wendrix
