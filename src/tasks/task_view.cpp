#include "tasks/task_view.h"

#include <string_view>

#include "platform/os/text.h"
#include "platform/winsys/win_constants.h"
#include "platform/winsys/winapi.h"
#include "platform/winsys/window_system.h"

namespace wendrix {
namespace {

int showCommand(bool hide) { return hide ? SW_HIDE : SW_SHOW; }

// The window's title as it is now, read with room for one byte more than the title we look
// for, so that a longer title does not pass for it; empty when it is longer or gone.
std::string titleNow(HWND hwnd, const std::string& title) {
    std::string buffer(title.size() + 2, '\0');
    const int n = GetWindowTextA(hwnd, buffer.data(), static_cast<int>(buffer.size()));
    if (n <= 0 || static_cast<size_t>(n) != title.size()) return {};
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

// The windows of the view that have an expected title, in any letter case.
void TaskView::readAhead() {
    if (expected_.empty() || !hasWindowSystem()) return;
    std::vector<HWND> windows;
    for (const Entry& e : windows_)
        if (e.hwnd != 0 && expected_.count(text::toLower(e.title))) windows.push_back(e.hwnd);
    windowSystem().ReadAhead(windows);
    readAhead_ = true;
}

void TaskView::take(HWND first) {
    windows_.clear();
    taken_ = true;
    readAhead_ = false;
    std::vector<char> buffer;
    for (HWND h = first; h != 0; h = GetWindow(h, GW_HWNDNEXT)) {
        const int length = GetWindowTextLengthA(h);
        buffer.assign(static_cast<size_t>(length) + 1, '\0');
        const int copied = GetWindowTextA(h, buffer.data(), length + 1);
        if (copied <= 0) continue;
        windows_.push_back({h, std::string(buffer.data(), static_cast<size_t>(copied)), IsWindowVisible(h) != 0});
    }
}

void TaskView::takeFromTop() {
    // The desktop window's first child is the topmost top-level window; desktops that keep
    // no such tree answer GW_HWNDFIRST for any handle instead.
    const HWND desktop = GetDesktopWindow();
    HWND first = GetWindow(desktop, GW_CHILD);
    if (first == 0) first = GetWindow(desktop, GW_HWNDFIRST);
    take(first);
}

// Acts on the windows of the view that have the title and are in the wanted state (visible
// for hiding, hidden for unhiding), exact letter case first, until one of them was in that
// state on the desktop too. True with ShowWindow's result then.
bool TaskView::tryWanted(const std::string& title, bool hide, LONG& result) {
    const bool wantVisible = hide;
    for (const bool exactCase : {true, false}) {
        for (Entry& e : windows_) {
            if (e.hwnd == 0 || e.visible != wantVisible) continue;
            const bool exact = e.title == title;
            if (exactCase ? !exact : (exact || !text::equalsIgnoreCase(e.title, title))) continue;
            // The desktop may have changed since the walk: the title first, then (before
            // showing, which would also activate a visible window) the visibility.
            const std::string now = titleNow(e.hwnd, title);
            if (!text::equalsIgnoreCase(now, title)) {  // renamed or gone: out of the view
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

// No window with the title is in the wanted state: the first one with it, in any letter
// case and state, as FindWindowA finds it (0 when none has it).
LONG TaskView::showFirstMatch(const std::string& title, bool hide) {
    for (Entry& e : windows_) {
        if (e.hwnd == 0 || !text::equalsIgnoreCase(e.title, title)) continue;
        const LONG r = ShowWindow(e.hwnd, showCommand(hide));
        e.visible = !hide;
        return r;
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
    const HWND first = FindWindowA(nullptr, title.c_str());
    if (first == 0) return ShowWindow(0, showCommand(hide));
    // The first window with the title is the one wanted when it is in the wanted state and
    // its title matches in exact letter case: no window can come before it then.
    if ((IsWindowVisible(first) != 0) == hide && titleNow(first, title) == title) {
        return ShowWindow(first, showCommand(hide));
    }
    TaskView view;
    view.take(GetWindow(first, GW_HWNDFIRST));
    LONG result = 0;
    if (view.tryWanted(title, hide, result)) return result;
    return ShowWindow(first, showCommand(hide));
}

}  // namespace wendrix
