#include "ui/about/frm_about.h"

#include <memory>
#include <string>

#include "core/app.h"
#include "core/errors.h"
#include "platform/os/app_info.h"
#include "platform/errors/faults.h"
#include "platform/forms/toolkit.h"

namespace wendrix {
namespace {

// The application object, read afresh at each use. Reading it is an operation like the
// platform's own (on Windows its strings come from the executable's version information),
// so the fault injector reaches it too, as "AppInfo".
const AppInfo& appInfo() {
    faults::check("AppInfo");
    return App();
}

// "Version 1.30", or "Version 1.30.2" when there is a revision.
std::string versionText(const AppInfo& app) {
    std::string text = "Version " + std::to_string(app.major) + "." + std::to_string(app.minor);
    if (app.revision != 0) text += "." + std::to_string(app.revision);
    return text;
}

}  // namespace

const char* ProgramWordSize() { return sizeof(void*) == 8 ? "(64-bit)" : "(32-bit)"; }

FrmAboutApp::FrmAboutApp()
    : Form("frmAboutApp", "About", 5670, 1935),
      imgAppIcon(add<ImageBox>("imgAppIcon", 240, 240, 855, 855)),
      lblTitle(add<Label>("lblTitle", "title", 1320, 240, 4095, 255)),
      lblVersion(add<Label>("lblVersion", "version", 1320, 480, 4095, 255)),
      lblAPI(add<Label>("lblAPI", ProgramWordSize(), 4800, 480, 495, 255)),
      lblCopyright(add<Label>("lblCopyright", "copyright", 1320, 720, 4095, 255)),
      lblTrademark(add<Label>("lblTrademark", "trademark", 1320, 960, 4095, 255)),
      lblDesktop(add<Label>("lblDesktop", "", 240, 1185, 5190, 240)),
      cmdOK(add<CommandButton>("cmdOK", "OK", 2280, 1440, 1335, 375)) {
    setToolDialogStyle();
    bold = true;
    lblTitle.setBold(true);
    lblVersion.setBold(true);
    imgAppIcon.setStretch(true);
    imgAppIcon.setToolTipText("Shhh, I'm hiding!");
    cmdOK.setDefault(true);
    cmdOK.setCancel(true);
    cmdOK.backColour = 0xC0C0C0;
    lblDesktop.setVisible(false);

    onLoad = [this] { formLoad(); };
    cmdOK.onClick = [this] { unload(); };
}

void FrmAboutApp::formLoad() {
    WENDRIX_TRAP("about", "Form_Load", {
        setCaption("About " + appInfo().title);
        lblTitle.setCaption(appInfo().title);
        const Form* owner = mainForm();
        imgAppIcon.setPicture(owner ? owner->icon() : std::nullopt);
        lblVersion.setCaption(versionText(appInfo()));
        lblCopyright.setCaption(appInfo().legalCopyright);
        lblTrademark.setCaption(appInfo().legalTrademarks);
        // What the desktop lets the program reach, when that is less than all its windows.
        lblDesktop.setCaption(appInfo().desktopNotice);
        lblDesktop.setVisible(!appInfo().desktopNotice.empty());
    })
}

void ShowAboutBox() {
    // Unloading releases the form: each showing builds it anew and runs Load again.
    const auto box = std::make_unique<FrmAboutApp>();
    box->owner = mainForm();  // centred on the main window
    box->show(true);
}

}  // namespace wendrix
