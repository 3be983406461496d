#include "tasks/task_view.h"

#include <string_view>

#include "platform/os/text.h"
#include "platform/winsys/win_constants.h"
#include "platform/winsys/winapi.h"
#include "platform/winsys/window_system.h"
#include "tasks/task_walk.h"

namespace wendrix {
namespace {

int showCommand(bool hide) { return hide ? SW_HIDE : SW_SHOW; }

// How a window's title names the title looked for, best first.
enum class Match { Exact, OtherCase, AsListed, None };
constexpr Match kMatches[] = {Match::Exact, Match::OtherCase, Match::AsListed};

Match matchOf(const std::string& windowTitle, const std::string& title) {
    if (windowTitle == title) return Match::Exact;
    if (text::equalsIgnoreCase(windowTitle, title)) return Match::OtherCase;
    if (windowTitle.size() >= title.size() && text::equalsIgnoreCase(text::controlsToSpaces(windowTitle), title))
        return Match::AsListed;
    return Match::None;
}

// The window's title as it is now, read with room for a little more than the title we look
// for (a title as listed may be shorter than the real one), so that a much longer title
// does not pass for it; empty when it is longer or gone.
std::string titleNow(HWND hwnd, const std::string& title) {
    std::string buffer(2 * title.size() + 2, '\0');
    const int n = GetWindowTextA(hwnd, buffer.data(), static_cast<int>(buffer.size()));
    if (n <= 0 || static_cast<size_t>(n) + 1 >= buffer.size()) return {};
    buffer.resize(static_cast<size_t>(n));
    return buffer;
}

}  // namespace

TaskView::~TaskView() {
    if (readAhead_ && hasWindowSystem()) windowSystem().ForgetReadAhead();
}

void TaskView::expect(const std::vector<std::string>& titles) {
    expected_.clear();
    for (const std::string& t : titles) expected_.insert(text::toLower(t));
}

void TaskView::aboutToWait() {
    if (readAhead_ && hasWindowSystem()) windowSystem().ForgetReadAhead();
    readAhead_ = false;
}

// The windows of the view that have an expected title, in any letter case or as listed.
void TaskView::readAhead() {
    if (expected_.empty() || !hasWindowSystem()) return;
    std::vector<HWND> windows;
    for (const Entry& e : windows_) {
        if (e.hwnd == 0) continue;
        if (expected_.count(text::toLower(e.title)) || expected_.count(text::toLower(text::controlsToSpaces(e.title))))
            windows.push_back(e.hwnd);
    }
    windowSystem().ReadAhead(windows);
    readAhead_ = true;
}

// The walk's tasks that the lookup may act on: the visible ones, and the hidden ones that
// the hidden view offers.
void TaskView::takeFromTop() {
    windows_.clear();
    taken_ = true;
    readAhead_ = false;
    std::vector<WalkedTask> walked;
    WalkTasks(walked);
    for (WalkedTask& task : walked)
        if (task.offered) windows_.push_back({task.hwnd, std::move(task.title), task.visible});
}

// Acts on the windows of the view that have the title and are in the wanted state (visible
// for hiding, hidden for unhiding), best match first, until one of them was in that state on
// the desktop too. True with ShowWindow's result then.
bool TaskView::tryWanted(const std::string& title, bool hide, LONG& result) {
    const bool wantVisible = hide;
    for (const Match level : kMatches) {
        for (Entry& e : windows_) {
            if (e.hwnd == 0 || e.visible != wantVisible || matchOf(e.title, title) != level) continue;
            // The desktop may have changed since the walk: the title first, then (before
            // showing, which would also activate a visible window) the visibility.
            const std::string now = titleNow(e.hwnd, title);
            if (now.empty() || matchOf(now, title) == Match::None) {  // renamed or gone: out of the view
                e.hwnd = 0;
                e.title.clear();
                continue;
            }
            e.title = now;
            if (!hide && IsWindowVisible(e.hwnd)) {
                e.visible = true;
                continue;
            }
            const LONG r = ShowWindow(e.hwnd, showCommand(hide));
            e.visible = !hide;
            if ((r != 0) == wantVisible) {
                result = r;
                return true;
            }
        }
    }
    return false;
}

// No window with the title is in the wanted state: the first one with it, in either state,
// best match first (0 when none has it).
LONG TaskView::showFirstMatch(const std::string& title, bool hide) {
    for (const Match level : kMatches) {
        for (Entry& e : windows_) {
            if (e.hwnd == 0 || matchOf(e.title, title) != level) continue;
            const LONG r = ShowWindow(e.hwnd, showCommand(hide));
            e.visible = !hide;
            return r;
        }
    }
    return ShowWindow(0, showCommand(hide));
}

LONG TaskView::showByTitle(const std::string& title, bool hide) {
    LONG result = 0;
    const bool fresh = !taken_;
    if (!taken_) takeFromTop();
    if (!readAhead_) readAhead();
    if (tryWanted(title, hide, result)) return result;
    if (!fresh) {  // windows may have come or changed since the walk
        takeFromTop();
        readAhead();
        if (tryWanted(title, hide, result)) return result;
    }
    return showFirstMatch(title, hide);
}

LONG TaskView::showOnce(const std::string& title, bool hide) {
    // The first window with the title is the one wanted when it is visible (for a hide), its
    // title matches in exact letter case and it is not hidden: no window can come before it
    // then. Anything else takes the walk.
    const HWND first = FindWindowA(nullptr, title.c_str());
    if (first != 0 && hide && IsWindowVisible(first) && titleNow(first, title) == title)
        return ShowWindow(first, SW_HIDE);
    TaskView view;
    view.takeFromTop();
    LONG result = 0;
    if (view.tryWanted(title, hide, result)) return result;
    return view.showFirstMatch(title, hide);
}

bool TaskView::offers(const std::string& title) {
    if (!taken_) takeFromTop();
    for (const Entry& e : windows_)
        if (e.hwnd != 0 && matchOf(e.title, title) != Match::None) return true;
    return false;
}

HWND TaskView::chooseOnce(const std::string& title, bool visible) {
    TaskView view;
    view.takeFromTop();
    for (const Match level : kMatches)
        for (const Entry& e : view.windows_)
            if (e.visible == visible && matchOf(e.title, title) == level) return e.hwnd;
    return 0;
}

}  // namespace wendrix
