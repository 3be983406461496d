// The window-system services of a desktop served by a script inside its compositor, over
// D-Bus: GNOME Shell through our extension, KWin through its scripting interface. Such a
// desktop lists its windows whole (one request for the list), names each window by an id of
// its own, and changes only one window with each request. The Win32 side of that is the same
// for every such desktop and lives here once: the handles that stand for the desktop's ids,
// the walk (which asks for the list once, walk_snapshot.h), the reads, what ShowWindow's and
// SetWindowPos's arguments ask for, and the forms of ours that no renderer shows as real
// windows. A backend lists the windows and makes the requests (the hooks below), and keeps
// what only it has (FindWindowA's window classes and taskbar).
//
// Window: the backend's record of one window, with at least `HWND handle`, `Id id`,
// `std::string title`, a process id `pid` (0: unknown) and `int x, y, width, height` (the
// rectangle on the screen).
#pragma once

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/posix/posix_desktop.h"
#include "platform/winsys/walk_snapshot.h"
#include "platform/winsys/win_constants.h"

namespace wendrix {

template <class Window, class Id>
class ScriptedDesktop : public PosixDesktop {
public:
    // The desktop's windows now, topmost first, each under the handle handleOf gives its id.
    virtual std::vector<Window> windows() = 0;

    // --- the walk and the reads: our own forms first, then the walk's record, then the desktop
    HWND GetWindow(HWND hwnd, UINT cmd) override {
        // The desktop window's first child is the topmost top-level window.
        if (cmd == GW_CHILD && hwnd == kDesktopHandle) cmd = GW_HWNDFIRST;
        if (cmd == GW_HWNDFIRST || cmd == GW_HWNDLAST) return walk_.start(entries(), cmd);
        if (cmd != GW_HWNDNEXT && cmd != GW_HWNDPREV) return 0;
        return walk_.step(hwnd, cmd);
    }

    int GetWindowTextLengthA(HWND hwnd) override {
        if (auto own = own_.find(hwnd); own != own_.end()) return static_cast<int>(own->second.caption.size());
        if (const auto* a = aheadOf(hwnd)) return static_cast<int>(a->window.title.size());
        if (const Window* w = cached(hwnd)) return static_cast<int>(w->title.size());
        const auto w = fresh(hwnd);
        return w ? static_cast<int>(w->title.size()) : 0;
    }

    int GetWindowTextA(HWND hwnd, char* buffer, int maxCount) override {
        if (!buffer || maxCount <= 0) return 0;
        buffer[0] = '\0';
        std::string title;
        if (auto own = own_.find(hwnd); own != own_.end()) {
            title = own->second.caption;
        } else if (const auto* a = aheadOf(hwnd)) {
            title = a->window.title;
        } else if (const Window* w = cached(hwnd)) {
            title = w->title;
        } else if (const auto f = fresh(hwnd)) {
            title = f->title;
        }
        return copyWindowTitle(title, buffer, maxCount);
    }

    BOOL IsWindowVisible(HWND hwnd) override {
        if (auto own = own_.find(hwnd); own != own_.end()) return own->second.visible ? 1 : 0;
        if (const auto* a = aheadOf(hwnd)) return a->visible ? 1 : 0;
        if (const Window* w = cached(hwnd)) return isHidden(*w) ? 0 : 1;
        const auto w = fresh(hwnd);
        return w && !isHidden(*w) ? 1 : 0;
    }

    BOOL IsWindow(HWND hwnd) override {
        if (own_.count(hwnd)) return 1;
        return fresh(hwnd) ? 1 : 0;
    }

    LONG GetWindowLongA(HWND hwnd, int index) override {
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

    DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) override {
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
        if (pid > static_cast<DWORD>(INT32_MAX)) pid = 0;  // no process has such an id
        if (processId) *processId = pid;
        return pid;
    }

    // What a script is told: the desktop's own id (KWin's internalId, GNOME's window id) and
    // the class the backend reads from its record.
    std::string WindowId(HWND hwnd) override {
        const std::optional<Id> id = idOf(hwnd);
        if (!id) return std::to_string(hwnd);  // one of our own forms
        if constexpr (std::is_arithmetic_v<Id>) return std::to_string(*id);
        else return *id;
    }
    std::vector<std::string> WindowClass(HWND hwnd) override {
        if (!hwnd || own_.count(hwnd)) return {};
        if (const Window* w = cached(hwnd)) return classesOf(*w);
        if (const auto f = fresh(hwnd)) return classesOf(*f);
        return {};
    }

