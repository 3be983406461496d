#include "platform/kwin/kwin_desktop.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <set>

#include "platform/kwin/kwin_bus.h"
#include "platform/kwin/kwin_json.h"
#include "platform/kwin/kwin_memory.h"
#include "platform/posix/session_exit.h"
#include "platform/posix/start_program.h"
#include "platform/errors/runtime_error.h"
#include "platform/os/text.h"
#include "platform/winsys/win_constants.h"

namespace wendrix {

using kwin::Json;
using kwin::Window;

namespace {

// A walk that has not reached its end within this time answers from KWin again.
// GetDesktopWindow's handle: below every window handle we give out.
constexpr HWND kDesktopHandle = 0x00000100;

int toInt(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::clamp(std::lround(v), static_cast<long>(INT_MIN), static_cast<long>(INT_MAX)));
}

std::string earlierJson(const kwin::Earlier& e) {
    auto b = [](bool v) { return v ? "true" : "false"; };
    return std::string("{\"minimized\":") + b(e.minimized) + ",\"skipTaskbar\":" + b(e.skipTaskbar) +
           ",\"skipSwitcher\":" + b(e.skipSwitcher) + ",\"skipPager\":" + b(e.skipPager) + "}";
}

}  // namespace

std::string kwin::titleOfCaption(const std::string& caption) {
    // " <" digits ">" and U+200E (E2 80 8E) at the very end.
    static const std::string lrm = "\xE2\x80\x8E";
    if (caption.size() < lrm.size() + 4 || caption.compare(caption.size() - lrm.size(), lrm.size(), lrm) != 0) {
        return caption;
    }
    size_t end = caption.size() - lrm.size();
    if (caption[end - 1] != '>') return caption;
    size_t i = end - 1;
    size_t digits = 0;
    while (i > 0 && caption[i - 1] >= '0' && caption[i - 1] <= '9') {
        --i;
        ++digits;
    }
    if (digits == 0 || i < 2 || caption[i - 1] != '<' || caption[i - 2] != ' ') return caption;
    return caption.substr(0, i - 2);
}

KWinDesktop::KWinDesktop() : bus_(std::make_unique<kwin::Bus>()) {
    memory_ = std::make_unique<kwin::Memory>(kwin::stateFolder() + "/kwin-hidden");
}

KWinDesktop::~KWinDesktop() = default;

std::shared_ptr<WindowSystem> makeKWinDesktop() { return std::make_shared<KWinDesktop>(); }

void KWinDesktop::setTimeout(std::chrono::milliseconds timeout) { bus_->setTimeout(timeout); }

const std::string& KWinDesktop::memoryPath() const { return memory_->path(); }

HWND KWinDesktop::handleOf(const std::string& id) {
    auto it = handles_.find(id);
    if (it != handles_.end()) return it->second;
    const HWND h = nextHandle_++;
    handles_.emplace(id, h);
    ids_.emplace(h, id);
    return h;
}

std::string KWinDesktop::idOf(HWND hwnd) const {
    auto it = ids_.find(hwnd);
    return it == ids_.end() ? std::string() : it->second;
}

std::vector<Window> KWinDesktop::windows() {
    kwin::Request request;
    request.op = "list";
    request.data = "{}";
    const Json answer = bus_->call(request);
    struct Ranked {
        double stacking;
        size_t order;
        Window w;
    };
    std::vector<Ranked> ranked;
    for (const Json& j : answer["windows"].items()) {
        const std::string& id = j["id"].asString();
        if (!kwin::Memory::validId(id)) continue;
        Window w;
        w.id = id;
        w.handle = handleOf(id);
        w.title = kwin::titleOfCaption(j["caption"].asString());
        const double pid = j["pid"].asNumber();
        w.pid = pid > 0 && pid <= INT32_MAX ? static_cast<DWORD>(pid) : 0;
        w.resourceClass = j["resourceClass"].asString();
        w.resourceName = j["resourceName"].asString();
        w.minimized = j["minimized"].asBool();
        w.skipTaskbar = j["skipTaskbar"].asBool();
        w.skipSwitcher = j["skipSwitcher"].asBool();
        w.skipPager = j["skipPager"].asBool();
        w.keepAbove = j["keepAbove"].asBool();
        w.dock = j["dock"].asBool();
        w.desktop = j["desktop"].asBool();
        w.active = j["active"].asBool();
        w.x = toInt(j["x"].asNumber());
        w.y = toInt(j["y"].asNumber());
        w.width = toInt(j["width"].asNumber());
        w.height = toInt(j["height"].asNumber());
        ranked.push_back({j["stacking"].asNumber(), ranked.size(), std::move(w)});
    }
    // Topmost first: the highest stacking position first, KWin's own order among equals.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked& a, const Ranked& b) { return a.stacking > b.stacking; });
    std::vector<Window> out;
    out.reserve(ranked.size());
    for (Ranked& r : ranked) out.push_back(std::move(r.w));
    return out;
}

