/*
 * An in-memory window system that answers the Win32-style calls from its own records instead of a
 * real desktop. Window records sit in windows_ by handle, while zOrder_ lists the same handles
 * topmost first, with the windows flagged topmost ahead of the rest. Both must hold the same
 * handles, because code that walks zOrder_ dereferences the record without a null check; addWindow
 * and closeWindow keep them in step. Calls that would reach outside, such as messages, program
 * starts and exit requests, are recorded or counted.
 */
#include "platform/sim/sim_desktop.h"

#include <algorithm>
#include <cstring>

#include "platform/os/text.h"
#include "platform/winsys/win_constants.h"

namespace wendrix {

// Our own process, with its program file loaded at the instance of our own windows.
SimDesktop::SimDesktop() {
    processes_[kOwnProcess] = Process{kOwnProcess, kOwnImagePath};
    // The key is the instance addWindow gives windows of kOwnProcess, so GWL_HINSTANCE followed by
    // GetModuleFileNameA leads to our own path.
    modules_[0x400000 + kOwnProcess] = kOwnImagePath;
}

HWND SimDesktop::addWindow(const std::string& title, bool visible, const std::string& className,
                           DWORD processId) {
    const HWND h = nextHandle_++;
    Window w;
    w.hwnd = h;
    w.title = title;
    w.className = className;
    w.visible = visible;
    w.processId = processId;
    // Process 7 gives 0x400007, and process 0 gives plain 0x400000. GetModuleFileNameA finds a
    // path for such an instance only once modules_ has an entry under it; addProcess makes none.
    w.instance = processId ? 0x400000 + processId : 0x400000;
    windows_[h] = w;
    // The record must already be in windows_, since placeOnTop reads its topmost flag.
    placeOnTop(h);
    return h;
}

HWND SimDesktop::addTaskbar() { return addWindow("", true, "Shell_Traywnd"); }

// An unknown handle changes nothing. focus_ may go on naming the closed window;
// GetForegroundWindow then finds no record and answers 0.
void SimDesktop::closeWindow(HWND hwnd) {
    windows_.erase(hwnd);
    zOrder_.erase(std::remove(zOrder_.begin(), zOrder_.end(), hwnd), zOrder_.end());
}

void SimDesktop::setTitle(HWND hwnd, const std::string& title) {
    if (Window* w = window(hwnd)) w->title = title;
}
void SimDesktop::setVisible(HWND hwnd, bool visible) {
    // Only the flag changes: the place in the order, minimized and hiddenMark stay as they were.
    if (Window* w = window(hwnd)) w->visible = visible;
}

DWORD SimDesktop::addProcess(const std::string& imagePath) {
    const DWORD pid = nextPid_++;
    processes_[pid] = Process{pid, imagePath};
    return pid;
}

void SimDesktop::addModule(HINSTANCE instance, const std::string& path) { modules_[instance] = path; }

const SimDesktop::Window* SimDesktop::window(HWND hwnd) const {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : &it->second;
}
SimDesktop::Window* SimDesktop::window(HWND hwnd) {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : &it->second;
}

int SimDesktop::indexOf(HWND hwnd) const {
    auto it = std::find(zOrder_.begin(), zOrder_.end(), hwnd);
    return it == zOrder_.end() ? -1 : static_cast<int>(it - zOrder_.begin());
}

// Puts a window at the top of its band: topmost windows stay above all others.
void SimDesktop::placeOnTop(HWND hwnd) {
    // Taken out first, so that a window already listed is not listed twice. The insert position is
    // looked up afterwards because the erase invalidates iterators.
    zOrder_.erase(std::remove(zOrder_.begin(), zOrder_.end(), hwnd), zOrder_.end());
    const bool topmost = window(hwnd)->topmost;
    auto pos = zOrder_.begin();
    // With topmost A and B above ordinary C, an ordinary D lands between B and C; a topmost D
    // would go in front of A.
    if (!topmost)
        while (pos != zOrder_.end() && window(*pos)->topmost) ++pos;
    zOrder_.insert(pos, hwnd);
}

HWND SimDesktop::GetWindow(HWND hwnd, UINT cmd) {
    HWND result = 0;
    switch (cmd) {
    case GW_HWNDFIRST: result = zOrder_.empty() ? 0 : zOrder_.front(); break;
    case GW_HWNDLAST: result = zOrder_.empty() ? 0 : zOrder_.back(); break;
    case GW_HWNDNEXT: {
        const int i = indexOf(hwnd);
        // The last window and a handle not in the list both end the walk with 0. The position is
        // looked up afresh at each step, so the order may change between steps.
        result = (i >= 0 && i + 1 < static_cast<int>(zOrder_.size())) ? zOrder_[i + 1] : 0;
        break;
    }
    case GW_HWNDPREV: {
        const int i = indexOf(hwnd);
        result = i > 0 ? zOrder_[i - 1] : 0;
        break;
    }
    case GW_OWNER: {
        const Window* w = window(hwnd);
        // Returns at once, so asking for an owner does not call onWalk.
        return w ? w->owner : 0;
    }
    default: result = 0;
    }
    // Called after the result is settled: the handle is returned even if the callback closes that
    // window, and a further step from it then gives 0.
    if (result && onWalk) onWalk(result);
    return result;
}

int SimDesktop::GetWindowTextLengthA(HWND hwnd) {
    const Window* w = window(hwnd);
    return w ? static_cast<int>(w->title.size()) : 0;
}

int SimDesktop::GetWindowTextA(HWND hwnd, char* buffer, int maxCount) {
    if (maxCount <= 0 || !buffer) return 0;
    const Window* w = window(hwnd);
    if (!w) {
        buffer[0] = '\0';
        return 0;
    }
    // One place is kept for the NUL: "Notepad" with maxCount 5 copies "Note" and returns 4.
    const int n = std::min(static_cast<int>(w->title.size()), maxCount - 1);
    std::memcpy(buffer, w->title.data(), static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}

BOOL SimDesktop::IsWindowVisible(HWND hwnd) {
    const Window* w = window(hwnd);
    return w && w->visible ? 1 : 0;
}

BOOL SimDesktop::IsWindow(HWND hwnd) { return window(hwnd) ? 1 : 0; }

HWND SimDesktop::FindWindowA(const char* className, const char* windowName) {
    // Searched in stacking order, so the topmost match wins. A null class or title matches any
    // window.
    for (HWND h : zOrder_) {
        const Window& w = *window(h);
        if (className && !text::equalsIgnoreCase(w.className, className)) continue;
        if (windowName && !text::equalsIgnoreCase(w.title, windowName)) continue;
        return h;
    }
    return 0;
}

BOOL SimDesktop::ShowWindow(HWND hwnd, int cmdShow) {
    Window* w = window(hwnd);
    if (!w) return 0;
    // A refused call leaves the window untouched. Its 0 is also the answer for a window that was
    // already hidden, hence the error code.
    if (w->higherRights) {
        lastError_ = ERROR_ACCESS_DENIED;
        return 0;
    }
    const BOOL wasVisible = w->visible ? 1 : 0;
    w->visible = cmdShow != SW_HIDE;
    w->minimized = cmdShow == SW_SHOWMINIMIZED;
    // Each real hide takes a new, higher mark, and hiding again keeps it. With lastMark_ at 4, a
    // hide gives 5, a second hide leaves 5, a show resets to 0 and the next hide gives 6. A window
    // hidden by other means, with mark 0, gets its mark at the first hide here.
    if (w->visible) w->hiddenMark = 0;
    else if (wasVisible || w->hiddenMark == 0) w->hiddenMark = ++lastMark_;
    return wasVisible;
}

std::uint64_t SimDesktop::HiddenMark(HWND hwnd) {
    const Window* w = window(hwnd);
    return w ? w->hiddenMark : 0;
}

bool SimDesktop::CanBeTask(HWND hwnd) {
    const Window* w = window(hwnd);
    // An unknown handle counts as a possible task.
    return w ? w->canBeTask : true;
}

std::vector<std::string> SimDesktop::WindowClass(HWND hwnd) {
    const Window* w = window(hwnd);
    if (!w || w->className.empty()) return {};
    return {w->className};
}
std::optional<int> SimDesktop::WindowDesktop(HWND hwnd) {
    const Window* w = window(hwnd);
    return w ? w->desktop : std::nullopt;
}
std::optional<std::string> SimDesktop::WindowMachine(HWND hwnd) {
    const Window* w = window(hwnd);
    return w ? w->machine : std::nullopt;
}

BOOL SimDesktop::BringWindowToTop(HWND hwnd) {
    if (!window(hwnd)) return 0;
    placeOnTop(hwnd);
    return 1;
}

BOOL SimDesktop::SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy,
                              UINT flags) {
    Window* w = window(hwnd);
    if (!w) return 0;
    // As on Windows: a window that is shown or hidden is neither moved nor sized.
    if (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) flags |= SWP_NOMOVE | SWP_NOSIZE;
    if (!(flags & SWP_NOMOVE)) {
        // The size is taken from the old rectangle, so that a move alone keeps it.
        const LONG width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
        w->rect = RECT{x, y, x + width, y + height};
    }
    // Done after the move, since right and bottom are measured from the new corner: position 10,20
    // with size 200,80 ends at 210,100.
    if (!(flags & SWP_NOSIZE)) {
        w->rect.right = w->rect.left + cx;
        w->rect.bottom = w->rect.top + cy;
    }
    if (flags & SWP_HIDEWINDOW) w->visible = false;
    if (flags & SWP_SHOWWINDOW) w->visible = true;
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_TOPMOST) {
            w->topmost = true;
            placeOnTop(hwnd);
        } else if (insertAfter == HWND_NOTOPMOST) {
            // A window that was not topmost keeps its place; one that was drops to the head of the
            // ordinary windows.
            if (w->topmost) {
                w->topmost = false;
                placeOnTop(hwnd);
            }
        } else if (insertAfter == HWND_TOP) {
            placeOnTop(hwnd);
        }
    }
    return 1;
}

