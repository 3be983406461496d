// The AutoHide pass exactly as `wendrix /autohide` runs it (start-up, the settings file, the
// fifty keys, the hide command for each title), on the X11 desktop of $DISPLAY, with the
// headless toolkit in place of Qt: a message box is written to stderr and answered as by
// Enter (OK, or Yes). The settings file is <folder>/wendrix.INI.
//
//   wendrix_autohide_pass FOLDER
#include <cstdio>
#include <exception>
#include <memory>

#include "core/app.h"
#include "platform/os/app_info.h"
#include "platform/headless/headless_toolkit.h"
#include "platform/forms/toolkit.h"
#include "platform/winsys/window_system.h"
#include "platform/x11/x11_desktop.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: wendrix_autohide_pass FOLDER\n");
        return 2;
    }
    wendrix::AppInfo& app = wendrix::App();
    app.path = argv[1];
    app.exeName = "wendrix";
    app.commandLine = "/autohide";
    try {
        wendrix::setWindowSystem(wendrix::makeX11Desktop(nullptr));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wendrix_autohide_pass: %s\n", e.what());
        return 1;
    }
    auto ui = std::make_shared<wendrix::HeadlessToolkit>();
    ui->onBox = [](const wendrix::HeadlessToolkit::ShownBox& box) {
        std::fprintf(stderr, "wendrix_autohide_pass: box: %s\n", box.text.c_str());
    };
    wendrix::setToolkit(ui);
    wendrix::Main();  // ends the process through AppExit
    return 0;
}
