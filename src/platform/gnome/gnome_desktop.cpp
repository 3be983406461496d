#include "platform/gnome/gnome_desktop.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/os/text.h"
#include "platform/posix/session_exit.h"
#include "platform/posix/start_program.h"
#include "platform/winsys/win_constants.h"

namespace wendrix {

using gnome::Window;

namespace {

// A walk that has not reached its end within this time answers from the Shell again.
// GetDesktopWindow's handle: below every window handle we give out.
constexpr HWND kDesktopHandle = 0x00000100;

}  // namespace

GnomeDesktop::GnomeDesktop() : shell_(std::make_unique<gnome::Shell>()) {}

GnomeDesktop::~GnomeDesktop() = default;

std::shared_ptr<WindowSystem> makeGnomeDesktop() { return std::make_shared<GnomeDesktop>(); }

void GnomeDesktop::setTimeout(std::chrono::milliseconds timeout) { shell_->setTimeout(timeout); }

HWND GnomeDesktop::handleOf(std::uint64_t id) {
    auto it = handles_.find(id);
    if (it != handles_.end()) return it->second;
    const HWND h = nextHandle_++;
    handles_.emplace(id, h);
    ids_.emplace(h, id);
    return h;
}

std::optional<std::uint64_t> GnomeDesktop::idOf(HWND hwnd) const {
    auto it = ids_.find(hwnd);
    if (it == ids_.end()) return std::nullopt;
    return it->second;
}

std::vector<Window> GnomeDesktop::windows() {
    std::vector<Window> out;
    for (gnome::ShellWindow& s : shell_->list()) {
        Window w;
        static_cast<gnome::ShellWindow&>(w) = std::move(s);
        w.handle = handleOf(w.id);
        out.push_back(std::move(w));
    }
    return out;
}

std::vector<Window> GnomeDesktop::entries() {
    std::vector<Window> all = windows();
    if (own_.empty()) return all;
    const auto self = static_cast<DWORD>(getpid());
    std::vector<Window> above, below;
    for (auto& [handle, own] : own_) {
        auto real = std::find_if(all.begin(), all.end(), [&](const Window& w) {
            return w.pid == self && w.title == own.caption && ids_.count(w.handle);
        });
        if (real != all.end()) {
            real->handle = handle;  // listed once, under the handle the program knows
            continue;
        }
        Window w;
        w.handle = handle;
        w.title = own.caption;
        w.pid = self;
        w.minimized = w.hidden = !own.visible;
        w.above = own.topmost;
        w.x = own.rect.left;
        w.y = own.rect.top;
        w.width = own.rect.right - own.rect.left;
        w.height = own.rect.bottom - own.rect.top;
        (own.topmost ? above : below).push_back(std::move(w));
    }
    above.insert(above.end(), std::make_move_iterator(all.begin()), std::make_move_iterator(all.end()));
    above.insert(above.end(), std::make_move_iterator(below.begin()), std::make_move_iterator(below.end()));
    return above;
}

const Window* GnomeDesktop::cached(HWND hwnd) { return walk_.find(hwnd); }

std::optional<Window> GnomeDesktop::fresh(HWND hwnd) {
    if (!hwnd || !ids_.count(hwnd)) return std::nullopt;
    for (Window& w : windows()) {
        if (w.handle == hwnd) return std::move(w);
    }
    return std::nullopt;
}

std::optional<Window> GnomeDesktop::resolve(HWND hwnd) {
    auto own = own_.find(hwnd);
    if (own == own_.end()) return fresh(hwnd);
    const auto self = static_cast<DWORD>(getpid());
    for (Window& w : windows()) {
        if (w.pid == self && w.title == own->second.caption) return std::move(w);
    }
    return std::nullopt;
}

// --- the walk ------------------------------------------------------------------------------

HWND GnomeDesktop::GetWindow(HWND hwnd, UINT cmd) {
    if (cmd == GW_CHILD && hwnd == kDesktopHandle) cmd = GW_HWNDFIRST;
    if (cmd == GW_HWNDFIRST || cmd == GW_HWNDLAST) return walk_.start(entries(), cmd);
    if (cmd != GW_HWNDNEXT && cmd != GW_HWNDPREV) return 0;
    return walk_.step(hwnd, cmd);
}

int GnomeDesktop::GetWindowTextLengthA(HWND hwnd) {
    if (auto own = own_.find(hwnd); own != own_.end()) return static_cast<int>(own->second.caption.size());
    if (const Window* w = cached(hwnd)) return static_cast<int>(w->title.size());
    const auto w = fresh(hwnd);
    return w ? static_cast<int>(w->title.size()) : 0;
}

int GnomeDesktop::GetWindowTextA(HWND hwnd, char* buffer, int maxCount) {
    if (!buffer || maxCount <= 0) return 0;
    buffer[0] = '\0';
    std::string title;
    if (auto own = own_.find(hwnd); own != own_.end()) {
        title = own->second.caption;
    } else if (const Window* w = cached(hwnd)) {
        title = w->title;
    } else if (const auto f = fresh(hwnd)) {
        title = f->title;
    }
    return copyWindowTitle(title, buffer, maxCount);
}

BOOL GnomeDesktop::IsWindowVisible(HWND hwnd) {
    if (auto own = own_.find(hwnd); own != own_.end()) return own->second.visible ? 1 : 0;
    if (const Window* w = cached(hwnd)) return w->hidden ? 0 : 1;
    const auto w = fresh(hwnd);
    return w && !w->hidden ? 1 : 0;
}

BOOL GnomeDesktop::IsWindow(HWND hwnd) {
    if (own_.count(hwnd)) return 1;
    return fresh(hwnd) ? 1 : 0;
}

HWND GnomeDesktop::FindWindowA(const char* className, const char* windowName) {
    // GNOME has no taskbar window (the top bar is the Shell's own): "Shell_Traywnd" finds
    // nothing, as on a Windows without a taskbar.
    if (className && text::equalsIgnoreCase(className, "Shell_Traywnd")) return 0;
    for (const Window& w : entries()) {
        if (className && !text::equalsIgnoreCase(w.wmClass, className)) continue;
        if (windowName && !text::equalsIgnoreCase(w.title, windowName)) continue;
        return w.handle;
    }
    return 0;
}

// --- changing windows ----------------------------------------------------------------------

BOOL GnomeDesktop::ShowWindow(HWND hwnd, int cmdShow) {
    if (!hwnd) return 0;
    if (auto own = own_.find(hwnd); own != own_.end()) {
        const bool was = own->second.visible;
        own->second.visible = cmdShow != SW_HIDE;
        return was ? 1 : 0;
    }
    const auto id = idOf(hwnd);
    if (!id) return 0;
    walk_.invalidate();
    if (cmdShow == SW_HIDE) {
        const gnome::HideResult r = shell_->hide(*id);
        if (!r.found) return 0;
        if (r.wasVisible && !r.hidden) return 0;  // the Shell kept it on the screen
        return r.wasVisible ? 1 : 0;
    }
    const bool minimize = cmdShow == SW_SHOWMINIMIZED;
    const bool activate = cmdShow == SW_SHOW || cmdShow == SW_SHOWNORMAL;
    const auto [found, wasVisible] = shell_->unhide(*id, minimize, activate);
    if (!found) return 0;
    return wasVisible ? 1 : 0;
}

BOOL GnomeDesktop::BringWindowToTop(HWND hwnd) {
    if (!hwnd) return 0;
    walk_.invalidate();
    if (own_.count(hwnd)) {
        const auto w = resolve(hwnd);
        return w && shell_->activate(w->id) ? 1 : 0;
    }
    const auto id = idOf(hwnd);
    return id && shell_->activate(*id) ? 1 : 0;
}

BOOL GnomeDesktop::SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    if (!hwnd) return 0;
    const bool showOrHide = (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) != 0;
    const bool ownWindow = own_.count(hwnd) != 0;
    std::optional<Window> target = resolve(hwnd);
    if (!target && !ownWindow) return 0;
    walk_.invalidate();
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
            const bool above = insertAfter == HWND_TOPMOST;
            if (ownWindow) own_[hwnd].topmost = above;
            if (target) shell_->setAbove(target->id, above);
        } else if (insertAfter == HWND_TOP && !(flags & SWP_NOACTIVATE) && target) {
            shell_->activate(target->id);
        }
    }
    const bool placing = (flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE);
    if (!showOrHide && !target && ownWindow && placing) {
        RECT& r = own_[hwnd].rect;
        if (!(flags & SWP_NOSIZE)) {
            r.right = r.left + std::max(1, cx);
            r.bottom = r.top + std::max(1, cy);
        }
        if (!(flags & SWP_NOMOVE)) {
            const LONG w = r.right - r.left, h = r.bottom - r.top;
            r = RECT{x, y, x + w, y + h};
        }
    }
    if (!showOrHide && target && placing) {
        const int nx = (flags & SWP_NOMOVE) ? target->x : x;
        const int ny = (flags & SWP_NOMOVE) ? target->y : y;
        const int nw = (flags & SWP_NOSIZE) ? target->width : cx;
        const int nh = (flags & SWP_NOSIZE) ? target->height : cy;
        shell_->move(target->id, nx, ny, nw, nh);
    }
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, SW_SHOW);
    return 1;
}