LONG SimDesktop::GetWindowLongA(HWND hwnd, int index) {
    const Window* w = window(hwnd);
    if (!w) return 0;
    if (index == GWL_HINSTANCE) return static_cast<LONG>(w->instance);
    if (index == GWL_HWNDPARENT) return static_cast<LONG>(w->owner);
    // The visible bit follows the current flag.
    if (index == GWL_STYLE) return w->style | (w->visible ? WS_VISIBLE : 0);
    if (index == GWL_EXSTYLE) return w->exStyle;
    return 0;
}

// Answers the previous owner, so 0 can mean either no owner before or a refused call.
LONG SimDesktop::SetWindowWord(HWND hwnd, int index, HWND newValue) {
    Window* w = window(hwnd);
    if (!w || index != GWL_HWNDPARENT) return 0;
    const HWND old = w->owner;
    w->owner = newValue;
    return static_cast<LONG>(old);
}

DWORD SimDesktop::GetModuleFileNameA(HINSTANCE instance, char* buffer, DWORD size) {
    auto it = modules_.find(instance);
    // A size of 0 must stop here, because size - 1 below is unsigned and would wrap to a huge
    // count.
    if (it == modules_.end() || size == 0) return 0;
    // As Win32 does: at most size - 1 characters and a NUL.
    const DWORD n = std::min<DWORD>(static_cast<DWORD>(it->second.size()), size - 1);
    std::memcpy(buffer, it->second.data(), n);
    buffer[n] = '\0';
    return n;
}

