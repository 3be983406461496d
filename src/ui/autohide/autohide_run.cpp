#include "ui/autohide/autohide_run.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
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

AutoHideOptions& autoHideOptions() {
    static AutoHideOptions options;
    return options;
}

bool AutoHidePass() {
    const auto start = std::chrono::steady_clock::now();
    // A first quiet read of the list tells the view which titles it will be asked for, so
    // that it can ask the desktop for all of them at once. Each key is then read again at
    // its turn, and that read is the one the pass acts on and reports: an edit made to the
    // file while one of the pass's message boxes is open is seen.
    std::vector<std::string> titles;
    for (int i = 1; i <= kAutoHideEntries; ++i) {
        const IniRead ahead = IniPrivateReadStrUnreported(gIniFile, kAutoHideSection, AutoHideKey(i), "NOT USED");
        if (!ahead.failed && ahead.value != "NOT USED" && !ahead.value.empty()) titles.push_back(ahead.value);
    }
    const int wait = autoHideOptions().waitSeconds;
    auto view = std::make_unique<TaskView>();
    view->expect(titles);
    bool allHidden = true;
    std::vector<std::string> late;  // with a wait: the titles whose windows are not open yet
    for (int i = 1; i <= kAutoHideEntries; ++i) {
        const IniRead entry = IniPrivateReadStrUnreported(gIniFile, kAutoHideSection, AutoHideKey(i), "NOT USED");
        if (entry.failed) {
            view->aboutToWait();
            IniReportFailedRead(entry);
            allHidden = false;
            continue;
        }
        if (entry.value == "NOT USED" || entry.value.empty()) continue;
        if (wait > 0 && !view->offers(entry.value)) {
            late.push_back(entry.value);
            continue;
        }
        if (HideOrUnhideTask(entry.value, true, true, view.get()) != TaskOutcome::Done) allHidden = false;
    }
    // The window-system interface tells of no new windows: the desktop is looked at again a
    // few times a second, each late title hidden as its window comes.
    constexpr auto kRound = std::chrono::milliseconds(100);
    const auto deadline = start + std::chrono::seconds(wait);
    while (!late.empty() && std::chrono::steady_clock::now() + kRound <= deadline) {
        std::this_thread::sleep_for(kRound);
        view = std::make_unique<TaskView>();
        view->expect(late);
        for (auto it = late.begin(); it != late.end();) {
            if (!view->offers(*it)) {
                ++it;
                continue;
            }
            if (HideOrUnhideTask(*it, true, true, view.get()) != TaskOutcome::Done) allHidden = false;
            it = late.erase(it);
        }
    }
    // What never came is told now, once: the not-found message of each.
    for (const std::string& title : late) {
        HideOrUnhideTask(title, true, true, view.get());
        allHidden = false;
    }
    return allHidden;
}

}  // namespace wendrix
