// The process-wide state of the program, all of it in one list: what lives as long as the
// process, where it is kept, and what a new process has. Nothing else in the program keeps
// state from one command to the next.
//
//  state                      kept in, with its accessors                      a new process
//  -------------------------  -----------------------------------------------  --------------
//  window-system backend      platform/winsys/window_system.h                  none
//                             windowSystem(), setWindowSystem()
//  toolkit (renderer)         platform/forms/toolkit.h  toolkit(), setToolkit()   none
//  profile backend            platform/profile/profile_api.h  setProfileApi()   the platform's
//  application object         platform/os/app_info.h  App()                    AppInfo{}
//  clock                      platform/os/app_info.h  clockNow                 localTimeNow
//  process end                platform/os/app_info.h  endProcess               endProcessAtOnce
//  model-handle registry      platform/forms/model_registry.h  model::*        empty; each
//                             entry lives exactly as long as its control or form, so the
//                             reset leaves it alone (a fixture's controls outlive SetUp)
//  fault table                platform/errors/faults.h  faults::arm/clear      empty
//  notices told, their handler platform/os/notices.h  resetNotices()          none, stderr
//  and an unattended end      (setUnattendedEnd, set by AppExitUnattended)     false
//  unhandled-error handler    platform/forms/forms.h  setUnhandledErrorHandler  none (Main sets it)
//  settings path              settings/ini_file.h  gIniFile                    "" (Main sets it)
//  option cache               settings/settings.h  OptionCacheReset()          empty
//  taskbar handle             system/system.h  SystemTaskbarForget()           0
//  main window                core/app.h  mainWindow(), releaseMainWindow()    none
//  global keys                platform/os/global_keys.h  setGlobalKeys()     none
//  tray icon                  platform/forms/tray_icon.h  setTrayIcon()      none
//  background state           ui/shortcuts/shortcuts_run.h  SetStartedInBackground(false)
//                             not in the background, no exit asked, no keys counted
//
// Backend-local state lives with its backend: the X11 backend's connection-lost handler
// (platform/x11/x11_connection.h) and the win32 renderer's toolkit record
// (platform/win32/win32_form_view.h). While the AutoHide Setup dialog is open, it is known
// to its own file (ui/autohide/frm_autohide_setup.cpp).
#pragma once

namespace wendrix {

// Puts every piece of the list back as a new process has it: first the program's (the main
// window is released while its renderer is still there), then the platform's, the backends
// last. What the test fixtures call before and after each test; test-only code, never
// linked into the shipped programs.
void resetProcessState();

}  // namespace wendrix
