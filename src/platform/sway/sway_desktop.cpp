#include "platform/winsys/walk_snapshot.h"
#include "platform/sway/sway_desktop.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "platform/sway/sway_commands.h"
#include "platform/sway/sway_ipc.h"
#include "platform/os/text.h"
#include "platform/winsys/win_constants.h"

namespace wendrix {

using sway::Message;
using sway::Window;

namespace {

// What was read for a walk answers for this long at most: the walk itself, the tree that came
// at connection, and a read-ahead.
constexpr auto kWalkLifetime = std::chrono::seconds(1);
// Handles of our own: forms' windows that no renderer shows, and the bars (the taskbar).
// sway's con ids count up from 1 and never come near them.
constexpr HWND kOwnFirst = 0xF0000000u;
// Lies between the other two bounds, so isOwn is false for it and no listed sway window can carry
// the same number.
constexpr HWND kTaskbar = 0xEFFFFF00u;
// An exclusive bound: tree() drops ids from here up, which keeps con ids apart from the taskbar
// and own-window handles.
constexpr std::uint64_t kLargestWindowId = 0xE0000000u;

void defaultConnectionLost(const std::string& message) {
    std::fprintf(stderr, "wendrix: %s\n", message.c_str());
    // _Exit runs no destructors or exit handlers, so buffered output has to be flushed here or it
    // would be lost.
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

SwayConnectionLostHandler& connectionLostHandler() {
    static SwayConnectionLostHandler handler = defaultConnectionLost;
    return handler;
}

bool isOwn(HWND hwnd) { return hwnd >= kOwnFirst; }

std::string socketFromEnvironment() {
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    const char* path = std::getenv("SWAYSOCK");
    return path ? path : "";
}

}  // namespace

void setSwayConnectionLostHandler(SwayConnectionLostHandler handler) {
    connectionLostHandler() = handler ? std::move(handler) : defaultConnectionLost;
}

SwayDesktop::SwayDesktop(const std::string& socketPath, std::chrono::milliseconds timeout,
                         FirstWalk firstWalk)
    : nextOwn_(kOwnFirst) {
    const std::string path = socketPath.empty() ? socketFromEnvironment() : socketPath;
    if (path.empty()) throw std::runtime_error("SWAYSOCK is not set: no sway to talk to");
    try {
        ipc_ = std::make_unique<sway::Ipc>(path, timeout);
        const bool treeAhead = firstWalk == FirstWalk::TreeAtConnect;
        ipc_->send(Message::GetVersion);
        if (treeAhead) ipc_->send(Message::GetTree);
        const auto version = sway::parseVersion(ipc_->receive(Message::GetVersion));
        if (!version) throw sway::IpcError("the socket " + path + " does not answer as sway does");
        version_ = *version;
        if (treeAhead) {
            firstTree_ = ipc_->receive(Message::GetTree);
            firstTreeTaken_ = std::chrono::steady_clock::now();
        }
    } catch (const sway::IpcError& e) {
        throw std::runtime_error(std::string("cannot reach sway: ") + e.what());
    }
}

// Defined here because the header only declares sway::Ipc, and unique_ptr needs the complete type
// to delete it.
SwayDesktop::~SwayDesktop() = default;

std::shared_ptr<WindowSystem> makeSwayDesktop(const std::string& socketPath) {
    return std::make_shared<SwayDesktop>(socketPath);
}

bool SwayDesktop::ready() { return ipc_ && ipc_->usable(); }

std::string SwayDesktop::request(int type, const std::string& payload) {
    if (!ready()) return {};
    try {
        return ipc_->request(static_cast<Message>(type), payload);
    } catch (const sway::IpcError& e) {
        walk_.invalidate();
        connectionLostHandler()("lost sway (" + ipc_->path() + "): " + e.what());
        return {};
    }
}

std::optional<sway::Tree> SwayDesktop::tree(TreeUse use) {
    // Changes not sent yet go first: the tree then shows them.
    if (!ahead_.pending.empty()) run({});
    std::string reply;
    if (use == TreeUse::WalkStart && firstTree_ &&
        std::chrono::steady_clock::now() - firstTreeTaken_ <= kWalkLifetime) {
        reply = std::move(*firstTree_);
    } else {
        reply = request(static_cast<int>(Message::GetTree), {});
    }
    firstTree_.reset();
    if (reply.empty()) return std::nullopt;
    try {
        sway::Tree t = sway::parseTree(reply);
        // Handles are 32 bits; no sway comes near, but a window we could not name is left out.
        std::erase_if(t.windows, [](const Window& w) { return w.id == 0 || w.id >= kLargestWindowId; });
        return t;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool SwayDesktop::run(const std::string& command) {
    // The changes the read-ahead collected travel in the same exchange, before this one.
    std::string all = takePending();
    if (!command.empty()) all += (all.empty() ? "" : "; ") + command;
    changed();
    ahead_ = Ahead{};
    if (all.empty()) return true;
    const std::string reply = request(static_cast<int>(Message::RunCommand), all);
    return !reply.empty() && sway::commandsSucceeded(reply);
}

std::string SwayDesktop::takePending() {
    if (ahead_.pending.empty()) return {};
    std::string all;
    for (const std::string& c : ahead_.pending) all += (all.empty() ? "" : "; ") + c;
    if (ahead_.focusMoves || ahead_.focusedWindowLeaves) {
        const std::string back = sway::focusBackCommand(ahead_.before, ahead_.focusedWindowLeaves);
        if (!back.empty()) all += back;
    }
    ahead_.pending.clear();
    ahead_.focusMoves = ahead_.focusedWindowLeaves = false;
    return all;
}

void SwayDesktop::ReadAhead(const std::vector<HWND>& windows) {
    ForgetReadAhead();
    sway::Tree t;
    // The walk that has just been made serves, while it is young; else one tree more.
    if (lastWalkTaken_ != std::chrono::steady_clock::time_point{} &&
        std::chrono::steady_clock::now() - lastWalkTaken_ <= kWalkLifetime) {
        t = lastWalk_;
    } else if (auto now = tree()) {
        t = std::move(*now);
    } else {
        return;
    }
    Ahead a;
    a.active = true;
    a.taken = std::chrono::steady_clock::now();
    for (const Window& w : t.windows) {
        const HWND h = static_cast<HWND>(w.id);
        if (isOwn(h) || h == kTaskbar) continue;
        if (std::find(windows.begin(), windows.end(), h) != windows.end()) a.windows.emplace(h, w);
    }
    a.before = std::move(t);
    ahead_ = std::move(a);
}

void SwayDesktop::ForgetReadAhead() {
    if (!ahead_.pending.empty()) run({});
    ahead_ = Ahead{};
}

void SwayDesktop::FinishChanges() { ForgetReadAhead(); }

const Window* SwayDesktop::aheadOf(HWND hwnd) {
    if (!ahead_.active) return nullptr;
    if (std::chrono::steady_clock::now() - ahead_.taken > kWalkLifetime) {
        ForgetReadAhead();
        return nullptr;
    }
    auto it = ahead_.windows.find(hwnd);
    return it == ahead_.windows.end() ? nullptr : &it->second;
}

void SwayDesktop::changed() {
    walk_.invalidate();
    firstTree_.reset();
    lastWalkTaken_ = {};
}

// The reads answer from our own forms' windows first, then from the walk while it is young
// (the shared WalkSnapshot), then from a fresh GET_TREE. They stay here rather than on
// ScriptedDesktop, which kwin and gnome share, because sway is not that kind of desktop: its
// con_id is the handle itself, so there is no table of handles for the desktop's ids; it
// lists our own process's views in the same tree (shadowsOwnWindow); and it carries out each
// command over its socket before it answers, with no script and no request hooks between.

const Window* SwayDesktop::cached(HWND hwnd) {
    const Listed* listed = walk_.find(hwnd);
    return listed ? &listed->window : nullptr;
}

std::optional<Window> SwayDesktop::fresh(HWND hwnd) {
    // Sway does not know these handles, so no round trip is spent on them.
    if (!hwnd || isOwn(hwnd) || hwnd == kTaskbar) return std::nullopt;
    auto t = tree();
    if (!t) return std::nullopt;
    for (Window& w : t->windows)
        if (w.id == hwnd) return std::move(w);
    return std::nullopt;
}

// An exact title match within our process wins; otherwise the first view of our process in tree
// order is taken. With a form captioned "Setup" and views "Main" and "Log", the answer is "Main".
std::optional<Window> SwayDesktop::viewOfOwn(HWND hwnd) {
    auto it = own_.find(hwnd);
    if (it == own_.end()) return std::nullopt;
    auto t = tree();
    if (!t) return std::nullopt;
    const auto me = static_cast<std::uint32_t>(getpid());
    std::optional<Window> any;
    for (Window& w : t->windows) {
        if (w.pid != me) continue;
        if (w.title == it->second.caption) return std::move(w);
        if (!any) any = w;
    }
    return any;
}

bool SwayDesktop::shadowsOwnWindow(const Window& w) const {
    // The process id is compared first, so another program's window with the same title stays
    // listed.
    if (own_.empty() || w.pid != static_cast<std::uint32_t>(getpid())) return false;
    for (const auto& [h, own] : own_)
        if (own.caption == w.title) return true;
    return false;
}

// --- the walk ------------------------------------------------------------------------------

HWND SwayDesktop::GetWindow(HWND hwnd, UINT cmd) {
    if (cmd == GW_HWNDFIRST || cmd == GW_HWNDLAST) {
        auto t = tree(TreeUse::WalkStart);
        if (!t) return 0;
        lastWalk_ = *t;  // what ReadAhead may take, after the walk has ended
        lastWalkTaken_ = std::chrono::steady_clock::now();
        // Our own forms' windows first (ours is the window in use), each under its own handle.
        std::vector<Listed> windows;
        for (const auto& [h, own] : own_) {
            Window w;
            w.id = h;
            w.title = own.caption;
            w.inScratchpad = !own.visible;
            w.pid = static_cast<std::uint32_t>(getpid());
            windows.push_back({h, std::move(w)});
        }
        for (Window& w : t->windows)
            if (!shadowsOwnWindow(w)) windows.push_back({static_cast<HWND>(w.id), std::move(w)});
        rootId_ = t->rootId;
        return walk_.start(std::move(windows), cmd);
    }
    if (cmd != GW_HWNDNEXT && cmd != GW_HWNDPREV) return 0;
    return walk_.step(hwnd, cmd);
}

int SwayDesktop::GetWindowTextLengthA(HWND hwnd) {
    if (auto it = own_.find(hwnd); it != own_.end()) return static_cast<int>(it->second.caption.size());
    if (const Window* w = aheadOf(hwnd)) return static_cast<int>(w->title.size());
    if (const Window* w = cached(hwnd)) return static_cast<int>(w->title.size());
    auto w = fresh(hwnd);
    return w ? static_cast<int>(w->title.size()) : 0;
}

int SwayDesktop::GetWindowTextA(HWND hwnd, char* buffer, int maxCount) {
    if (!buffer || maxCount <= 0) return 0;
    buffer[0] = '\0';
    std::string title;
    if (auto it = own_.find(hwnd); it != own_.end()) {
        title = it->second.caption;
    } else if (const Window* w = aheadOf(hwnd)) {
        title = w->title;
    } else if (const Window* w = cached(hwnd)) {
        title = w->title;
    } else if (auto now = fresh(hwnd)) {
        title = now->title;
    } else {
        return 0;
    }
    return copyWindowTitle(title, buffer, maxCount);
}

BOOL SwayDesktop::IsWindowVisible(HWND hwnd) {
    if (auto it = own_.find(hwnd); it != own_.end()) return it->second.visible ? 1 : 0;
    if (hwnd == kTaskbar) {
        const auto mode = barMode();
        return mode && *mode != "invisible" ? 1 : 0;
    }
    if (const Window* w = aheadOf(hwnd)) return w->inScratchpad ? 0 : 1;
    if (const Window* w = cached(hwnd)) return w->inScratchpad ? 0 : 1;
    auto w = fresh(hwnd);
    return w && !w->inScratchpad ? 1 : 0;
}

BOOL SwayDesktop::IsWindow(HWND hwnd) {
    if (own_.count(hwnd)) return 1;
    if (hwnd == kTaskbar) return hasBar() ? 1 : 0;
    // Bypasses the snapshot, so a window that closed during a walk is reported as gone.
    return fresh(hwnd) ? 1 : 0;
}

bool SwayDesktop::hasBar() { return barMode().has_value(); }

// Takes two exchanges: an empty payload asks for the list of bar ids, then the first id asks for
// that bar's configuration. Further bars are not looked at.
std::optional<std::string> SwayDesktop::barMode() {
    const auto bars = sway::parseBarIds(request(static_cast<int>(Message::GetBarConfig), {}));
    if (bars.empty()) return std::nullopt;
    // A bar's id only ever goes back as the payload of this query, never into a command.
    return sway::parseBarMode(request(static_cast<int>(Message::GetBarConfig), bars.front()));
}

HWND SwayDesktop::FindWindowA(const char* className, const char* windowName) {
    if (!ready()) return 0;
    if (className && text::equalsIgnoreCase(className, "Shell_Traywnd") && (!windowName || !*windowName)) {
        return hasBar() ? kTaskbar : 0;  // the bars stand for the taskbar
    }
    // Our own forms' windows, as the walk meets them first.
    if (!className || text::equalsIgnoreCase(className, "wendrix")) {
        for (const auto& [h, own] : own_)
            if (!windowName || text::equalsIgnoreCase(own.caption, windowName)) return h;
    }
    auto t = tree();
    if (!t) return 0;
    for (const Window& w : t->windows) {
        // Returning the con id of such a view would give one form two handles.
        if (shadowsOwnWindow(w)) continue;
        if (className && !text::equalsIgnoreCase(w.appId, className)) continue;
        if (windowName && !text::equalsIgnoreCase(w.title, windowName)) continue;
        return static_cast<HWND>(w.id);
    }
    return 0;
}

// --- changing windows ----------------------------------------------------------------------

BOOL SwayDesktop::ShowWindow(HWND hwnd, int cmdShow) {
    if (!hwnd) return 0;
    if (auto it = own_.find(hwnd); it != own_.end()) {
        const bool was = it->second.visible;
        it->second.visible = cmdShow != SW_HIDE;
        return was ? 1 : 0;
    }
    if (isOwn(hwnd) || hwnd == kTaskbar) return 0;
    if (const Window* ahead = aheadOf(hwnd); ahead && !ahead_.acted[hwnd]) {
        // Collected, sent later with the others; the read-ahead now shows the window changed.
        Window& w = ahead_.windows[hwnd];
        ahead_.acted[hwnd] = true;
        const bool wasVisible = !w.inScratchpad;
        if (cmdShow == SW_HIDE && wasVisible) {
            ahead_.pending.push_back(sway::hideCommand(w));
            if (w.focused) ahead_.focusedWindowLeaves = true;
            else ahead_.focusMoves = true;
            w.inScratchpad = true;
        } else if (cmdShow != SW_HIDE && !wasVisible) {
            ahead_.pending.push_back(sway::unhideCommand(w));
            w.inScratchpad = false;
        }
        return wasVisible ? 1 : 0;
    }
    const auto now = tree();
    if (!now) return 0;
    const auto found = std::find_if(now->windows.begin(), now->windows.end(),
                                    [hwnd](const Window& w) { return w.id == hwnd; });
    if (found == now->windows.end()) return 0;
    const Window* w = &*found;
    const bool wasVisible = !w->inScratchpad;
    if (cmdShow == SW_HIDE) {
        // sway moves the focus to a window of another workspace when that window goes to
        // the scratchpad: the user stays where they were.
        if (wasVisible) run(sway::hideCommand(*w) + sway::focusBackCommand(*now, w->focused));
    } else if (!wasVisible) {
        run(sway::unhideCommand(*w));
    }
    return wasVisible ? 1 : 0;
}

BOOL SwayDesktop::BringWindowToTop(HWND hwnd) {
    // Sway can focus only a real view, so a form's handle is swapped for the con id of its view.
    // Without a view the handle stays as it is and the lookup below finds nothing.
    if (auto own = viewOfOwn(hwnd)) hwnd = static_cast<HWND>(own->id);
    auto w = fresh(hwnd);
    if (!w) return 0;
    // Focusing a window in the scratchpad would show it: a hidden window stays hidden.
    if (w->inScratchpad) return 1;
    return run(sway::focusCommand(w->id)) ? 1 : 0;
}

BOOL SwayDesktop::SetWindowPos(HWND hwnd, HWND insertAfter, int, int, int, int, UINT flags) {
    if (!hwnd || !ready()) return 0;
    if (hwnd == kTaskbar) {
        // Every bar at once ("bar mode" without a bar's id): the bars stand for the taskbar.
        const auto mode = barMode();
        if (!mode) return 0;
        if (!(flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW))) return 1;
        if (flags & SWP_HIDEWINDOW) {
            if (*mode == "invisible") return 1;
            // The return just above keeps a second hide from overwriting the remembered mode with
            // "invisible".
            barModeBeforeHide_ = *mode;
            return run("bar mode invisible") ? 1 : 0;
        }
        if (*mode != "invisible") return 1;
        // A bar hidden while in mode "hide" goes back to "hide". With nothing remembered, as when
        // an earlier run hid it, the bar goes back to "dock".
        const std::string back = barModeBeforeHide_ == "hide" ? "hide" : "dock";
        return run("bar mode " + back) ? 1 : 0;
    }
    std::optional<Window> w = own_.count(hwnd) ? viewOfOwn(hwnd) : fresh(hwnd);
    // A form without a view has nothing on screen to change, which counts as success.
    if (!w) return own_.count(hwnd) ? 1 : 0;
    if (!(flags & SWP_NOZORDER) && !w->inScratchpad) {
        if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
            run(sway::topmostCommand(*w, insertAfter == HWND_TOPMOST));
        } else if (insertAfter == HWND_TOP && !(flags & SWP_NOACTIVATE)) {
            run(sway::focusCommand(w->id));
        }
    }
    // Position and size are the tiling layout's business; a floating window keeps its own.
    if (flags & SWP_HIDEWINDOW) ShowWindow(static_cast<HWND>(w->id), SW_HIDE);
    if (flags & SWP_SHOWWINDOW) ShowWindow(static_cast<HWND>(w->id), SW_SHOW);
    return 1;
}

BOOL SwayDesktop::MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
    if (auto it = own_.find(hwnd); it != own_.end()) {
        // Win32 rectangles hold edges, not sizes: x 10 with width 320 gives right 330.
        it->second.rect = RECT{x, y, x + width, y + height};
        return 1;
    }
    // Placing windows is the tiling layout's business.
    return fresh(hwnd) ? 1 : 0;
}

// --- reading windows -----------------------------------------------------------------------

LONG SwayDesktop::GetWindowLongA(HWND hwnd, int index) {
    if (index != GWL_HINSTANCE) return 0;
    if (own_.count(hwnd)) return static_cast<LONG>(getpid());
    auto w = fresh(hwnd);
    if (!w) return 0;
    // No module handles here: the process id stands in, or 1 when it is unknown.
    return w->pid ? static_cast<LONG>(w->pid) : 1;
}

DWORD SwayDesktop::GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
    if (processId) *processId = 0;
    DWORD pid = 0;
    if (own_.count(hwnd)) {
        pid = static_cast<DWORD>(getpid());
    } else if (auto w = fresh(hwnd)) {
        pid = w->pid;
    }
    if (processId) *processId = pid;
    // The process id also serves as the thread id that Win32 would return; 0 means the window was
    // not found or its process is unknown.
    return pid;
}

