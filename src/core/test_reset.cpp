/*
 * Returns global state to its starting values in two stages: resetProgramState handles the
 * program's own part and can be called alone, and resetProcessState runs it first, then resets the
 * settings path, hooks and backends.
 */
#include "core/test_reset.h"

#include "core/app.h"
#include "core/process_state.h"
#include "platform/errors/faults.h"
#include "platform/forms/forms.h"
#include "platform/forms/toolkit.h"
#include "platform/os/app_info.h"
#include "platform/os/notices.h"
#include "platform/profile/profile_api.h"
#include "platform/winsys/window_system.h"
#include "settings/ini_file.h"
#include "settings/settings.h"
#include "system/system.h"
#include "ui/autohide/autohide_run.h"
#include "platform/os/global_keys.h"
#include "platform/forms/tray_icon.h"
#include "ui/shortcuts/shortcuts_run.h"

namespace wendrix {

void resetProgramState() {
    releaseMainWindow();
    SystemTaskbarForget();
    OptionCacheReset();
    SetStartedInBackground(false);
    autoHideOptions() = {};
}

void resetProcessState() {
    resetProgramState();
    gIniFile.clear();
    faults::clear();
    resetNotices();
    // With no handler set, runHandler rethrows a run-time error instead of reporting it.
    setUnhandledErrorHandler(nullptr);
    App() = AppInfo{};
    // These two are function hooks, so they get their real functions back, not null.
    clockNow = localTimeNow;
    endProcess = endProcessAtOnce;
    setProfileApi(nullptr);
    setToolkit(nullptr);
    setWindowSystem(nullptr);
    setGlobalKeys(nullptr);
    setTrayIcon(nullptr);
}

}  // namespace wendrix