DWORD SimDesktop::GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
    const Window* w = window(hwnd);
    if (processId) *processId = w ? w->processId : 0;
    // Threads are not modelled; 1 just says that the window exists.
    return w ? 1 : 0;
}

std::optional<std::string> SimDesktop::ProcessImagePath(DWORD processId) {
    auto it = processes_.find(processId);
    if (it == processes_.end() || it->second.imagePath.empty()) return std::nullopt;
    return it->second.imagePath;
}

LRESULT SimDesktop::SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Recorded before anything is acted on, even for an unknown handle.
    sent_.push_back(SentMessage{hwnd, msg, wParam, lParam});
    if (msg == WM_SYSCOMMAND && wParam == SC_CLOSE && window(hwnd)) {
        // Our own windows stay until DestroyOwnWindow; for them the close request is only
        // recorded.
        if (!window(hwnd)->own) closeWindow(hwnd);
    }
    return 0;
}

BOOL SimDesktop::GetWindowRect(HWND hwnd, RECT* rect) {
    const Window* w = window(hwnd);
    if (!w) return 0;
    *rect = w->rect;
    return 1;
}

BOOL SimDesktop::ScreenToClient(HWND hwnd, POINT* point) {
    const Window* w = window(hwnd);
    if (!w) return 0;
    // The client area starts at the window's own corner: for a window at 100,50 the screen point
    // 130,70 becomes 30,20.
    point->x -= w->rect.left;
    point->y -= w->rect.top;
    return 1;
}

BOOL SimDesktop::MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
    Window* w = window(hwnd);
    if (!w) return 0;
    w->rect = RECT{x, y, x + width, y + height};
    return 1;
}

UINT SimDesktop::ArrangeIconicWindows(HWND) {
    ++arrangeCalls_;
    return 0;
}

UINT SimDesktop::GlobalCompact(DWORD) {
    ++compactCalls_;
    return 0;
}

BOOL SimDesktop::ExitWindowsEx(UINT flags, DWORD) {
    exitRequests_.push_back(flags);
    return 1;
}

bool SimDesktop::StartProgram(const std::string& commandLine, int windowStyle) {
    // Recorded even when startSucceeds makes the call report failure.
    started_.emplace_back(commandLine, windowStyle);
    return startSucceeds;
}

HWND SimDesktop::CreateOwnWindow(const std::string& caption) {
    const HWND h = addWindow(caption, false, "WendrixForm", kOwnProcess);
    // Set after addWindow, which knows nothing of own; SendMessageA relies on it to leave the
    // window open on SC_CLOSE.
    window(h)->own = true;
    return h;
}

void SimDesktop::DestroyOwnWindow(HWND hwnd) { closeWindow(hwnd); }

void SimDesktop::SetOwnWindowCaption(HWND hwnd, const std::string& caption) { setTitle(hwnd, caption); }

void SimDesktop::SetOwnWindowVisible(HWND hwnd, bool visible) {
    if (Window* w = window(hwnd)) {
        w->visible = visible;
        // Showing also raises the window within its band; hiding leaves its place in the order.
        if (visible) placeOnTop(hwnd);
    }
}

HWND SimDesktop::GetForegroundWindow() {
    const Window* w = window(focus_);
    // A hidden window has lost the focus; the taskbar is the desktop's own.
    if (!w || !w->visible || text::equalsIgnoreCase(w->className, "Shell_Traywnd")) return 0;
    return focus_;
}

}  // namespace wendrix
