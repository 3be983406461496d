// frmAboutApp: the About box (source name "about"). Title, version, copyright and trademark
// beside the main window's icon, and a line about a desktop whose own windows the program
// cannot reach, when it runs on one; OK, Enter and Esc close it.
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
    Label& lblDesktop;  // shown only with a notice about the desktop (AppInfo::desktopNotice)
    CommandButton& cmdOK;

private:
    void formLoad();
};

// Opens the About box modally, created afresh, and returns when it has closed.
void ShowAboutBox();

// What the running program is, as the box's lblAPI names it: "(32-bit)" or "(64-bit)".
const char* ProgramWordSize();

}  // namespace wendrix
