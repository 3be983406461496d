#include "ui/tray/tray_menu.h"

#include "core/app.h"
#include "platform/os/app_info.h"
#include "platform/winsys/win_constants.h"
#include "platform/winsys/winapi.h"
#include "tasks/quick_commands.h"
#include "ui/task_lists/task_lists.h"
#include "ui/about/app_icon.h"
#include "ui/main/frm_main.h"
#include "ui/shortcuts/shortcut_keys.h"
#include "ui/shortcuts/shortcuts_run.h"

namespace wendrix {
namespace {

void afterChange() {
    if (FrmMain* main = mainWindow()) TaskListGenerate(main->visibleView() ? TASKS_VISIBLE : TASKS_HIDDEN);
}

}  // namespace

std::vector<TrayMenuItem> HiddenListItems() {
    std::vector<TrayMenuItem> items;
    const std::vector<HiddenWindow> hidden = HiddenWindows();
    for (const HiddenWindow& w : hidden) {
        const HWND hwnd = w.hwnd;
        // An ampersand stays itself in the menu.
        std::string caption;
        for (const char c : w.title) caption += c == '&' ? std::string("&&") : std::string(1, c);
        items.push_back({caption, [hwnd] {
                             ShowWindow(hwnd, SW_SHOW);
                             afterChange();
                         }});
    }
    if (hidden.empty()) items.push_back({"(no hidden windows)", nullptr});
    return items;
}

std::vector<TrayMenuItem> TrayMenuItems() {
    std::vector<TrayMenuItem> items = HiddenListItems();
    items.push_back({"-", nullptr});
    items.push_back({"&Unhide All", [] {
                         UnhideAllHidden();
                         afterChange();
                     }});
    items.push_back({"&Show " + App().title, [] { ShowMainWindow(); }, true});
    items.push_back({"-", nullptr});
    items.push_back({"E&xit", [] {
                         RequestExit();
                         AppExit();
                     }});
    return items;
}

void UpdateTrayIcon() {
    TrayIcon* tray = trayIcon();
    if (!tray) return;
    if (!OptionShowTrayIconGet() || !tray->available()) {
        tray->hide();
        return;
    }
    tray->show(ProgramIcon(), App().title, &TrayMenuItems);
}

bool ShowHiddenListPopup() {
    TrayIcon* tray = trayIcon();
    if (!tray) return false;
    tray->popUpAtPointer(HiddenListItems());
    return true;
}

bool TrayAvailable() { return trayIcon() && trayIcon()->available(); }

}  // namespace wendrix
