// frmAboutApp: the About box (source name "about"). Title, version, copyright and trademark
// beside the main window's icon; OK, Enter and Esc close it.
#pragma once

#include "platform/forms/forms.h"

namespace wendrix {

class FrmAboutApp : public Form {
public:
    FrmAboutApp();

    ImageBox& imgAppIcon;
    Label& lblTitle;
    Label& lblVersion;
    Label& lblAPI;
    Label& lblCopyright;
    Label& lblTrademark;
    CommandButton& cmdOK;

private:
    void formLoad();
};

// Opens the About box modally, created afresh, and returns when it has closed.
void ShowAboutBox();

}  // namespace wendrix