BOOL SwayDesktop::GetWindowRect(HWND hwnd, RECT* rect) {
    if (!rect) return 0;
    if (hwnd == kTaskbar) {
        if (!hasBar()) return 0;
        *rect = RECT{0, 0, 0, 0};  // sway does not tell where its bars are; an empty rectangle
        return 1;
    }
    if (auto it = own_.find(hwnd); it != own_.end()) {
        *rect = it->second.rect;
        return 1;
    }
    std::optional<Window> w = fresh(hwnd);
    if (!w) return 0;
    rect->left = w->rect.x;
    rect->top = w->rect.y;
    rect->right = w->rect.x + w->rect.width;
    rect->bottom = w->rect.y + w->rect.height;
    return 1;
}

// --- messages and system actions -----------------------------------------------------------

LRESULT SwayDesktop::SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
    // HWND_BROADCAST is the plain number 0xFFFF in Win32, which a con id could equal, so it is
    // stopped before the lookup.
    if (!hwnd || hwnd == HWND_BROADCAST || isOwn(hwnd) || hwnd == kTaskbar) return 0;
    // Windows uses the low four bits of this parameter itself, so 0xF063 has to be masked to
    // 0xF060 to equal SC_CLOSE.
    const bool close = msg == WM_CLOSE || (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE);
    if (!close) return 0;
    if (auto w = fresh(hwnd)) run(sway::closeCommand(w->id));  // as the window's close button would
    return 0;
}

