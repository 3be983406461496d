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
void AutoHideRun() { AutoHidePass(); }

bool AutoHidePass() {
    // All keys first, so that the view knows the titles it will be asked for; a failed read
    // is reported when its key's turn comes, as if it had been read then.
    std::vector<IniRead> entries;
    std::vector<std::string> titles;
    for (int i = 1; i <= kAutoHideEntries; ++i) {
        entries.push_back(IniPrivateReadStrUnreported(gIniFile, kAutoHideSection, AutoHideKey(i), "NOT USED"));
        const std::string& title = entries.back().value;
        if (title != "NOT USED" && !title.empty()) titles.push_back(title);
    }
    TaskView view;
    view.expect(titles);
    bool allHidden = true;
    for (const IniRead& entry : entries) {
        if (entry.failed) {
            view.aboutToWait();
            IniReportFailedRead(entry);
            allHidden = false;
            continue;
        }
        if (entry.value == "NOT USED" || entry.value.empty()) continue;
        if (HideOrUnhideTask(entry.value, true, true, &view) != TaskOutcome::Done) allHidden = false;
    }
    return allHidden;
}

}  // namespace wendrix
