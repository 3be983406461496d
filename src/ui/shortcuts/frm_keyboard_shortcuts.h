// frmKeyboardShortcuts: the modal dialog in which the user sets the global keys, one a line
// (typed as "Ctrl+Alt+H" or picked from the list; empty: no key).
#pragma once

#include <array>

#include "platform/forms/forms.h"

namespace wendrix {

class FrmKeyboardShortcuts : public Form {
public:
    FrmKeyboardShortcuts();

    std::array<Label*, 4> lblAction{};
    std::array<ComboBox*, 4> cboKey{};
    Label& lblNote;
    CommandButton& cmdOK;
    CommandButton& cmdCancel;

private:
    void formLoad();
    void okClick();
};

// The dialog while it is open (null otherwise).
FrmKeyboardShortcuts* openKeyboardShortcuts();

// Opens the dialog modally and returns when it has closed.
void ShowKeyboardShortcuts();

}  // namespace wendrix
