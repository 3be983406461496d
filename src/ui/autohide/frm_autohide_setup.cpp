#include "ui/autohide/frm_autohide_setup.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controls/lbox.h"
#include "core/app.h"
#include "platform/os/app_info.h"
#include "platform/forms/toolkit.h"
#include "platform/winsys/win_constants.h"
#include "settings/ini.h"
#include "settings/ini_section_replace.h"
#include "tasks/task_list.h"
#include "ui/task_lists/task_lists.h"
#include "ui/autohide/autohide_list.h"

namespace wendrix {
namespace {

FrmAutoHideSetup* theOpenDialog = nullptr;

// --- The move buttons' pictures ----------------------------------------------------------

constexpr int kPictureWidth = 24;
constexpr int kPictureHeight = 22;
constexpr Colour kFace = rgb(192, 192, 192);
constexpr Colour kBlack = rgb(0, 0, 0);
constexpr Colour kDarkGrey = rgb(128, 128, 128);
constexpr Colour kWhite = rgb(255, 255, 255);

// The up arrow: a head 15 pixels wide at its base narrowing by one pixel on each side per
// row to a point (8 rows), on a shaft 7 pixels wide and 7 rows long; 15 rows in all.
bool inUpArrow(int x, int y) {
    constexpr int centre = 11, pointRow = 3, headRows = 8, shaftRows = 7, shaftHalf = 3;
    const int row = y - pointRow, offset = std::abs(x - centre);
    if (row < 0 || row >= headRows + shaftRows) return false;
    return row < headRows ? offset <= row : offset <= shaftHalf;
}

// The down arrow is the up arrow turned upside down.
bool inArrow(bool up, int x, int y) {
    return up ? inUpArrow(x, y) : inUpArrow(x, kPictureHeight - 1 - y);
}

// Enabled: a solid black arrow on the face colour. Disabled: the arrow in dark grey with a
// white edge along its right and lower sides (the arrow's shape one pixel down and right).
Picture arrowPicture(bool up, bool enabled) {
    Picture picture;
    picture.width = kPictureWidth;
    picture.height = kPictureHeight;
    picture.pixels.reserve(kPictureWidth * kPictureHeight);
    for (int y = 0; y < kPictureHeight; ++y) {
        for (int x = 0; x < kPictureWidth; ++x) {
            Colour c = kFace;
            if (inArrow(up, x, y)) c = enabled ? kBlack : kDarkGrey;
            else if (!enabled && inArrow(up, x - 1, y - 1)) c = kWhite;
            picture.pixels.push_back(c);
        }
    }
    return picture;
}

}  // namespace

FrmAutoHideSetup::FrmAutoHideSetup()
    : Form("frmAutoHideSetup", "AutoHide Setup", 4950, 4560),
      lblVisibleTaskList(add<Label>("lblVisibleTaskList", "Visible &Task List:", 120, 120, 1215, 210)),
      cboTaskList(add<ComboBox>("cboTaskList", 120, 360, 4215, 315, true)),
      lblAutoHideList(add<Label>("lblAutoHideList", "A&utoHide List:", 120, 840, 1095, 210)),
      lstProgramsToHide(add<ListBox>("lstProgramsToHide", 120, 1080, 4215, 2010, false)),
      cmdMoveUp(add<CommandButton>("cmdMoveUp", "", 4440, 1560, 375, 375)),
      cmdMoveDown(add<CommandButton>("cmdMoveDown", "", 4440, 2040, 375, 375)),
      cmdAdd(add<CommandButton>("cmdAdd", "&Add", 120, 3240, 1335, 375)),
      cmdDelete(add<CommandButton>("cmdDelete", "&Delete", 1560, 3240, 1335, 375)),
      cmdClearAll(add<CommandButton>("cmdClearAll", "&Clear All", 3000, 3240, 1335, 375)),
      cmdHowTo(add<CommandButton>("cmdHowTo", "&How To", 120, 4080, 1290, 375)),
      cmdOK(add<CommandButton>("cmdOK", "OK", 2040, 4080, 1335, 375)),
      cmdCancel(add<CommandButton>("cmdCancel", "Cancel", 3480, 4080, 1335, 375)) {
    setToolDialogStyle();
    bold = true;  // the form's font; the controls keep the regular one

    cmdMoveUp.setPictures(arrowPicture(true, true), arrowPicture(true, false));
    cmdMoveDown.setPictures(arrowPicture(false, true), arrowPicture(false, false));
    cmdMoveUp.setToolTipText("Move Task Up");
    cmdMoveDown.setToolTipText("Move Task Down");
    cmdMoveUp.setEnabled(false);
    cmdMoveDown.setEnabled(false);
    cmdAdd.setEnabled(false);
    cmdDelete.setEnabled(false);
    cmdOK.setDefault(true);
    cmdCancel.setCancel(true);

    onLoad = [this] { formLoad(); };
    onPaint = [this] { formPaint(); };
    cboTaskList.onChange = [this] {
        cmdAdd.setEnabled(true);
        textSource_ = TextSource::Typed;
    };
    cboTaskList.onClick = [this] {
        cmdAdd.setEnabled(true);
        textSource_ = TextSource::Picked;
    };
    cmdAdd.onClick = [this] { addClick(); };
    lstProgramsToHide.onClick = [this] { listClick(); };
    lstProgramsToHide.onDblClick = [this] { deleteClick(); };
    cmdDelete.onClick = [this] { deleteClick(); };
    cmdMoveUp.onClick = [this] { moveClick(-1); };
    cmdMoveDown.onClick = [this] { moveClick(+1); };
    cmdClearAll.onClick = [this] { clearAllClick(); };
    cmdOK.onClick = [this] { okClick(); };
    cmdCancel.onClick = [this] { unload(); };
    cmdHowTo.onClick = [this] { howToClick(); };
}

FrmAutoHideSetup::~FrmAutoHideSetup() = default;

void FrmAutoHideSetup::fillTaskList() {
    // The one walk of tasks covers the whole desktop, whichever form asks.
    SystemTaskList(*this, cboTaskList, TASKS_VISIBLE);
    TaskListClean(cboTaskList, App().title);
}

// The dialog is not visible yet, so its own title is not among the windows listed. Every
// saved entry is shown in key order: a gap in the numbering (a hand-edited file) is closed
// up, so that OK keeps the entries after it.
void FrmAutoHideSetup::formLoad() {
    fillTaskList();
    for (int i = 1; i <= kAutoHideEntries; ++i) {
        const std::string title = IniPrivateReadStr(gIniFile, kAutoHideSection, AutoHideKey(i), "");
        if (!title.empty())
            LBoxItemAdd(lstProgramsToHide, title, static_cast<short>(lstProgramsToHide.listCount()));
    }
    textSource_ = TextSource::None;
}

// Two one-pixel lines between the Add row and the OK row, grey over white: an etched rule.
void FrmAutoHideSetup::formPaint() {
    line(120, 3840, 4800, 3840, kDarkGrey);
    line(120, 3860, 4800, 3860, kWhite);
}

// A picked entry moves from the combo box to the end of the list; a typed text is copied.
// A typed title need not be one of the entries (a window that is not open now), so it is
// added whenever it is not empty.
void FrmAutoHideSetup::addClick() {
    const int index = cboTaskList.listIndex();
    const std::string title = cboTaskList.text();
    if (textSource_ == TextSource::Picked) {
        if (index >= 0) {
            lstProgramsToHide.addItem(title);
            cboTaskList.removeItem(index);
        }
    } else if (!title.empty()) {
        lstProgramsToHide.addItem(title);
    }
    cboTaskList.setText("");
    if (cboTaskList.listIndex() >= 0) cboTaskList.setListIndex(-1);
    cmdAdd.setEnabled(false);
}

void FrmAutoHideSetup::listClick() {
    const int selected = lstProgramsToHide.listIndex();
    const int count = lstProgramsToHide.listCount();
    cmdDelete.setEnabled(true);
    cmdMoveUp.setEnabled(selected != 0);
    cmdMoveDown.setEnabled(selected != count - 1);
}

// The title goes back to the combo box, at its sorted place. The move buttons keep their
// states.
void FrmAutoHideSetup::deleteClick() {
    const int selected = lstProgramsToHide.listIndex();
    if (selected >= 0) {
        const std::string title = lstProgramsToHide.list(selected);
        lstProgramsToHide.removeItem(selected);
        cboTaskList.addItem(title);
    }
    cmdDelete.setEnabled(false);
}

// Moves the selected title one place up (step -1) or down (+1) and keeps it selected. With
// nothing selected nothing moves and the first title is selected; with an empty list
// (possible after Delete) there is nothing to select and nothing happens.
void FrmAutoHideSetup::moveClick(int step) {
    const int count = lstProgramsToHide.listCount();
    if (count == 0) return;
    const int selected = lstProgramsToHide.listIndex();
    const bool canMove = step < 0 ? selected > 0 : (selected >= 0 && selected != count - 1);
    int target = 0;
    if (canMove) {
        const std::string title = lstProgramsToHide.list(selected);
        lstProgramsToHide.removeItem(selected);
        target = selected + step;
        lstProgramsToHide.addItem(title, target);
    }
    lstProgramsToHide.setListIndex(target);
    listClick();
}

// Nothing is written: Cancel afterwards keeps the saved list. The dialog is visible now,
// so the walk meets it and its own title is taken out again.
void FrmAutoHideSetup::clearAllClick() {
    lstProgramsToHide.clear();
    cboTaskList.clear();
    cboTaskList.setText("");
    fillTaskList();
    TaskListClean(cboTaskList, caption());
    cmdAdd.setEnabled(false);
    cmdDelete.setEnabled(false);
}

// The section is replaced in one write, so a refused write leaves the saved list as it was;
// the dialog then says so and stays open. At most the first 50 titles are kept, numbered
// from 1 without gaps; an empty title is not kept, and an empty list leaves no section.
void FrmAutoHideSetup::okClick() {
    std::vector<std::pair<std::string, std::string>> entries;
    const int count = std::min(lstProgramsToHide.listCount(), kAutoHideEntries);
    for (int p = 0; p < count; ++p) {
        const std::string& title = lstProgramsToHide.list(p);
        if (!title.empty())
            entries.emplace_back(AutoHideKey(static_cast<int>(entries.size()) + 1), title);
    }
    if (!IniSectionReplace(gIniFile, kAutoHideSection, entries)) {
        MsgBox("The AutoHide list could not be saved to " + gIniFile +
                   ". The list saved before is unchanged.",
               MB_ICONERROR | MB_OK, App().title);
        return;
    }
    unload();
}

void FrmAutoHideSetup::howToClick() {
#ifdef _WIN32
    MsgBox("To use the AutoHide feature of " + App().title + " enter the parameter \"/autohide\""
           " on the command line (without the quotes). A shortcut to the program may be placed in"
           " the Startup folder or where ever you choose.",
           MB_ICONINFORMATION | MB_OK, "How To Use AutoHide");
#else
    // A Linux desktop starts the programs of the user's autostart folder at log-in.
    MsgBox("To use the AutoHide feature of " + App().title + " start it with the parameter"
           " \"/autohide\" (without the quotes): wendrix /autohide. To run it at every log-in,"
           " copy the example /usr/share/doc/wendrix/examples/wendrix-autohide.desktop into your"
           " autostart folder, ~/.config/autostart.",
           MB_ICONINFORMATION | MB_OK, "How To Use AutoHide");
#endif
}

FrmAutoHideSetup* openAutoHideSetup() { return theOpenDialog; }

// Each opening creates the dialog anew, so its Load reads the file and the windows afresh;
// it is released once it has closed.
void ShowAutoHideSetup() {
    auto dialog = std::make_unique<FrmAutoHideSetup>();
    dialog->owner = mainForm();  // centred over the window that opens it
    struct Open {
        FrmAutoHideSetup* previous;
        explicit Open(FrmAutoHideSetup* d) : previous(std::exchange(theOpenDialog, d)) {}
        ~Open() { theOpenDialog = previous; }
    } open(dialog.get());
    dialog->show(true);
}

}  // namespace wendrix