HWND SwayDesktop::GetDesktopWindow() {
    if (rootId_) return static_cast<HWND>(rootId_);
    return 1;  // sway's root node
}

// The focused view; none when the focus is on a workspace (its background) or a bar.
HWND SwayDesktop::GetForegroundWindow() {
    auto t = tree();
    if (!t) return 0;
    for (const Window& w : t->windows)
        if (w.focused && !w.inScratchpad) return static_cast<HWND>(w.id);
    return 0;
}

// --- the program's own windows -------------------------------------------------------------

HWND SwayDesktop::CreateOwnWindow(const std::string& caption) {
    const HWND h = nextOwn_++;
    // After 0xFFFFFFFF the counter wraps to 0, which means no window and lies outside isOwn, so it
    // starts over at kOwnFirst.
    if (nextOwn_ == 0) nextOwn_ = kOwnFirst;
    own_[h] = OwnWindow{caption, false};
    return h;
}

// A walk in progress keeps the form in its list, so stepping on from this handle still works.
void SwayDesktop::DestroyOwnWindow(HWND hwnd) { own_.erase(hwnd); }

void SwayDesktop::SetOwnWindowCaption(HWND hwnd, const std::string& caption) {
    // The caption is also what ties the form to its view, so viewOfOwn finds an exact match only
    // while it equals the title on screen.
    if (auto it = own_.find(hwnd); it != own_.end()) it->second.caption = caption;
}

void SwayDesktop::SetOwnWindowVisible(HWND hwnd, bool visible) {
    if (auto it = own_.find(hwnd); it != own_.end()) it->second.visible = visible;
}

}  // namespace wendrix
