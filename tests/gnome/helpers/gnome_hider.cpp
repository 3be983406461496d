// The program's part in the kill test on headless GNOME: the program's own code (the headless
// toolkit, the GNOME backend) hides each title given, from the main window as a user would,
// prints "hidden" and waits to be killed.
//
//   wendrix_gnome_hider TITLE...
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "core/app.h"
#include "platform/forms/toolkit.h"
#include "platform/headless/headless_toolkit.h"
#include "platform/gnome/gnome_desktop.h"
#include "platform/os/app_info.h"
#include "settings/ini_file.h"
#include "ui/main/frm_main.h"

int main(int argc, char** argv) {
    using namespace wendrix;
    auto ui = std::make_shared<HeadlessToolkit>();
    setWindowSystem(std::make_shared<GnomeDesktop>());
    setToolkit(ui);
    // In the session's temporary folder, which goes with the session (this program is killed).
    std::string folder = (std::filesystem::temp_directory_path() / "wendrix-gnome-hider.XXXXXX").string();
    if (!mkdtemp(folder.data())) return 1;
    App().title = "Ketravo Wendrix";
    App().path = folder;
    App().exeName = "wendrix";
    endProcess = [](int) {};
    gIniFile = IniFilePath(App().path, App().exeName);
    Main();
    FrmMain* main = mainWindow();
    if (!main) return 1;
    for (int i = 1; i < argc; ++i) {
        const std::string title = argv[i];
        int index = -1;
        const auto& items = main->lstTaskList.items();
        for (size_t k = 0; k < items.size(); ++k)
            if (items[k].text == title) index = static_cast<int>(k);
        if (index < 0) {
            std::fprintf(stderr, "wendrix_gnome_hider: \"%s\" is not listed\n", title.c_str());
            return 1;
        }
        main->lstTaskList.userSelect(index);
        main->cmdHideTask.userClick();
    }
    if (!ui->boxes.empty()) {
        std::fprintf(stderr, "wendrix_gnome_hider: %s\n", ui->boxes.front().text.c_str());
        return 1;
    }
    std::printf("hidden\n");
    std::fflush(stdout);
    for (;;) pause();
}
