// frmMain: the main window with the task list, its two views, options and commands.
#pragma once

#include <string>

#include "platform/forms/forms.h"

namespace wendrix {

class FrmMain : public Form {
public:
    FrmMain();

    Label& lblTaskList;
    Label& lblTasks;
    ListBox& lstTaskList;
    CommandButton& cmdHideTask;
    CommandButton& cmdUnhideTask;

    MenuItem& mnuFile;
    MenuItem& mnuFileExit;
    MenuItem& mnuEdit;
    MenuItem& mnuEditCopyList;
    MenuItem& mnuEditSep1;
    MenuItem& mnuEditHideTask;
    MenuItem& mnuEditUnhideTask;
    MenuItem& mnuEditSep2;
    MenuItem& mnuEditHideTaskbar;
    MenuItem& mnuView;
    MenuItem& mnuViewHiddenTasks;
    MenuItem& mnuViewVisibleTasks;
    MenuItem& mnuViewSep1;
    MenuItem& mnuViewBringTaskToTop;
    MenuItem& mnuViewTaskProperties;
    MenuItem& mnuViewSep2;
    MenuItem& mnuViewRefresh;
    MenuItem& mnuOptions;
    MenuItem& mnuOptionsAlwaysOnTop;
    MenuItem& mnuOptionsSaveSettingsOnExit;
    MenuItem& mnuOptionsSep1;
    MenuItem& mnuOptionsAutohideSetup;
    MenuItem& mnuHelp;
    MenuItem& mnuHelpAbout;

    // The six task commands: Hide (button and menu), Unhide (button and menu), Bring Task
    // to Top and Task Properties.
    void setTaskCommandsEnabled(bool hide, bool unhide, bool bringToTop, bool properties);
    bool visibleView() const { return mnuViewVisibleTasks.checked(); }
    // True while the taskbar has been hidden by Hide Taskbar.
    bool taskbarHidden() const { return taskbarFlag_ != 0; }
    // The text of the selected item; "" when none is selected.
    std::string selectedTitle() const;

private:
    void formLoad();
    void formUnload();
    void formResize();
    void updateMinimumSize();
    void formBackgroundLoad();
    void showVisibleTasks();
    void showHiddenTasks();
    void refresh();
    void enableForSelection();
    void alwaysOnTopClick();
    void saveSettingsOnExitClick();
    void copyTaskList();
    void hideTaskbarClick();
    void showDialog(void (*dialog)());

    Flag taskbarFlag_ = kFalse;
};

}  // namespace wendrix
