// Finding the window a task's title names when hiding or unhiding it.
//
// A task is named by its title alone, and two windows may share one. Hiding looks the title
// up among the visible top-level windows, unhiding among the hidden ones; of those, a window
// whose title matches in exact letter case comes before one that matches in another case,
// and within each the one higher in the Z order comes first. When no window has the title
// itself, a window whose title as listed (its control characters as spaces) is the title,
// in any letter case, is taken: a title copied from `--list` finds its window. Only when no
// window with the title is in the wanted state does the command act on the first window
// that has the title, which then reports "already hidden" or "already visible".
//
// The windows are those of the one walk of tasks (tasks/task_walk.h): a hidden window that
// the hidden view does not offer (an owned one, a tool window, the input method's) is never
// looked up, so it is never shown. The lookup goes through the window-system calls alone, so
// every backend gets the same choice.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "platform/winsys/win_types.h"

namespace wendrix {

// The desktop's titled top-level windows as one walk saw them, kept for a run of lookups
// (the AutoHide pass): one walk serves every title of the pass. Before it acts on a window
// the view checks the window's title on the desktop again, and it takes note of what each
// ShowWindow answered; when no window of the view is in the wanted state any more, it walks
// the desktop again, so it follows what changes on the desktop meanwhile.
//
// A run that names its titles beforehand (expect) lets the backend read the windows with
// those titles again all at once, right after the walk, instead of one window at a time
// just before each is acted on (WindowSystem::ReadAhead). When the program is about to wait
// (a message box), what was read ahead is let go, and read again at the next lookup.
class TaskView {
public:
    TaskView() = default;
    TaskView(const TaskView&) = delete;
    TaskView& operator=(const TaskView&) = delete;
    ~TaskView();

    // The titles the run is going to look up.
    void expect(const std::vector<std::string>& titles);
    // The program is about to wait: the desktop may change meanwhile.
    void aboutToWait();

    // Hides (hide true) or shows the window the title names; ShowWindow's result: nonzero
    // when the window acted on was visible before, 0 when it was hidden or none has the title.
    LONG showByTitle(const std::string& title, bool hide);

    // The same for one command: FindWindowA's answer when it already is the window wanted
    // (in the wanted state, the title in exact case), else one walk from it.
    static LONG showOnce(const std::string& title, bool hide);

    // Whether a window of the view (either state) has the title as the lookup matches it.
    bool offers(const std::string& title);

    // The window a hide (visible true) or an unhide would act on now, in one fresh walk,
    // without acting on it: 0 when no window of that state has the title.
    static HWND chooseOnce(const std::string& title, bool visible);

private:
    struct Entry {
        HWND hwnd = 0;
        std::string title;
        bool visible = false;
    };
    void takeFromTop();
    void readAhead();
    bool tryWanted(const std::string& title, bool hide, LONG& result);
    LONG showFirstMatch(const std::string& title, bool hide);

    std::vector<Entry> windows_;  // topmost first
    bool taken_ = false;
    std::unordered_set<std::string> expected_;  // in lower case
    bool readAhead_ = false;             // the backend holds what was read ahead
};

}  // namespace wendrix