BOOL GnomeDesktop::MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
    if (!hwnd) return 0;
    return SetWindowPos(hwnd, HWND_TOP, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// --- reading windows -----------------------------------------------------------------------

LONG GnomeDesktop::GetWindowLongA(HWND hwnd, int index) {
    if (!hwnd) return 0;
    if (index == GWL_HINSTANCE) {
        // No module handles here: the process id stands in, or 1 when it is unknown.
        if (own_.count(hwnd)) return static_cast<LONG>(getpid());
        const auto w = fresh(hwnd);
        if (!w) return 0;
        return w->pid ? static_cast<LONG>(w->pid) : 1;
    }
    return 0;  // no owners between top-level windows here
}

LONG GnomeDesktop::SetWindowWord(HWND, int, HWND) { return 0; }

DWORD GnomeDesktop::GetModuleFileNameA(HINSTANCE, char* buffer, DWORD size) {
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;  // windows of other programs have no modules in our process here
}

DWORD GnomeDesktop::GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
    if (processId) *processId = 0;
    if (!hwnd) return 0;
    DWORD pid = 0;
    if (own_.count(hwnd)) {
        pid = static_cast<DWORD>(getpid());
    } else if (const Window* w = cached(hwnd)) {
        pid = w->pid;
    } else if (const auto f = fresh(hwnd)) {
        pid = f->pid;
    }
    if (pid > static_cast<DWORD>(INT32_MAX)) pid = 0;
    if (processId) *processId = pid;
    return pid;
}

