/*
 * Sets up the program with a headless toolkit and a fresh settings folder, runs Main(), then
 * selects each title in the main window's list and hides it. The word "hidden" is printed only
 * after the last title is done and no message box has come up, so a reader can wait for that line.
 */
#include "support/compositor_hider.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/app.h"
#include "platform/forms/toolkit.h"
#include "platform/headless/headless_toolkit.h"
#include "platform/os/app_info.h"
#include "settings/ini_file.h"
#include "ui/main/frm_main.h"

namespace wendrix::compositortest {

int hideTitlesAndWait(const char* program, std::shared_ptr<WindowSystem> desktop, int argc, char** argv) {
    auto ui = std::make_shared<HeadlessToolkit>();
    setWindowSystem(std::move(desktop));
    setToolkit(ui);
    // In the session's temporary folder, which goes with the session (this program is killed).
    std::string prefix = program;
    std::replace(prefix.begin(), prefix.end(), '_', '-');
    std::string folder = (std::filesystem::temp_directory_path() / (prefix + ".XXXXXX")).string();
    // mkdtemp() writes the real name over the X's in folder, which App().path then uses.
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
        // Looked up afresh for each title, since hiding changes the list; with equal titles the
        // last one is taken.
        const auto& items = main->lstTaskList.items();
        for (size_t k = 0; k < items.size(); ++k)
            if (items[k].text == title) index = static_cast<int>(k);
        if (index < 0) {
            std::fprintf(stderr, "%s: \"%s\" is not listed\n", program, title.c_str());
            return 1;
        }
        main->lstTaskList.userSelect(index);
        main->cmdHideTask.userClick();
    }
    if (!ui->boxes.empty()) {
        std::fprintf(stderr, "%s: %s\n", program, ui->boxes.front().text.c_str());
        return 1;
    }
    std::printf("hidden\n");
    // Into a pipe, stdout is fully buffered, and this process never exits by itself to flush it.
    std::fflush(stdout);
    for (;;) pause();
}

}  // namespace wendrix::compositortest