std::vector<Window> KWinDesktop::entries() {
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
        w.minimized = w.skipTaskbar = w.skipSwitcher = w.skipPager = !own.visible;
        w.keepAbove = own.topmost;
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

const Window* KWinDesktop::cached(HWND hwnd) { return walk_.find(hwnd); }

std::optional<Window> KWinDesktop::fresh(HWND hwnd) {
    if (!hwnd || !ids_.count(hwnd)) return std::nullopt;
    for (Window& w : windows()) {
        if (w.handle == hwnd) return std::move(w);
    }
    return std::nullopt;
}

// Our own forms' handles stand for the real windows our toolkit shows: ours by process and
// caption.
std::optional<Window> KWinDesktop::resolve(HWND hwnd) {
    auto own = own_.find(hwnd);
    if (own == own_.end()) return fresh(hwnd);
    const auto self = static_cast<DWORD>(getpid());
    for (Window& w : windows()) {
        if (w.pid == self && w.title == own->second.caption) return std::move(w);
    }
    return std::nullopt;
}

bool KWinDesktop::act(const std::string& op, HWND hwnd, const std::string& data) {
    const std::string id = idOf(hwnd);
    if (id.empty()) return false;
    walk_.invalidate();
    kwin::Request request;
    request.op = op;
    request.id = id;
    request.data = data;
    return bus_->call(request)["found"].asBool();
}

// --- the walk ------------------------------------------------------------------------------

HWND KWinDesktop::GetWindow(HWND hwnd, UINT cmd) {
    // The desktop window's first child is the topmost top-level window.
    if (cmd == GW_CHILD && hwnd == kDesktopHandle) cmd = GW_HWNDFIRST;
    if (cmd == GW_HWNDFIRST || cmd == GW_HWNDLAST) return walk_.start(entries(), cmd);
    if (cmd != GW_HWNDNEXT && cmd != GW_HWNDPREV) return 0;
    return walk_.step(hwnd, cmd);
}

int KWinDesktop::GetWindowTextLengthA(HWND hwnd) {
    if (auto own = own_.find(hwnd); own != own_.end()) return static_cast<int>(own->second.caption.size());
    if (const Window* w = cached(hwnd)) return static_cast<int>(w->title.size());
    const auto w = fresh(hwnd);
    return w ? static_cast<int>(w->title.size()) : 0;
}

int KWinDesktop::GetWindowTextA(HWND hwnd, char* buffer, int maxCount) {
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

BOOL KWinDesktop::IsWindowVisible(HWND hwnd) {
    if (auto own = own_.find(hwnd); own != own_.end()) return own->second.visible ? 1 : 0;
    if (const Window* w = cached(hwnd)) return w->hidden() ? 0 : 1;
    const auto w = fresh(hwnd);
    return w && !w->hidden() ? 1 : 0;
}

BOOL KWinDesktop::IsWindow(HWND hwnd) {
    if (own_.count(hwnd)) return 1;
    return fresh(hwnd) ? 1 : 0;
}

HWND KWinDesktop::FindWindowA(const char* className, const char* windowName) {
    const bool taskbar = className && text::equalsIgnoreCase(className, "Shell_Traywnd") &&
                         (!windowName || !*windowName);
    for (const Window& w : entries()) {
        if (taskbar) {
            if (w.dock) return w.handle;  // the topmost panel stands for the taskbar
            continue;
        }
        if (className && !text::equalsIgnoreCase(w.resourceClass, className) &&
            !text::equalsIgnoreCase(w.resourceName, className)) {
            continue;
        }
        if (windowName && !text::equalsIgnoreCase(w.title, windowName)) continue;
        return w.handle;
    }
    return 0;
}

// --- changing windows ----------------------------------------------------------------------

BOOL KWinDesktop::ShowWindow(HWND hwnd, int cmdShow) {
    if (!hwnd) return 0;
    if (auto own = own_.find(hwnd); own != own_.end()) {
        const bool was = own->second.visible;
        own->second.visible = cmdShow != SW_HIDE;
        return was ? 1 : 0;
    }
    const std::string id = idOf(hwnd);
    if (id.empty()) return 0;
    walk_.invalidate();
    kwin::Request request;
    request.id = id;
    if (cmdShow == SW_HIDE) {
        std::set<std::string> live;
        for (const auto& [known, handle] : handles_) live.insert(known);
        request.op = "hide";
        request.data = "{}";
        request.remember = [this, live](const std::string& windowId, const std::string& json) {
            const auto parsed = Json::parse(json);
            if (!parsed || !parsed->isObject()) throw std::runtime_error("unreadable earlier values");
            kwin::Earlier e;
            e.minimized = (*parsed)["minimized"].asBool();
            e.skipTaskbar = (*parsed)["skipTaskbar"].asBool();
            e.skipSwitcher = (*parsed)["skipSwitcher"].asBool();
            e.skipPager = (*parsed)["skipPager"].asBool();
            memory_->remember(windowId, e, live);
        };
        const Json answer = bus_->call(request);
        if (!answer["found"].asBool()) return 0;
        const bool wasVisible = answer["wasVisible"].asBool();
        if (wasVisible && !answer["hidden"].asBool()) {
            memory_->forget(id);  // KWin kept it on the screen
            return 0;
        }
        return wasVisible ? 1 : 0;
    }
    // Shown again as it was before we hid it; minimized when asked for.
    kwin::Earlier earlier = memory_->recall(id).value_or(kwin::Earlier{});
    const bool minimize = cmdShow == SW_SHOWMINIMIZED;
    if (minimize) earlier.minimized = true;
    const bool activate = cmdShow == SW_SHOW || cmdShow == SW_SHOWNORMAL;
    request.op = "show";
    request.data = std::string("{\"earlier\":") + earlierJson(earlier) + ",\"activate\":" +
                   (activate ? "true" : "false") + ",\"minimize\":" + (minimize ? "true" : "false") + "}";
    const Json answer = bus_->call(request);
    if (!answer["found"].asBool()) return 0;
    const bool wasVisible = answer["wasVisible"].asBool();
    if (!wasVisible) memory_->forget(id);
    return wasVisible ? 1 : 0;
}

BOOL KWinDesktop::BringWindowToTop(HWND hwnd) {
    if (!hwnd) return 0;
    if (own_.count(hwnd)) {
        const auto w = resolve(hwnd);
        return w && act("raise", w->handle) ? 1 : 0;
    }
    return act("raise", hwnd) ? 1 : 0;
}

BOOL KWinDesktop::SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    if (!hwnd) return 0;
    const bool showOrHide = (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) != 0;
    const bool ownWindow = own_.count(hwnd) != 0;
    std::optional<Window> target = resolve(hwnd);
    if (!target && !ownWindow) return 0;
    if (showOrHide && target && target->dock) {
        // Plasma's panel is the shell's own: KWin offers scripts no way to hide it.
        if (flags & SWP_HIDEWINDOW) {
            throw RuntimeError(err::kWindowSystem,
                               "KWin does not let a program hide the Plasma panel; use the panel's own "
                               "auto-hide setting instead.");
        }
        return 1;
    }
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
            const bool above = insertAfter == HWND_TOPMOST;
            if (ownWindow) {
                own_[hwnd].topmost = above;
                // Our form may not be on the screen yet: the script then waits for it.
                kwin::Request request;
                request.op = "ownAbove";
                request.data = std::string("{\"pid\":") + std::to_string(getpid()) +
                               ",\"caption\":" + kwin::quoteJson(own_[hwnd].caption) +
                               ",\"above\":" + (above ? "true" : "false") + "}";
                request.linger = true;
                walk_.invalidate();
                bus_->call(request);
            } else {
                act("above", hwnd, std::string("{\"above\":") + (above ? "true" : "false") + "}");
            }
        } else if (insertAfter == HWND_TOP && !(flags & SWP_NOACTIVATE) && target) {
            act("raise", target->handle);
        }
    }
    if (!showOrHide && !target && ownWindow && (flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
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
    if (!showOrHide && target && (flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
        std::string data = "{";
        if (!(flags & SWP_NOMOVE)) data += "\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y);
        if (!(flags & SWP_NOSIZE)) {
            if (data.size() > 1) data += ",";
            data += "\"width\":" + std::to_string(cx) + ",\"height\":" + std::to_string(cy);
        }
        data += "}";
        act("move", target->handle, data);
    }
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, SW_SHOW);
    return 1;
}

BOOL KWinDesktop::MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
    if (!hwnd) return 0;
    return SetWindowPos(hwnd, HWND_TOP, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// --- reading windows -----------------------------------------------------------------------

LONG KWinDesktop::GetWindowLongA(HWND hwnd, int index) {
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

LONG KWinDesktop::SetWindowWord(HWND, int, HWND) { return 0; }

DWORD KWinDesktop::GetModuleFileNameA(HINSTANCE, char* buffer, DWORD size) {
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;  // windows of other programs have no modules in our process here
}

DWORD KWinDesktop::GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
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
    if (processId) *processId = pid;
    return pid;
}

std::optional<std::string> KWinDesktop::ProcessImagePath(DWORD processId) {
    if (processId == 0) return std::nullopt;
    const std::string link = "/proc/" + std::to_string(processId) + "/exe";
    char path[PATH_MAX];
    const ssize_t n = readlink(link.c_str(), path, sizeof path);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof path) return std::nullopt;
    return std::string(path, static_cast<size_t>(n));
}

BOOL KWinDesktop::GetWindowRect(HWND hwnd, RECT* rect) {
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

BOOL KWinDesktop::ScreenToClient(HWND hwnd, POINT* point) {
    if (!hwnd || !point) return 0;
    RECT r{};
    if (!GetWindowRect(hwnd, &r)) return 0;
    point->x -= r.left;
    point->y -= r.top;
    return 1;
}

// --- messages and system actions -----------------------------------------------------------

LRESULT KWinDesktop::SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
    if (!hwnd || hwnd == HWND_BROADCAST || own_.count(hwnd)) return 0;
    const bool close = msg == WM_CLOSE || (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE);
    if (close) act("close", hwnd);
    return 0;
}

HWND KWinDesktop::GetDesktopWindow() { return kDesktopHandle; }

UINT KWinDesktop::ArrangeIconicWindows(HWND) { return 0; }

UINT KWinDesktop::GlobalCompact(DWORD) {
    malloc_trim(0);
    return 0;
}

BOOL KWinDesktop::ExitWindowsEx(UINT flags, DWORD) { return sessionExit(flags) ? 1 : 0; }

bool KWinDesktop::StartProgram(const std::string& commandLine, int) { return startProgramPosix(commandLine); }

// --- the program's own windows -------------------------------------------------------------

HWND KWinDesktop::CreateOwnWindow(const std::string& caption) {
    const HWND h = nextOwn_++;
    own_[h] = OwnWindow{caption, false};
    return h;
}

void KWinDesktop::DestroyOwnWindow(HWND hwnd) { own_.erase(hwnd); }

void KWinDesktop::SetOwnWindowCaption(HWND hwnd, const std::string& caption) {
    if (auto it = own_.find(hwnd); it != own_.end()) it->second.caption = caption;
}

void KWinDesktop::SetOwnWindowVisible(HWND hwnd, bool visible) {
    if (auto it = own_.find(hwnd); it != own_.end()) it->second.visible = visible;
}

}  // namespace wendrix
