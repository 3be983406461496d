#include "ui/autohide/frm_autohide_setup.h"

namespace wendrix {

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
      cmdCancel(add<CommandButton>("cmdCancel", "Cancel", 3480, 4080, 1335, 375)) {}

FrmAutoHideSetup::~FrmAutoHideSetup() = default;

FrmAutoHideSetup* openAutoHideSetup() { return nullptr; }

void ShowAutoHideSetup() {}

}  // namespace wendrix
