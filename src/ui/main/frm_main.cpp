#include "ui/main/frm_main.h"

#include <algorithm>
#include <string_view>

#include "controls/lbox.h"
#include "core/app.h"
#include "core/errors.h"
#include "platform/os/app_info.h"
#include "platform/os/files.h"
#include "platform/os/notices.h"
#include "platform/os/text.h"
#include "platform/forms/toolkit.h"
#include "platform/winsys/win_constants.h"
#include "settings/settings.h"
#include "system/float.h"
#include "system/system.h"
#include "tasks/hide.h"
#include "tasks/inspect.h"
#include "ui/task_lists/task_lists.h"
#include "ui/about/app_icon.h"
#include "ui/about/frm_about.h"
#include "ui/autohide/frm_autohide_setup.h"

namespace wendrix {
namespace {

// The layout's margins, in twips, as the design has them: the room between the client
// area's edges and the controls, and below the list (for the buttons).
constexpr int kMargin = 120;
constexpr int kBelowList = 600;
// The list's least height: a few lines of titles.
constexpr int kMinListHeight = 735;

}  // namespace

FrmMain::FrmMain()
    : Form("frmMain", App().title, 4455, 2775),
      lblTaskList(add<Label>("lblTaskList", "&Task List:", 120, 120, 2295, 210)),
      lblTasks(add<Label>("lblTasks", "(Tasks: 0)", 2760, 120, 1575, 210)),
      lstTaskList(add<ListBox>("lstTaskList", 120, 360, 4215, 1815, true)),
      cmdHideTask(add<CommandButton>("cmdHideTask", "&Hide Task", 120, 2280, 2055, 375)),
      cmdUnhideTask(add<CommandButton>("cmdUnhideTask", "&Unhide Task", 2280, 2280, 2055, 375)),
      mnuFile(addMenu("mnuFile", "&File")),
      mnuFileExit(mnuFile.add("mnuFileExit", "E&xit")),
      mnuEdit(addMenu("mnuEdit", "&Edit")),
      mnuEditCopyList(mnuEdit.add("mnuEditCopyList", "&Copy Task List", Shortcut::CtrlC)),
      mnuEditSep1(mnuEdit.add("mnuEditSep1", "-")),
      mnuEditHideTask(mnuEdit.add("mnuEditHideTask", "&Hide Task", Shortcut::Del)),
      mnuEditUnhideTask(mnuEdit.add("mnuEditUnhideTask", "&Unhide Task")),
      mnuEditSep2(mnuEdit.add("mnuEditSep2", "-")),
      mnuEditHideTaskbar(mnuEdit.add("mnuEditHideTaskbar", "Hide &Taskbar")),
      mnuView(addMenu("mnuView", "&View")),
      mnuViewHiddenTasks(mnuView.add("mnuViewHiddenTasks", "&Hidden Tasks")),
      mnuViewVisibleTasks(mnuView.add("mnuViewVisibleTasks", "&Visible Tasks")),
      mnuViewSep1(mnuView.add("mnuViewSep1", "-")),
      mnuViewBringTaskToTop(mnuView.add("mnuViewBringTaskToTop", "&Bring Task to Top")),
      mnuViewTaskProperties(mnuView.add("mnuViewTaskProperties", "&Task Properties")),
      mnuViewSep2(mnuView.add("mnuViewSep2", "-")),
      mnuViewRefresh(mnuView.add("mnuViewRefresh", "&Refresh Task List", Shortcut::F5)),
      mnuOptions(addMenu("mnuOptions", "&Options")),
      mnuOptionsAlwaysOnTop(mnuOptions.add("mnuOptionsAlwaysOnTop", "Always on &Top")),
      mnuOptionsSaveSettingsOnExit(mnuOptions.add("mnuOptionsSaveSettingsOnExit", "Save Settings on &Exit")),
      mnuOptionsSep1(mnuOptions.add("mnuOptionsSep1", "-")),
      mnuOptionsAutohideSetup(mnuOptions.add("mnuOptionsAutohideSetup", "&AutoHide Setup...")),
      mnuHelp(addMenu("mnuHelp", "&Help")),
      mnuHelpAbout(mnuHelp.add("mnuHelpAbout", "&About Ketravo Wendrix")) {
    setBorderStyle(Border::Sizable);
    startUpPosition = StartUp::CenterScreen;
    updateMinimumSize();
    setIcon(ProgramIcon());
    lblTaskList.setTransparent(true);
    lblTasks.setTransparent(true);
    lblTasks.setAlignment(Label::Alignment::Right);
    cmdHideTask.setEnabled(false);
    cmdUnhideTask.setEnabled(false);
    mnuEditHideTask.setEnabled(false);
    mnuEditUnhideTask.setEnabled(false);
    mnuViewVisibleTasks.setChecked(true);

    onLoad = [this] { formLoad(); };
    onUnload = [this] { formUnload(); };
    onResize = [this] { formResize(); };

    mnuFileExit.onClick = [this] { unload(); };
    mnuEditCopyList.onClick = [this] { copyTaskList(); };
    mnuEditHideTask.onClick = [this] { TaskHideUnhide(selectedTitle(), kTrue, kFalse); };
    cmdHideTask.onClick = [this] { mnuEditHideTask.onClick(); };
    mnuEditUnhideTask.onClick = [this] { TaskHideUnhide(selectedTitle(), kFalse, kFalse); };
    cmdUnhideTask.onClick = [this] { mnuEditUnhideTask.onClick(); };
    mnuEditHideTaskbar.onClick = [this] { hideTaskbarClick(); };
    mnuViewVisibleTasks.onClick = [this] { showVisibleTasks(); };
    mnuViewHiddenTasks.onClick = [this] { showHiddenTasks(); };
    mnuViewRefresh.onClick = [this] { refresh(); };
    mnuViewBringTaskToTop.onClick = [this] { TaskBringToTop(selectedTitle()); };
    mnuViewTaskProperties.onClick = [this] { TaskProperties(selectedTitle()); };
    mnuOptionsAlwaysOnTop.onClick = [this] { alwaysOnTopClick(); };
    mnuOptionsSaveSettingsOnExit.onClick = [this] { saveSettingsOnExitClick(); };
    mnuOptionsAutohideSetup.onClick = [this] { showDialog(&ShowAutoHideSetup); };
    mnuHelpAbout.onClick = [this] { showDialog(&ShowAboutBox); };

    lstTaskList.onClick = [this] { enableForSelection(); };
    // The double-click follows the view, not the enabled state of the commands.
    lstTaskList.onDblClick = [this] {
        if (lstTaskList.listIndex() < 0) return;
        TaskHideUnhide(selectedTitle(), visibleView() ? kTrue : kFalse, kFalse);
    };
    lstTaskList.onKeyDown = [this](int keyCode, int) {
        if (!visibleView() && keyCode == kKeyInsert && lstTaskList.listIndex() >= 0)
            TaskHideUnhide(selectedTitle(), kFalse, kFalse);
    };
    lstTaskList.onMouseUp = [this](int button, int, double, double) {
        if (button == static_cast<int>(MouseButton::Right) && lstTaskList.listIndex() >= 0)
            TaskProperties(selectedTitle());
    };
}

std::string FrmMain::selectedTitle() const {
    const int i = lstTaskList.listIndex();
    return i >= 0 ? lstTaskList.list(i) : std::string();
}

void FrmMain::setTaskCommandsEnabled(bool hide, bool unhide, bool bringToTop, bool properties) {
    cmdHideTask.setEnabled(hide);
    mnuEditHideTask.setEnabled(hide);
    cmdUnhideTask.setEnabled(unhide);
    mnuEditUnhideTask.setEnabled(unhide);
    mnuViewBringTaskToTop.setEnabled(bringToTop);
    mnuViewTaskProperties.setEnabled(properties);
}

void FrmMain::enableForSelection() {
    const bool visible = visibleView();
    setTaskCommandsEnabled(visible, !visible, visible, true);
}

// --- Load and unload ---------------------------------------------------------------------

void FrmMain::formLoad() {
    formBackgroundLoad();
    if (OptionSaveWindowPositionGet() != 0) IniFormPositionLoad(*this, gIniFile, "Settings", "WinMain");
    if (OptionAlwaysOnTopGet() != 0) alwaysOnTopClick();
    mnuOptionsSaveSettingsOnExit.setChecked(OptionSaveSettingsGet() != 0);
    LBoxHorizScrollBarAdd(lstTaskList, 1);
    // The key hint, once: the caption never carries it twice, however often the form loads.
    constexpr std::string_view kInsertHint = "\tIns";
    if (!mnuEditUnhideTask.caption().ends_with(kInsertHint))
        mnuEditUnhideTask.setCaption(mnuEditUnhideTask.caption() + std::string(kInsertHint));
    showVisibleTasks();
}

// The optional background picture beside the program; every failure is silent.
void FrmMain::formBackgroundLoad() {
    try {
        std::string dir = App().path;
        if (dir.empty()) return;  // no program folder known: no background
        if (dir.back() != kPathSeparator) dir += kPathSeparator;
        const std::string file = dir + "BACKGRND.BMP";
        if (!IsOrdinaryFile(file)) return;  // hidden and system files do not count
        if (auto picture = toolkit().loadPicture(file)) setPicture(std::move(picture));
    } catch (...) {
    }
}

void FrmMain::formUnload() {
    if (OptionSaveSettingsGet() != 0) {
        bool saved = OptionAlwaysOnTopSet(mnuOptionsAlwaysOnTop.checked() ? "1" : "0") != 0;
        // A window squeezed below its layout's room (a tiling desktop's narrow column) keeps
        // the stored position: a skip on purpose, no failure.
        if (OptionSaveWindowPositionGet() != 0 && windowState() != State::Minimized &&
            width() >= minLayoutWidth && height() >= minLayoutHeight)
            saved = IniFormPositionSave(*this, gIniFile, "Settings", "WinMain") != 0 && saved;
        // A full disk or a folder that cannot be written: the user is told, never silently
        // left with settings that are gone; told once, when the reason was told already.
        if (!saved && !noticeToldAbout(gIniFile)) {
            AppTell("The settings could not be saved to " + gIniFile + ". The settings file is left as it was.",
                    MB_ICONERROR | MB_OK);
        }
    }
    AppExit();
}

// --- Views -------------------------------------------------------------------------------

void FrmMain::showVisibleTasks() {
    lblTaskList.setCaption("Visible &Task List:");
    mnuEditCopyList.setCaption("&Copy Visible Task List");
    TaskListGenerate(TASKS_VISIBLE);
    mnuViewHiddenTasks.setChecked(false);
    mnuViewVisibleTasks.setChecked(true);
}

void FrmMain::showHiddenTasks() {
    lblTaskList.setCaption("Hidden &Task List:");
    mnuEditCopyList.setCaption("&Copy Hidden Task List");
    TaskListGenerate(TASKS_HIDDEN);
    mnuViewHiddenTasks.setChecked(true);
    mnuViewVisibleTasks.setChecked(false);
}

void FrmMain::refresh() { TaskListGenerate(visibleView() ? TASKS_VISIBLE : TASKS_HIDDEN); }

// --- Layout --------------------------------------------------------------------------------

// The smallest window the layout fits in: the buttons side by side at their design width,
// the two labels beside each other, and a list of a few lines, inside the frame the window
// has now. The window is given it as its minimum size, and a position below it is never
// saved or used: one figure.
void FrmMain::updateMinimumSize() {
    const int clientWidth = std::max(cmdUnhideTask.left() + cmdUnhideTask.width() + kMargin,
                                     lblTaskList.left() + lblTaskList.width() + lblTasks.width() + kMargin);
    const int clientHeight = lstTaskList.top() + kMinListHeight + kBelowList;
    minLayoutWidth = clientWidth + frameWidth();
    minLayoutHeight = clientHeight + frameHeight();
}

void FrmMain::formResize() {
    updateMinimumSize();
    if (mnuOptionsAlwaysOnTop.checked()) FloatOnDesktop(*this, kTrue);
    // Minimized, the window has no client area to lay out; and a window shrunk below the
    // controls' margins gives them no room rather than a negative size.
    if (windowState() == State::Minimized) return;
    // The design's margins inside the client area, the outer size less the frame the window
    // really has: right of the list and the count label as much room as left of the list,
    // below the buttons as much as above the labels, and the buttons' band below the list.
    lstTaskList.setHeight(std::max(0, clientHeight() - (lstTaskList.top() + kBelowList)));
    lstTaskList.setWidth(std::max(0, clientWidth() - (lstTaskList.left() + kMargin)));
    // Squeezed below its minimum (a tiling desktop may do so), the count label goes no
    // further left than the list label's end: cut at the window's edge, never drawn over it.
    lblTasks.setLeft(std::max(lblTaskList.left() + lblTaskList.width(), clientWidth() - (lblTasks.width() + kMargin)));
    cmdHideTask.setTop(clientHeight() - (cmdHideTask.height() + kMargin));
    cmdUnhideTask.setTop(clientHeight() - (cmdUnhideTask.height() + kMargin));
}

// --- Options -------------------------------------------------------------------------------

void FrmMain::alwaysOnTopClick() {
    mnuOptionsAlwaysOnTop.setChecked(!mnuOptionsAlwaysOnTop.checked());
    const bool onTop = mnuOptionsAlwaysOnTop.checked();
    if (FloatOnDesktop(*this, onTop ? kTrue : kFalse) || !onTop) return;
    // A window manager that keeps no window on top: said once, and the item stays unchecked.
    mnuOptionsAlwaysOnTop.setChecked(false);
    MsgBox("This desktop's window manager does not keep windows on top: Always on Top is off.",
           MB_ICONWARNING | MB_OK, App().title);
}

void FrmMain::saveSettingsOnExitClick() {
    mnuOptionsSaveSettingsOnExit.setChecked(!mnuOptionsSaveSettingsOnExit.checked());
    OptionSaveSettingsSet(mnuOptionsSaveSettingsOnExit.checked() ? "1" : "0");
}

// --- Commands ------------------------------------------------------------------------------

void FrmMain::copyTaskList() {
    // The platform's own line ends; a title's control characters would break its line.
    const std::string heading = App().title + " - " + (visibleView() ? "Visible" : "Hidden") + " Task List";
    const std::string end(text::kLineEnd);
    std::string text = heading + end + std::string(heading.size(), '-') + end;
    for (int i = 0; i < lstTaskList.listCount(); ++i)
        text += std::to_string(i + 1) + ". " + text::controlsToSpaces(lstTaskList.list(i)) + end;
    if (!toolkit().setClipboardText(text)) {
        // Another program holds the clipboard: say so, and go on.
        MsgBox("The task list could not be copied: the clipboard is in use by another program.",
               MB_ICONWARNING | MB_OK, App().title);
    }
}

void FrmMain::hideTaskbarClick() {
    const bool hide = !taskbarFlag_;
    // A desktop that offers no way to hide its taskbar says so, and the item stays as it was:
    // no success is reported for a failure. A failure already told (the desktop's own reason)
    // is told once.
    bool told = false;
    if (!SystemTaskbarHide(hide ? kTrue : kFalse, &told)) {
        if (!told)
            MsgBox(hide ? "The taskbar could not be hidden." : "The taskbar could not be shown.",
                   MB_ICONWARNING | MB_OK, App().title);
        return;
    }
    mnuEditHideTaskbar.setCaption(hide ? "Show &Taskbar" : "Hide &Taskbar");
    taskbarFlag_ = hide ? kTrue : kFalse;
}

// About and AutoHide Setup: out of the topmost band while the dialog is open.
void FrmMain::showDialog(void (*dialog)()) {
    if (mnuOptionsAlwaysOnTop.checked()) FloatOnDesktop(*this, kFalse);
    dialog();
    if (mnuOptionsAlwaysOnTop.checked()) FloatOnDesktop(*this, kTrue);
}

}  // namespace wendrix
