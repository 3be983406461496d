#include "ui/autohide/autohide_run.h"

#include <string>

#include "core/app.h"
#include "settings/ini.h"
#include "tasks/hide.h"

namespace wendrix {

// Reads all fifty keys every time: a gap in the numbering does not end the pass.
void AutoHideRun() {
    for (int i = 1; i <= 50; ++i) {
        const std::string title =
            IniPrivateReadStr(gIniFile, "AutoHide", "Program" + std::to_string(i), "NOT USED");
        if (title == "NOT USED" || title.empty()) continue;
        TaskHideUnhide(title, kTrue, kTrue);
    }
}

}  // namespace wendrix
