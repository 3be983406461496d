#include "core/app.h"

#include <memory>

#include "core/errors.h"
#include "platform/os/app_info.h"
#include "platform/os/notices.h"
#include "platform/os/text.h"
#include "platform/forms/toolkit.h"
#include "platform/winsys/win_constants.h"
#include "platform/winsys/window_system.h"
#include "settings/settings_location.h"
#include "ui/autohide/autohide_run.h"
#include "ui/main/frm_main.h"
#include "ui/shortcuts/shortcuts_run.h"
#include "ui/tray/tray_menu.h"
#include "ui/task_lists/task_lists.h"

namespace wendrix {

namespace {
std::unique_ptr<FrmMain> theMainWindow;
}  // namespace

void AppExitUnattended(int exitStatus) {
    setUnattendedEnd(true);
    RequestExit();  // an end nobody waits on ends a program in the background too
    AppExit(exitStatus);
}

void AppTell(const std::string& message, UINT style) {
    if (!hasToolkit())
        reportUnattended(message);
    else
        MsgBox(message, style, App().title);
}

void releaseMainWindow() {
    if (theMainWindow) theMainWindow->onUnload = nullptr;
    theMainWindow.reset();
}

FrmMain* mainWindow() {
    return theMainWindow && theMainWindow->isLoaded() ? theMainWindow.get() : nullptr;
}

Form* mainForm() { return mainWindow(); }

void ShowTasksAgain(short mode) {
    TaskListGenerate(mode);
    if (FrmMain* main = mainWindow()) main->activate();
}

std::string IniFilePath(const std::string& appPath, const std::string& exeName) {
    std::string dir = appPath;
    if (dir.empty() || dir.back() != kPathSeparator) dir += kPathSeparator;
    return dir + exeName + ".INI";
}

void Main() {
    // An error that escapes an event handler is told like every other, never fatal.
    setUnhandledErrorHandler([](const Form& form, const RuntimeError& e) {
        ErrReport(form.name(), "Event", e.number(), e.description());
    });
    // Why a settings file is left alone is told once, in a box while someone is there.
    setNoticeHandler([](const std::string& message) { AppTell(message, MB_ICONWARNING | MB_OK); });
    try {
        gIniFile = SettingsFileLocation(IniFilePath(App().path, App().exeName));
        std::string command = App().commandLine;
        if (!command.empty()) command = text::toUpper(text::trim(command));
        if (command != "/AUTOHIDE") {
            theMainWindow = std::make_unique<FrmMain>();
            AddBackgroundMenuItems(*theMainWindow);
            ApplyShortcuts();
            UpdateTrayIcon();
            if (!StartedInBackground()) theMainWindow->show(false);
            return;
        }
        // A title not found or left alone ends the pass with status 1, as a task command.
        const bool handled = AutoHidePass();
        RequestExit();
        AppExit(handled ? 0 : 1);
    } catch (const RuntimeError& e) {
        ErrReport("HIDETASK", "Main", e.number(), e.description());
        RequestExit();
        AppExit();
    }
}

void AppExit(int exitStatus) {
    // The main window's unload sequence calls back in here; the outer call ends the process.
    static int depth = 0;
    struct Depth {
        Depth() { ++depth; }
        ~Depth() { --depth; }
    } guard;
    if (depth > 1) return;
    // Closing the main window leaves a program in the background running, with its keys.
    if (exitStatus == 0 && KeepsRunningWithoutWindow()) return;
    try {
        if (theMainWindow && theMainWindow->isLoaded() && !theMainWindow->isClosing()) {
            // Its unload sequence saves the settings and comes back here.
            theMainWindow->unload();
        }
    } catch (const RuntimeError& e) {
        ErrReport("HIDETASK", "AppExit", e.number(), e.description());
    }
    if (hasToolkit()) toolkit().quit();
    // The process ends at once: what was asked of the desktop is carried out first.
    if (hasWindowSystem()) windowSystem().FinishChanges();
    endProcess(exitStatus);
}

void RunUntilExit() {
    toolkit().runEventLoop();
    // The loop ended without AppExit: the desktop session is ending (the session manager's
    // end leaves the loop). The program ends the one way it always does, waiting for nobody.
    AppExitUnattended();
}

void ShowMainWindow() {
    if (!theMainWindow) {
        theMainWindow = std::make_unique<FrmMain>();
        AddBackgroundMenuItems(*theMainWindow);
    }
    if (theMainWindow->isLoaded()) theMainWindow->activate();
    else theMainWindow->show(false);
}

}  // namespace wendrix