    BOOL GetWindowRect(HWND hwnd, RECT* rect) override {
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

    HWND GetDesktopWindow() override { return kDesktopHandle; }

    HWND GetForegroundWindow() override {
        for (const Window& w : windows())
            if (isActive(w) && !isHidden(w)) return w.handle;
        return 0;
    }

    // --- changing windows: what the arguments ask for, as requests to the desktop -----------
    BOOL ShowWindow(HWND hwnd, int cmdShow) override {
        if (!hwnd) return 0;
        if (auto own = own_.find(hwnd); own != own_.end()) {
            const bool was = own->second.visible;
            own->second.visible = cmdShow != SW_HIDE;
            return was ? 1 : 0;
        }
        const std::optional<Id> id = idOf(hwnd);
        if (!id) return 0;
        if (auto* a = aheadOf(hwnd); a && !a->acted && cmdShow == SW_HIDE) {
            // A hide: collected, and sent with the others (requestBatch); the read-ahead shows
            // it done.
            const bool wasVisible = a->visible;
            const bool hide = cmdShow == SW_HIDE;
            if (hide == wasVisible) {
                ahead_.pending.push_back({*id, hide, cmdShow == SW_SHOWMINIMIZED,
                                          cmdShow == SW_SHOW || cmdShow == SW_SHOWNORMAL});
            }
            a->acted = true;
            a->visible = !hide;
            return wasVisible ? 1 : 0;
        }
        changing();
        if (cmdShow == SW_HIDE) return requestHide(*id);
        const bool minimize = cmdShow == SW_SHOWMINIMIZED;
        const bool activate = cmdShow == SW_SHOW || cmdShow == SW_SHOWNORMAL;
        return requestShow(*id, minimize, activate);
    }

    BOOL BringWindowToTop(HWND hwnd) override {
        if (!hwnd) return 0;
        std::optional<Id> id;
        if (own_.count(hwnd)) {
            if (const auto w = resolve(hwnd)) id = w->id;
        } else {
            id = idOf(hwnd);
        }
        if (!id) return 0;
        changing();
        return requestRaise(*id) ? 1 : 0;
    }

    BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) override {
        if (!hwnd) return 0;
        const bool showOrHide = (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) != 0;
        const bool ownWindow = own_.count(hwnd) != 0;
        std::optional<Window> target = resolve(hwnd);
        if (!target && !ownWindow) return 0;
        if (showOrHide && target) {
            if (const std::optional<BOOL> kept = showOrHideKeptByShell(*target, flags)) return *kept;
        }
        changing();
        if (!(flags & SWP_NOZORDER)) {
            if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
                const bool above = insertAfter == HWND_TOPMOST;
                if (ownWindow) own_[hwnd].topmost = above;
                requestAbove(hwnd, target, above);
            } else if (insertAfter == HWND_TOP && !(flags & SWP_NOACTIVATE) && target) {
                requestRaise(target->id);
            }
        }
        const bool placing = (flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE);
        if (!showOrHide && placing) {
            if (target) {
                requestMove(*target, x, y, cx, cy, flags);
            } else {  // a form of ours not on the screen: its own rectangle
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
        }
        if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
        if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, SW_SHOW);
        return 1;
    }

    BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) override {
        if (!hwnd) return 0;
        return SetWindowPos(hwnd, HWND_TOP, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }

    LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) override {
        if (!hwnd || hwnd == HWND_BROADCAST || own_.count(hwnd)) return 0;
        const bool close = msg == WM_CLOSE || (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE);
        if (close) {
            if (const std::optional<Id> id = idOf(hwnd)) {
                changing();
                requestClose(*id);
            }
        }
        return 0;
    }

    // --- the program's own windows ------------------------------------------------------------
    HWND CreateOwnWindow(const std::string& caption) override {
        const HWND h = nextOwn_++;
        own_[h] = OwnWindow{caption, false};
        return h;
    }

    void DestroyOwnWindow(HWND hwnd) override { own_.erase(hwnd); }

    void SetOwnWindowCaption(HWND hwnd, const std::string& caption) override {
        if (auto it = own_.find(hwnd); it != own_.end()) it->second.caption = caption;
    }

    void SetOwnWindowVisible(HWND hwnd, bool visible) override {
        if (auto it = own_.find(hwnd); it != own_.end()) it->second.visible = visible;
    }

    // --- a run of lookups and hides (the AutoHide pass) --------------------------------------
    // The windows are read from the walk just made (or one list more), and their hides go to
    // the desktop together, in one requestBatch, before any other request, a message box, or
    // the program's end. Shows stay one request each: KWin, given fifty windows to show and
    // activate in one run of its script, took three times as long as fifty runs.
    void ReadAhead(const std::vector<HWND>& windows) override {
        ForgetReadAhead();
        std::vector<Window> list;
        if (const std::vector<Window>* recent = walk_.recent()) list = *recent;
        else list = entries();
        ahead_.taken = std::chrono::steady_clock::now();
        ahead_.active = true;
        for (Window& w : list) {
            if (!ids_.count(w.handle) || std::find(windows.begin(), windows.end(), w.handle) == windows.end()) continue;
            const bool visible = !isHidden(w);
            ahead_.windows.emplace(w.handle, typename Ahead::Entry{std::move(w), visible, false});
        }
    }
    void ForgetReadAhead() override {
        sendPending();
        ahead_ = Ahead{};
    }
    void FinishChanges() override { ForgetReadAhead(); }

