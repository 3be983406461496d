#include "ui/autohide/autohide_run.h"

#include <string>

#include "core/app.h"
#include "settings/ini.h"
#include "tasks/hide.h"
#include "ui/autohide/autohide_list.h"

namespace wendrix {

// Reads all fifty keys every time: a gap in the numbering does not end the pass. A missing
// key, an empty value and the text "NOT USED" (case-sensitive) all mean "no entry".
void AutoHideRun() {
    for (int i = 1; i <= kAutoHideEntries; ++i) {
        const std::string title = IniPrivateReadStr(gIniFile, kAutoHideSection, AutoHideKey(i), "NOT USED");
        if (title == "NOT USED" || title.empty()) continue;
        TaskHideUnhide(title, kTrue, kTrue);
    }
}

}  // namespace wendrix