std::optional<std::string> GnomeDesktop::ProcessImagePath(DWORD processId) {
    if (processId == 0) return std::nullopt;
    const std::string link = "/proc/" + std::to_string(processId) + "/exe";
    char path[PATH_MAX];
    const ssize_t n = readlink(link.c_str(), path, sizeof path);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof path) return std::nullopt;
    return std::string(path, static_cast<size_t>(n));
}

BOOL GnomeDesktop::GetWindowRect(HWND hwnd, RECT* rect) {
    if (!hwnd || !rect) return 0;
    const auto w = resolve(hwnd);
    if (!w) {
        auto own = own_.find(hwnd);
        if (own == own_.end()) return 0;
        *rect = own->second.rect;
        return 1;
    }
    rect->left = w->x;
    rect->top = w->y;
    rect->right = w->x + w->width;
    rect->bottom = w->y + w->height;
    return 1;
}

BOOL GnomeDesktop::ScreenToClient(HWND hwnd, POINT* point) {
    if (!hwnd || !point) return 0;
    RECT r{};
    if (!GetWindowRect(hwnd, &r)) return 0;
    point->x -= r.left;
    point->y -= r.top;
    return 1;
}

// --- messages and system actions -----------------------------------------------------------

LRESULT GnomeDesktop::SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
    if (!hwnd || hwnd == HWND_BROADCAST || own_.count(hwnd)) return 0;
    const bool close = msg == WM_CLOSE || (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE);
    if (close) {
        if (const auto id = idOf(hwnd)) {
            walk_.invalidate();
            shell_->close(*id);
        }
    }
    return 0;
}

HWND GnomeDesktop::GetDesktopWindow() { return kDesktopHandle; }

UINT GnomeDesktop::ArrangeIconicWindows(HWND) { return 0; }

UINT GnomeDesktop::GlobalCompact(DWORD) {
    malloc_trim(0);
    return 0;
}

BOOL GnomeDesktop::ExitWindowsEx(UINT flags, DWORD) { return sessionExit(flags) ? 1 : 0; }

bool GnomeDesktop::StartProgram(const std::string& commandLine, int) { return startProgramPosix(commandLine); }

// --- the program's own windows -------------------------------------------------------------

HWND GnomeDesktop::CreateOwnWindow(const std::string& caption) {
    const HWND h = nextOwn_++;
    own_[h] = OwnWindow{caption, false};
    return h;
}

void GnomeDesktop::DestroyOwnWindow(HWND hwnd) { own_.erase(hwnd); }

void GnomeDesktop::SetOwnWindowCaption(HWND hwnd, const std::string& caption) {
    if (auto it = own_.find(hwnd); it != own_.end()) it->second.caption = caption;
}

void GnomeDesktop::SetOwnWindowVisible(HWND hwnd, bool visible) {
    if (auto it = own_.find(hwnd); it != own_.end()) it->second.visible = visible;
}

}  // namespace wendrix