protected:
    // A hide or show collected during a read-ahead.
    struct Change {
        Id id;
        bool hide = true;
        bool minimize = false;  // shows only: SW_SHOWMINIMIZED
        bool activate = false;  // shows only: SW_SHOW, SW_SHOWNORMAL
    };
    // A form of ours that no renderer shows as a real window (tests, or before it is shown);
    // once our toolkit shows it, the desktop's window of our process with its caption stands
    // for it.
    struct OwnWindow {
        std::string caption;
        bool visible = false;
        bool topmost = false;
        RECT rect{0, 0, 320, 240};
    };

    // --- what the backend writes ---------------------------------------------------------------
    // The window's class names as a script is told them, the first the one shown.
    virtual std::vector<std::string> classesOf(const Window&) const { return {}; }
    // Whether the desktop's record says hidden (by us, not merely minimized by the user).
    virtual bool isHidden(const Window& w) const = 0;
    // The window with the keyboard focus, as the desktop reports it (none: false for all).
    virtual bool isActive(const Window& w) const { (void)w; return false; }
    // The record standing in for a form of ours that is not on the screen: the backend writes
    // its own fields for hidden and always on top.
    virtual void markStandIn(Window& w, bool hidden, bool above) const = 0;
    // The requests, each made after the walk's record was dropped. Hide and show answer as
    // ShowWindow does (nonzero: the window was visible before); 0 when the desktop did not
    // find the window.
    virtual BOOL requestHide(const Id& id) = 0;
    virtual BOOL requestShow(const Id& id, bool minimize, bool activate) = 0;
    virtual bool requestRaise(const Id& id) = 0;
    // hwnd: the handle SetWindowPos was given (a form of ours, or target's); target: the window
    // on the screen, none for a form of ours not shown yet.
    virtual void requestAbove(HWND hwnd, const std::optional<Window>& target, bool above) = 0;
    // SWP_NOMOVE / SWP_NOSIZE in flags say which of x, y and cx, cy to leave as they are.
    virtual void requestMove(const Window& target, int x, int y, int cx, int cy, UINT flags) = 0;
    virtual void requestClose(const Id& id) = 0;
    // The hides and shows of a read-ahead, in order. A desktop that can take them in one
    // request overrides this; each is otherwise a request of its own.
    virtual void requestBatch(const std::vector<Change>& changes) {
        for (const Change& c : changes) {
            if (c.hide) requestHide(c.id);
            else requestShow(c.id, c.minimize, c.activate);
        }
    }
    // A window that the desktop's shell keeps to itself (such as a panel): SetWindowPos's answer
    // for showing or hiding it, or nullopt for an ordinary window.
    virtual std::optional<BOOL> showOrHideKeptByShell(const Window&, UINT) { return std::nullopt; }

    // --- for the backend -------------------------------------------------------------------------
    // The handle that stands for a desktop id, the same for the life of this object.
    HWND handleOf(const Id& id) {
        auto it = handles_.find(id);
        if (it != handles_.end()) return it->second;
        const HWND h = nextHandle_++;
        handles_.emplace(id, h);
        ids_.emplace(h, id);
        return h;
    }
    // The desktop id behind a handle we gave out; nullopt for any other handle (our own forms').
    std::optional<Id> idOf(HWND hwnd) const {
        auto it = ids_.find(hwnd);
        if (it == ids_.end()) return std::nullopt;
        return it->second;
    }
    // Every desktop id this object has met.
    std::set<Id> knownIds() const {
        std::set<Id> out;
        for (const auto& [id, handle] : handles_) out.insert(id);
        return out;
    }
    bool isOwn(HWND hwnd) const { return own_.count(hwnd) != 0; }
    const OwnWindow& ownWindow(HWND hwnd) const { return own_.at(hwnd); }

    // The desktop's windows with our own forms among them, topmost first: a form on the screen
    // is listed once, under the handle the program knows; one that is not stands in above the
    // others when it is always on top, else below them.
    std::vector<Window> entries() {
        sendPending();  // the list then shows them
        std::vector<Window> all = windows();
        if (own_.empty()) return all;
        const auto self = static_cast<DWORD>(getpid());
        std::vector<Window> above, below;
        for (auto& [handle, own] : own_) {
            const std::string& caption = own.caption;
            auto real = std::find_if(all.begin(), all.end(), [&](const Window& w) {
                return w.pid == self && w.title == caption && ids_.count(w.handle);
            });
            if (real != all.end()) {
                real->handle = handle;  // listed once, under the handle the program knows
                continue;
            }
            Window w;
            w.handle = handle;
            w.title = own.caption;
            w.pid = self;
            markStandIn(w, !own.visible, own.topmost);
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

private:
    // GetDesktopWindow's handle: below every window handle we give out.
    static constexpr HWND kDesktopHandle = 0x00000100;

    // The walk's record of a window while the walk is young; else null.
    const Window* cached(HWND hwnd) { return walk_.find(hwnd); }

    // A window of the desktop as it is now (none for our own forms' handles).
    std::optional<Window> fresh(HWND hwnd) {
        if (!hwnd || !ids_.count(hwnd)) return std::nullopt;
        sendPending();
        for (Window& w : windows()) {
            if (w.handle == hwnd) return std::move(w);
        }
        return std::nullopt;
    }

    // As fresh, but our own forms' handles stand for the real windows our toolkit shows: ours
    // by process and caption.
    std::optional<Window> resolve(HWND hwnd) {
        auto own = own_.find(hwnd);
        if (own == own_.end()) return fresh(hwnd);
        sendPending();
        const auto self = static_cast<DWORD>(getpid());
        for (Window& w : windows()) {
            if (w.pid == self && w.title == own->second.caption) return std::move(w);
        }
        return std::nullopt;
    }

    std::map<Id, HWND> handles_;
    std::map<HWND, Id> ids_;
    HWND nextHandle_ = 0x00100001;
    std::map<HWND, OwnWindow> own_;
    HWND nextOwn_ = 0x20000001;

    WalkSnapshot<Window> walk_{std::chrono::seconds(1)};  // a walk older than this asks afresh

    // What ReadAhead read, and the changes collected since.
    struct Ahead {
        struct Entry {
            Window window;
            bool visible = true;  // as the program's changes left it
            bool acted = false;   // a window's part answers one ShowWindow
        };
        bool active = false;
        std::chrono::steady_clock::time_point taken;
        std::map<HWND, Entry> windows;
        std::vector<Change> pending;
    } ahead_;

    typename Ahead::Entry* aheadOf(HWND hwnd) {
        if (!ahead_.active) return nullptr;
        if (std::chrono::steady_clock::now() - ahead_.taken > std::chrono::seconds(1)) {
            ForgetReadAhead();
            return nullptr;
        }
        auto it = ahead_.windows.find(hwnd);
        return it == ahead_.windows.end() ? nullptr : &it->second;
    }
    void sendPending() {
        if (ahead_.pending.empty()) return;
        std::vector<Change> changes = std::move(ahead_.pending);
        ahead_.pending.clear();
        walk_.invalidate();
        requestBatch(changes);
    }
    // Before any other request: what was collected goes first, and the read-ahead ends.
    void changing() {
        sendPending();
        ahead_ = Ahead{};
        walk_.invalidate();
    }
};

}  // namespace wendrix
