// frmAutoHideSetup: the modal dialog in which the user edits the AutoHide list.
#pragma once

#include "platform/forms/forms.h"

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

    // How the combo box's text was last set: only Add reads it.
    enum class TextSource { None, Typed, Picked };
    TextSource textSource() const { return textSource_; }

private:
    void formLoad();
    void formPaint();
    // The visible windows' titles, without the program's own.
    void fillTaskList();
    void addClick();
    void listClick();
    void deleteClick();
    void moveClick(int step);
    void clearAllClick();
    void okClick();
    void howToClick();

    TextSource textSource_ = TextSource::None;
};

// The AutoHide Setup dialog while it is open (null otherwise).
FrmAutoHideSetup* openAutoHideSetup();

// Opens the dialog modally, created afresh, and returns when it has closed.
void ShowAutoHideSetup();

}  // namespace wendrix
