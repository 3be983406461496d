#include "ui/autohide/autohide_run.h"

#include <string>

#include "core/app.h"
#include "settings/ini.h"
#include "tasks/hide.h"
#include "tasks/task_view.h"
#include "ui/autohide/autohide_list.h"

namespace wendrix {

// Reads all fifty keys every time: a gap in the numbering does not end the pass. A missing
// key, an empty value and the text "NOT USED" (case-sensitive) all mean "no entry".
// The titles are looked up in one view of the desktop, taken at the first title and kept
// true by the pass's own hides: one walk for the whole pass, not one for each title.
void AutoHideRun() {
    TaskView view;
    for (int i = 1; i <= kAutoHideEntries; ++i) {
        const std::string title = IniPrivateReadStr(gIniFile, kAutoHideSection, AutoHideKey(i), "NOT USED");
        if (title == "NOT USED" || title.empty()) continue;
        TaskHideUnhide(title, kTrue, kTrue, &view);
    }
}

}  // namespace wendrix
