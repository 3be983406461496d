// frmAutoHideSetup: the modal dialog in which the user edits the AutoHide list.
#pragma once

#include "platform/forms.h"

namespace wendrix {

class FrmAutoHideSetup : public Form {
public:
    FrmAutoHideSetup();
    ~FrmAutoHideSetup() override;

    Label& lblVisibleTaskList;
    ComboBox& cboTaskList;
    Label& lblAutoHideList;
    ListBox& lstProgramsToHide;
    CommandButton& cmdMoveUp;
    CommandButton& cmdMoveDown;
    CommandButton& cmdAdd;
    CommandButton& cmdDelete;
    CommandButton& cmdClearAll;
    CommandButton& cmdHowTo;
    CommandButton& cmdOK;
    CommandButton& cmdCancel;
};

// The AutoHide Setup dialog while it is open (null otherwise).
FrmAutoHideSetup* openAutoHideSetup();

// Opens the dialog modally, created afresh, and returns when it has closed.
void ShowAutoHideSetup();

}  // namespace wendrix
