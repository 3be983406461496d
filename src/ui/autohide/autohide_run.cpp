#include "ui/autohide/autohide_run.h"

#include <string>
#include <vector>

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
    // A first quiet read of the list tells the view which titles it will be asked for, so
    // that it can ask the desktop for all of them at once. Each key is then read again at
    // its turn, and that read is the one the pass acts on and reports: an edit made to the
    // file while one of the pass's message boxes is open is seen.
    std::vector<std::string> titles;
    for (int i = 1; i <= kAutoHideEntries; ++i) {
        const IniRead ahead = IniPrivateReadStrUnreported(gIniFile, kAutoHideSection, AutoHideKey(i), "NOT USED");
        if (!ahead.failed && ahead.value != "NOT USED" && !ahead.value.empty()) titles.push_back(ahead.value);
    }
    TaskView view;
    view.expect(titles);
    for (int i = 1; i <= kAutoHideEntries; ++i) {
        const IniRead entry = IniPrivateReadStrUnreported(gIniFile, kAutoHideSection, AutoHideKey(i), "NOT USED");
        if (entry.failed) {
            view.aboutToWait();
            IniReportFailedRead(entry);
            continue;
        }
        if (entry.value == "NOT USED" || entry.value.empty()) continue;
        TaskHideUnhide(entry.value, kTrue, kTrue, &view);
    }
}

}  // namespace wendrix
