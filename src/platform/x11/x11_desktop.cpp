#include "platform/x11/x11_desktop.h"

#include <unistd.h>

#include <cctype>

#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unordered_map>
#include <utility>

#include "platform/os/text.h"
#include "platform/winsys/walk_snapshot.h"
#include "platform/winsys/win_constants.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_pager.h"
#include "platform/x11/x11_placement.h"
#include "platform/x11/x11_scan.h"
#include "platform/x11/x11_taskbar.h"
#include "platform/x11/x11_text.h"

namespace wendrix {

using x11::TopLevel;
using x11::Wanted;

namespace {

// A walk that has not reached its end within this time answers from the server again.
constexpr auto kWalkLifetime = std::chrono::seconds(1);
// What ReadAhead read answers for this long at most.
constexpr auto kAheadLifetime = std::chrono::seconds(1);
// How long a window manager may take to put a window's state change into _NET_WM_STATE.
constexpr auto kStateWait = std::chrono::milliseconds(1000);

bool managed(int wmState) { return wmState == x11::kNormalState || wmState == x11::kIconicState; }

void setTitle(x11::Connection& x, xcb_window_t w, const std::string& utf8) {
    xcb_connection_t* c = x.xcb();
    const auto length = static_cast<uint32_t>(utf8.size());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, x.ewmh()->_NET_WM_NAME, x.ewmh()->UTF8_STRING, 8,
                        length, utf8.data());
    // WM_NAME for older readers: Latin-1 where it fits, else UTF-8 with its own type.
    if (auto latin1 = x11::utf8ToLatin1(utf8)) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            static_cast<uint32_t>(latin1->size()), latin1->data());
    } else {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, x.ewmh()->UTF8_STRING, 8,
                            length, utf8.data());
    }
}

}  // namespace

struct X11Desktop::Walk {
    std::vector<TopLevel> order;  // topmost first
    std::unordered_map<HWND, size_t> index;
    bool live = false;  // from GW_HWNDFIRST until the walk's end or our next change
    std::chrono::steady_clock::time_point taken;

    void reset(std::vector<TopLevel> windows) {
        order = std::move(windows);
        index.clear();
        index.reserve(order.size());
        for (size_t i = 0; i < order.size(); ++i) index.emplace(order[i].id, i);
        live = true;
        taken = std::chrono::steady_clock::now();
    }
};

struct X11Desktop::Ahead {
    x11::WindowFacts facts;      // the title among them
    x11::KeptStateRequest kept;  // replies still to read, for hiding the window
};

X11Desktop::X11Desktop(const char* display)
    : x_(std::make_unique<x11::Connection>(display)),
      tracker_(std::make_unique<x11::Tracker>()),
      walk_(std::make_unique<Walk>()),
      pager_(std::make_unique<x11::Pager>()) {}

X11Desktop::~X11Desktop() {
    const x11::Waiting waiting;
    ForgetReadAhead();
    if (x_->usable()) {
        for (HWND w : ownWindows_) xcb_destroy_window(x_->xcb(), w);
        x_->flush();
    }
}

std::shared_ptr<WindowSystem> makeX11Desktop(const char* display) {
    return std::make_shared<X11Desktop>(display);
}

bool X11Desktop::ready() {
    if (!x_->usable()) return false;
    x_->discardEvents();
    return true;
}

void X11Desktop::changed() {
    walk_->live = false;
    ForgetReadAhead();
}

// --- reading ahead -------------------------------------------------------------------------

void X11Desktop::ReadAhead(const std::vector<HWND>& windows) {
    const x11::Waiting waiting;
    ForgetReadAhead();
    if (windows.empty() || !ready()) return;
    // Every request before the first reply is read: one round trip. The facts' requests go
    // first and are read at once, in the order sent; what hiding keeps waits for its
    // ShowWindow, or is dropped.
    struct Read {
        HWND hwnd;
        x11::Probe probe;
        std::unique_ptr<Ahead> ahead;
    };
    std::vector<Read> reads;
    reads.reserve(windows.size());
    std::unordered_set<HWND> asked;
    for (HWND w : windows) {
        if (!w || !asked.insert(w).second) continue;
        reads.push_back({w, x11::Probe{}, std::make_unique<Ahead>()});
        reads.back().probe.send(*x_, w, Wanted{.traces = true});
    }
    for (Read& r : reads) r.ahead->kept.send(*x_, r.hwnd);
    for (Read& r : reads) r.ahead->facts = r.probe.read(*x_);
    // Kept aside until every reply is in: a lost connection's handler may end the read-ahead.
    for (Read& r : reads) ahead_.emplace(r.hwnd, std::move(r.ahead));
    aheadTaken_ = std::chrono::steady_clock::now();
    aheadHeld_ = true;
}

void X11Desktop::ForgetReadAhead() {
    const x11::Waiting waiting;
    for (auto& [w, a] : ahead_) a->kept.discard(*x_);
    ahead_.clear();
    if (!aheadHeld_) return;
    aheadHeld_ = false;
    if (x_->usable()) x_->flush();  // the changes made meanwhile (see ShowWindow)
}

X11Desktop::Ahead* X11Desktop::ahead(HWND hwnd) {
    if (ahead_.empty() || !x_->usable()) return nullptr;
    if (std::chrono::steady_clock::now() - aheadTaken_ > kAheadLifetime) {
        ForgetReadAhead();
        return nullptr;
    }
    auto it = ahead_.find(hwnd);
    return it == ahead_.end() ? nullptr : it->second.get();
}

void X11Desktop::FinishChanges() {
    const x11::Waiting waiting;
    ForgetReadAhead();
    if (x_->usable()) x_->sync();
}


const TopLevel* X11Desktop::cached(HWND hwnd) {
    if (!walk_->live || !x_->usable()) return nullptr;
    if (std::chrono::steady_clock::now() - walk_->taken > kWalkLifetime) {
        walk_->live = false;
        return nullptr;
    }
    auto it = walk_->index.find(hwnd);
    return it == walk_->index.end() ? nullptr : &walk_->order[it->second];
}

std::vector<TopLevel> X11Desktop::scan(bool withClass) {
    Wanted wanted;
    wanted.wmClass = withClass;  // the walk reads it for unlisted windows anyway (helpers have none)
    wanted.windowType = withClass;
    std::vector<TopLevel> windows = x11::scanTopLevels(*x_, *tracker_, wanted, ownWindows_);
    // A window the window manager lists is managed even without WM_STATE: kwin_x11 gives a
    // window it maps onto another desktop none until that desktop is shown. (A listed window
    // whose WM_STATE says withdrawn is not: i3 lists a window it has let go until it next
    // redraws.)
    if (std::any_of(windows.begin(), windows.end(), [](const TopLevel& t) { return !t.visible; })) {
        const auto listed = clientList();
        for (TopLevel& t : windows)
            if (!t.visible && managedWithoutState(t.id, t.facts, listed)) t.visible = true;
    }
    return windows;
}

std::unordered_set<HWND> X11Desktop::clientList() {
    std::unordered_set<HWND> listed;
    xcb_ewmh_get_windows_reply_t reply{};
    if (xcb_ewmh_get_client_list_reply(x_->ewmh(), xcb_ewmh_get_client_list(x_->ewmh(), x_->screenNumber()), &reply,
                                       nullptr)) {
        listed.insert(reply.windows, reply.windows + reply.windows_len);
        xcb_ewmh_get_windows_reply_wipe(&reply);
    }
    return listed;
}

bool X11Desktop::managedWithoutState(HWND hwnd, const x11::WindowFacts& facts,
                                     const std::unordered_set<HWND>& listed) {
    return facts.exists && facts.wmState == x11::kNoWmState && !tracker_->withdrawn().count(hwnd) &&
           listed.count(hwnd);
}

bool X11Desktop::visible(HWND hwnd, const x11::WindowFacts& facts) {
    if (tracker_->visible(hwnd, facts)) return true;
    return facts.exists && facts.wmState == x11::kNoWmState && managedWithoutState(hwnd, facts, clientList());
}

x11::WindowFacts X11Desktop::traced(HWND hwnd, bool& isVisible) {
    if (const TopLevel* t = cached(hwnd); t && (t->visible || t->facts.tracesRead)) {
        isVisible = t->visible;
        return t->facts;
    }
    isVisible = false;
    if (!hwnd || !ready()) return {};
    x11::WindowFacts facts = x11::probeWindow(*x_, hwnd, Wanted{.title = false, .traces = true});
    isVisible = visible(hwnd, facts);
    return facts;
}

bool X11Desktop::canBeTask(HWND hwnd, const x11::WindowFacts& facts, bool isVisible) const {
    if (!facts.exists) return false;
    return isVisible || ownWindows_.count(hwnd) || tracker_->withdrawn().count(hwnd) || !facts.neverTask();
}

std::uint64_t X11Desktop::HiddenMark(HWND hwnd) {
    const x11::Waiting waiting;
    bool isVisible = false;
    const x11::WindowFacts facts = traced(hwnd, isVisible);
    return facts.exists && !isVisible ? facts.hiddenMark : 0;
}

bool X11Desktop::CanBeTask(HWND hwnd) {
    const x11::Waiting waiting;
    bool isVisible = false;
    const x11::WindowFacts facts = traced(hwnd, isVisible);
    return canBeTask(hwnd, facts, isVisible);
}

// --- the walk ------------------------------------------------------------------------------

HWND X11Desktop::GetWindow(HWND hwnd, UINT cmd) {
    const x11::Waiting waiting;
    if (cmd == GW_HWNDFIRST || cmd == GW_HWNDLAST) {
        if (!ready()) return 0;
        walk_->reset(scan(false));
        if (walk_->order.empty()) return 0;
        return cmd == GW_HWNDFIRST ? walk_->order.front().id : walk_->order.back().id;
    }
    if (cmd != GW_HWNDNEXT && cmd != GW_HWNDPREV) return 0;
    if (!x_->usable()) return 0;
    auto it = walk_->index.find(hwnd);
    if (it == walk_->index.end()) return 0;
    const size_t i = it->second;
    if (cmd == GW_HWNDPREV) return i > 0 ? walk_->order[i - 1].id : 0;
    if (i + 1 < walk_->order.size()) return walk_->order[i + 1].id;
    walk_->live = false;  // the walk is over: later calls see the desktop as it is then
    return 0;
}

int X11Desktop::GetWindowTextLengthA(HWND hwnd) {
    const x11::Waiting waiting;
    if (const TopLevel* t = cached(hwnd)) return static_cast<int>(t->facts.title.size());
    if (const Ahead* a = ahead(hwnd)) return static_cast<int>(a->facts.title.size());
    if (!hwnd || !ready()) return 0;
    return static_cast<int>(x11::probeWindow(*x_, hwnd, Wanted{}).title.size());
}

int X11Desktop::GetWindowTextA(HWND hwnd, char* buffer, int maxCount) {
    const x11::Waiting waiting;
    if (!buffer || maxCount <= 0) return 0;
    buffer[0] = '\0';
    if (const TopLevel* t = cached(hwnd)) return copyWindowTitle(t->facts.title, buffer, maxCount);
    if (const Ahead* a = ahead(hwnd)) return copyWindowTitle(a->facts.title, buffer, maxCount);
    if (!hwnd || !ready()) return 0;
    return copyWindowTitle(x11::probeWindow(*x_, hwnd, Wanted{}).title, buffer, maxCount);
}

BOOL X11Desktop::IsWindowVisible(HWND hwnd) {
    const x11::Waiting waiting;
    if (const TopLevel* t = cached(hwnd)) return t->visible ? 1 : 0;
    if (Ahead* a = ahead(hwnd)) return visible(hwnd, a->facts) ? 1 : 0;
    if (!hwnd || !ready()) return 0;
    const auto facts = x11::probeWindow(*x_, hwnd, Wanted{.title = false});
    return visible(hwnd, facts) ? 1 : 0;
}

BOOL X11Desktop::IsWindow(HWND hwnd) {
    const x11::Waiting waiting;
    if (!hwnd || !ready()) return 0;
    return x11::probeWindow(*x_, hwnd, Wanted{.title = false}).exists ? 1 : 0;
}

HWND X11Desktop::FindWindowA(const char* className, const char* windowName) {
    const x11::Waiting waiting;
    if (!ready()) return 0;
    if (className && text::equalsIgnoreCase(className, "Shell_Traywnd") && (!windowName || !*windowName)) {
        // One of the desktop's panels and bars stands for all of them.
        const auto bars = x11::findTaskbar(*x_);
        if (!bars.empty()) return bars.front().id;
        return hiddenTaskbar_.empty() ? 0 : hiddenTaskbar_.front().id;
    }
    for (const TopLevel& t : scan(className != nullptr)) {
        if (className && !text::equalsIgnoreCase(t.facts.instanceName, className) &&
            !text::equalsIgnoreCase(t.facts.className, className)) {
            continue;
        }
        if (windowName && !text::equalsIgnoreCase(t.facts.title, windowName)) continue;
        return t.id;
    }
    return 0;
}

// --- changing windows ----------------------------------------------------------------------

BOOL X11Desktop::ShowWindow(HWND hwnd, int cmdShow) {
    const x11::Waiting waiting;
    // The window's state as read ahead (its part of the read-ahead is used up then), else
    // read now; for hiding, with what the window keeps, in one round trip.
    x11::WindowFacts facts;
    x11::KeptStateRequest kept;
    bool readAhead = false;
    if (Ahead* a = ahead(hwnd)) {
        facts = std::move(a->facts);
        kept = std::exchange(a->kept, x11::KeptStateRequest{});
        ahead_.erase(hwnd);
        readAhead = true;
    }
    if (!hwnd || !ready()) {
        kept.discard(*x_);
        return 0;
    }
    if (!readAhead) {
        x11::Probe probe;
        probe.send(*x_, hwnd, Wanted{.title = false, .traces = true});
        if (cmdShow == SW_HIDE) kept.send(*x_, hwnd);
        facts = probe.read(*x_);
    }
    if (!facts.exists || cmdShow != SW_HIDE) kept.discard(*x_);
    if (!facts.exists) return 0;
    const bool wasVisible = visible(hwnd, facts);
    walk_->live = false;  // the other windows' read-ahead stays true
    if (cmdShow == SW_HIDE) {
        if (wasVisible) {
            if (kept.withdraw(*x_) && !x11::withdrawFromElsewhere(*x_, hwnd)) {
                flushUnlessReadingAhead();
                return 0;  // the window manager keeps it: left as it was
            }
        } else {
            kept.discard(*x_);
            // It may have asked to be mapped a moment ago, and the window manager has yet to
            // take it: it is to stay hidden then, as one the program hid. Its saved place and
            // mark, if any, stay as they are.
            if (!tracker_->withdrawn().count(hwnd)) x11::withdraw(*x_, hwnd);
            if (!facts.hiddenMark) x11::markHidden(*x_, hwnd);
        }
        tracker_->withdrew(hwnd);
        flushUnlessReadingAhead();
        return wasVisible ? 1 : 0;
    }
    if (!wasVisible) {
        // A window that was never a task (a client leader, a window manager's own window)
        // would become one: a stray managed window the user never had.
        if (!canBeTask(hwnd, facts, false)) return 0;
        x11::mapRestoringState(*x_, hwnd);
        tracker_->mapped(hwnd);
    }
    if (cmdShow == SW_SHOWMINIMIZED) {
        const uint32_t data[] = {x11::kIconicState};
        xcb_ewmh_send_client_message(x_->xcb(), hwnd, x_->root(), x_->atoms().WM_CHANGE_STATE,
                                     sizeof data, data);
    } else if (cmdShow == SW_SHOWNORMAL && facts.wmState == x11::kIconicState) {
        xcb_ewmh_request_change_active_window(x_->ewmh(), x_->screenNumber(), hwnd,
                                              XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME,
                                              XCB_NONE);
    }
    flushUnlessReadingAhead();
    return wasVisible ? 1 : 0;
}

// Sent, not waited for: the program waits for the server before it ends (FinishChanges).
// During a run of lookups that reads ahead, the changes go out together when it ends
// (ForgetReadAhead), or with the next request that waits for a reply: the server carries them
// out in one go then, before the window manager's work on the first of them comes between.
void X11Desktop::flushUnlessReadingAhead() {
    if (!aheadHeld_) x_->flush();
}

BOOL X11Desktop::BringWindowToTop(HWND hwnd) {
    const x11::Waiting waiting;
    if (!hwnd || !ready()) return 0;
    if (!x11::probeWindow(*x_, hwnd, Wanted{.title = false}).exists) return 0;
    changed();
    // Window managers that ignore a bare raise from another program follow the pager's
    // activation request (source indication 2, with the server's time), on the window's own
    // desktop: a window elsewhere is only flagged as wanting attention otherwise.
    const uint32_t above[] = {XCB_STACK_MODE_ABOVE};
    xcb_configure_window(x_->xcb(), hwnd, XCB_CONFIG_WINDOW_STACK_MODE, above);
    // Failure when the window did not become active: a window manager that ignores both
    // (xmonad without its EWMH hooks) has raised nothing.
    return pager_->activate(*x_, hwnd) ? 1 : 0;
}

bool X11Desktop::setTopmost(HWND hwnd, bool topmost) {
    const xcb_atom_t above = x_->ewmh()->_NET_WM_STATE_ABOVE;
    const auto facts = x11::probeWindow(*x_, hwnd, Wanted{.title = false});
    auto hasAbove = [&] {
        xcb_ewmh_get_atoms_reply_t reply{};
        if (!xcb_ewmh_get_wm_state_reply(x_->ewmh(), xcb_ewmh_get_wm_state(x_->ewmh(), hwnd), &reply, nullptr))
            return false;
        const bool found = std::find(reply.atoms, reply.atoms + reply.atoms_len, above) != reply.atoms + reply.atoms_len;
        xcb_ewmh_get_atoms_reply_wipe(&reply);
        return found;
    };
    if (managed(facts.wmState)) {
        if (hasAbove() == topmost) return true;
        xcb_ewmh_request_change_wm_state(x_->ewmh(), x_->screenNumber(), hwnd,
                                         topmost ? XCB_EWMH_WM_STATE_ADD : XCB_EWMH_WM_STATE_REMOVE,
                                         above, XCB_NONE, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
        x_->flush();
        // Whether the window manager took it (fvwm3 and i3 keep no above state).
        const auto end = std::chrono::steady_clock::now() + kStateWait;
        while (x_->usable()) {
            if (hasAbove() == topmost) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // A window that is not managed keeps its state itself until it is mapped.
    std::vector<xcb_atom_t> states;
    xcb_ewmh_get_atoms_reply_t reply{};
    if (xcb_ewmh_get_wm_state_reply(x_->ewmh(), xcb_ewmh_get_wm_state(x_->ewmh(), hwnd), &reply, nullptr)) {
        states.assign(reply.atoms, reply.atoms + reply.atoms_len);
        xcb_ewmh_get_atoms_reply_wipe(&reply);
    }
    std::erase(states, above);
    if (topmost) states.push_back(above);
    xcb_ewmh_set_wm_state(x_->ewmh(), hwnd, static_cast<uint32_t>(states.size()), states.data());
    return true;
}

bool X11Desktop::isTaskbar(HWND hwnd) {
    for (const auto& bar : hiddenTaskbar_)
        if (bar.id == hwnd) return true;
    for (const auto& bar : x11::findTaskbar(*x_))
        if (bar.id == hwnd) return true;
    return false;
}

// Whether the panels just hidden are off the screen and stay so for a moment.
bool X11Desktop::taskbarStaysHidden() {
    x_->flush();
    auto allGone = [&] {
        for (const x11::TaskbarWindow& bar : hiddenTaskbar_) {
            auto a = x_->reply(xcb_get_window_attributes_reply, xcb_get_window_attributes(x_->xcb(), bar.id));
            if (a && a->map_state == XCB_MAP_STATE_VIEWABLE) return false;
        }
        return true;
    };
    const auto end = std::chrono::steady_clock::now() + kStateWait;
    while (!allGone()) {
        if (!x_->usable() || std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // one that comes back at once
    return allGone();
}

// Every panel and bar of the desktop at once; false when the desktop has none to hide (or,
// to show, none hidden).
bool X11Desktop::showTaskbar(bool show) {
    if (!show) {
        const auto bars = x11::findTaskbar(*x_);
        if (bars.empty()) return false;
        for (const x11::TaskbarWindow& bar : bars) {
            if (!bar.visible) continue;
            if (bar.managed) {
                x11::withdrawKeepingState(*x_, bar.id);
                tracker_->withdrew(bar.id);
            } else {
                xcb_unmap_window(x_->xcb(), bar.id);
            }
            hiddenTaskbar_.push_back(bar);
        }
        if (taskbarStaysHidden()) return true;
        // A panel that its window manager keeps on the screen (JWM's tray, awesome's wibar):
        // the others come back too, and the user is told.
        showTaskbar(true);
        return false;
    }
    std::vector<x11::TaskbarWindow> bars = std::move(hiddenTaskbar_);
    hiddenTaskbar_.clear();
    if (bars.empty()) {  // hidden by an earlier run: whatever is hidden now
        for (const x11::TaskbarWindow& bar : x11::findTaskbar(*x_))
            if (!bar.visible) bars.push_back(bar);
    }
    bool shown = false;
    for (const x11::TaskbarWindow& bar : bars) {
        if (!x11::probeWindow(*x_, bar.id, Wanted{.title = false}).exists) continue;
        if (bar.managed) {
            x11::mapRestoringState(*x_, bar.id);
            tracker_->mapped(bar.id);
        } else {
            xcb_map_window(x_->xcb(), bar.id);
        }
        shown = true;
    }
    return shown;
}

BOOL X11Desktop::SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy,
                              UINT flags) {
    const x11::Waiting waiting;
    if (!hwnd || !ready()) return 0;
    if (!IsWindow(hwnd)) return 0;
    changed();
    const bool showOrHide = (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) != 0;
    if (showOrHide && isTaskbar(hwnd)) {  // the taskbar: every panel of the desktop
        const bool done = showTaskbar((flags & SWP_SHOWWINDOW) != 0);
        x_->flush();
        return done ? 1 : 0;
    }
    bool done = true;
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
            done = setTopmost(hwnd, insertAfter == HWND_TOPMOST);
        } else if (insertAfter == HWND_TOP || insertAfter == HWND_BOTTOM) {
            const uint32_t mode[] = {insertAfter == HWND_TOP ? uint32_t{XCB_STACK_MODE_ABOVE}
                                                             : uint32_t{XCB_STACK_MODE_BELOW}};
            xcb_configure_window(x_->xcb(), hwnd, XCB_CONFIG_WINDOW_STACK_MODE, mode);
        }
    }
    // As on Windows, showing or hiding leaves position and size alone.
    if (!showOrHide && (flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
        const x11::Placement p = x11::readPlacement(*x_, hwnd);
        if (p.exists) {
            uint16_t mask = 0;
            uint32_t values[4];
            int n = 0;
            if (!(flags & SWP_NOMOVE)) {
                int32_t rx = 0, ry = 0;
                x11::requestedPosition(p, x, y, rx, ry);
                mask |= XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
                values[n++] = static_cast<uint32_t>(rx);
                values[n++] = static_cast<uint32_t>(ry);
            }
            if (!(flags & SWP_NOSIZE)) {
                mask |= XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
                values[n++] = static_cast<uint32_t>(std::max<int64_t>(1, int64_t{cx} - p.left - p.right));
                values[n++] = static_cast<uint32_t>(std::max<int64_t>(1, int64_t{cy} - p.top - p.bottom));
            }
            xcb_configure_window(x_->xcb(), hwnd, mask, values);
        }
    }
    x_->flush();
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, SW_SHOW);
    return done ? 1 : 0;
}

BOOL X11Desktop::MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
    if (!hwnd) return 0;
    return SetWindowPos(hwnd, HWND_TOP, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// --- reading windows -----------------------------------------------------------------------

LONG X11Desktop::GetWindowLongA(HWND hwnd, int index) {
    const x11::Waiting waiting;
    if (!hwnd || !ready()) return 0;
    if (index == GWL_HINSTANCE) {
        // No module handles on X11: the process id stands in, or 1 when it is unknown.
        auto reply = x_->property(xcb_ewmh_get_wm_pid(x_->ewmh(), hwnd));
        if (!reply) return 0;  // no such window
        uint32_t pid = 0;
        if (xcb_ewmh_get_cardinal_from_reply(&pid, reply.get()) && pid > 0 && pid <= INT32_MAX) {
            return static_cast<LONG>(pid);
        }
        return 1;
    }
    if (index == GWL_HWNDPARENT) {
        xcb_window_t owner = XCB_NONE;
        xcb_icccm_get_wm_transient_for_reply(x_->xcb(), xcb_icccm_get_wm_transient_for(x_->xcb(), hwnd),
                                             &owner, nullptr);
        return static_cast<LONG>(owner);
    }
    return 0;
}

LONG X11Desktop::SetWindowWord(HWND hwnd, int index, HWND newValue) {
    const x11::Waiting waiting;
    if (!hwnd || index != GWL_HWNDPARENT || !ready()) return 0;
    auto cookie = xcb_icccm_get_wm_transient_for(x_->xcb(), hwnd);
    xcb_window_t before = XCB_NONE;
    xcb_icccm_get_wm_transient_for_reply(x_->xcb(), cookie, &before, nullptr);
    if (!IsWindow(hwnd)) return 0;
    changed();
    if (newValue) {
        xcb_icccm_set_wm_transient_for(x_->xcb(), hwnd, newValue);
    } else {
        xcb_delete_property(x_->xcb(), hwnd, XCB_ATOM_WM_TRANSIENT_FOR);
    }
    x_->flush();
    return static_cast<LONG>(before);
}

DWORD X11Desktop::GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
    const x11::Waiting waiting;
    if (processId) *processId = 0;
    if (!hwnd || !ready()) return 0;
    uint32_t pid = 0;
    if (!xcb_ewmh_get_wm_pid_reply(x_->ewmh(), xcb_ewmh_get_wm_pid(x_->ewmh(), hwnd), &pid, nullptr)) {
        return 0;
    }
    if (fromAnotherHost(hwnd)) return 0;  // that host's process, not one of ours
    if (processId) *processId = pid;
    return pid;  // the main thread's id is the process id
}

BOOL X11Desktop::GetWindowRect(HWND hwnd, RECT* rect) {
    const x11::Waiting waiting;
    if (!hwnd || !rect || !ready()) return 0;
    const x11::Placement p = x11::readPlacement(*x_, hwnd);
    if (!p.exists) return 0;
    // The whole window, the window manager's frame included, as on Windows.
    rect->left = p.x - static_cast<LONG>(p.left);
    rect->top = p.y - static_cast<LONG>(p.top);
    rect->right = p.x + static_cast<LONG>(p.width + p.right);
    rect->bottom = p.y + static_cast<LONG>(p.height + p.bottom);
    return 1;
}

BOOL X11Desktop::ScreenToClient(HWND hwnd, POINT* point) {
    const x11::Waiting waiting;
    if (!hwnd || !point || !ready()) return 0;
    auto reply = x_->reply(xcb_translate_coordinates_reply,
                           xcb_translate_coordinates(x_->xcb(), x_->root(), hwnd,
                                                     static_cast<int16_t>(point->x),
                                                     static_cast<int16_t>(point->y)));
    if (!reply) return 0;
    point->x = reply->dst_x;
    point->y = reply->dst_y;
    return 1;
}

// --- messages and system actions -----------------------------------------------------------

LRESULT X11Desktop::SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
    const x11::Waiting waiting;
    // Broadcasts (WM_WININICHANGE) have no listeners on X11.
    if (!hwnd || hwnd == HWND_BROADCAST || !ready()) return 0;
    const bool close = msg == WM_CLOSE || (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE);
    if (!close) return 0;
    const auto facts = x11::probeWindow(*x_, hwnd, Wanted{.title = false});
    if (!facts.exists) return 0;
    changed();
    // As the window's close button would: through the window manager, which also deals with
    // clients that ignore the request; a window it does not manage is asked directly.
    if (managed(facts.wmState) && x_->windowManagerSupports(x_->ewmh()->_NET_CLOSE_WINDOW)) {
        xcb_ewmh_request_close_window(x_->ewmh(), x_->screenNumber(), hwnd, XCB_CURRENT_TIME,
                                      XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    } else {
        xcb_icccm_get_wm_protocols_reply_t protocols{};
        if (xcb_icccm_get_wm_protocols_reply(
                x_->xcb(), xcb_icccm_get_wm_protocols(x_->xcb(), hwnd, x_->ewmh()->WM_PROTOCOLS),
                &protocols, nullptr)) {
            const xcb_atom_t del = x_->atoms().WM_DELETE_WINDOW;
            const bool deletable =
                std::find(protocols.atoms, protocols.atoms + protocols.atoms_len, del) !=
                protocols.atoms + protocols.atoms_len;
            xcb_icccm_get_wm_protocols_reply_wipe(&protocols);
            if (deletable) {
                xcb_client_message_event_t event{};
                event.response_type = XCB_CLIENT_MESSAGE;
                event.format = 32;
                event.window = hwnd;
                event.type = x_->ewmh()->WM_PROTOCOLS;
                event.data.data32[0] = del;
                event.data.data32[1] = XCB_CURRENT_TIME;
                xcb_send_event(x_->xcb(), 0, hwnd, XCB_EVENT_MASK_NO_EVENT,
                               reinterpret_cast<const char*>(&event));
            }
        }
    }
    x_->flush();
    return 0;
}

HWND X11Desktop::GetDesktopWindow() { return x_->root(); }

// --- the program's own windows -------------------------------------------------------------

HWND X11Desktop::CreateOwnWindow(const std::string& caption) {
    const x11::Waiting waiting;
    if (!ready()) return 0;
    xcb_connection_t* c = x_->xcb();
    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t background[] = {x_->screen()->white_pixel};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, x_->root(), 0, 0, 320, 240, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, x_->screen()->root_visual, XCB_CW_BACK_PIXEL,
                      background);
    setTitle(*x_, w, caption);
    static constexpr char kClass[] = "wendrix\0Wendrix";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof kClass, kClass);
    xcb_ewmh_set_wm_pid(x_->ewmh(), w, static_cast<uint32_t>(getpid()));
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, x_->atoms().WM_CLIENT_MACHINE, XCB_ATOM_STRING,
                            8, static_cast<uint32_t>(std::strlen(host)), host);
    }
    // Without WM_DELETE_WINDOW a window manager's close button would cut our connection.
    xcb_atom_t protocols[] = {x_->atoms().WM_DELETE_WINDOW};
    xcb_icccm_set_wm_protocols(c, w, x_->ewmh()->WM_PROTOCOLS, 1, protocols);
    x_->flush();
    ownWindows_.insert(w);
    changed();
    return w;
}

void X11Desktop::DestroyOwnWindow(HWND hwnd) {
    const x11::Waiting waiting;
    if (!ownWindows_.erase(hwnd) || !ready()) return;
    changed();
    tracker_->forget(hwnd);
    xcb_destroy_window(x_->xcb(), hwnd);
    x_->flush();
}

void X11Desktop::SetOwnWindowCaption(HWND hwnd, const std::string& caption) {
    const x11::Waiting waiting;
    if (!ownWindows_.count(hwnd) || !ready()) return;
    changed();
    setTitle(*x_, hwnd, caption);
    x_->flush();
}

void X11Desktop::SetOwnWindowVisible(HWND hwnd, bool visible) {
    if (!ownWindows_.count(hwnd) || !ready()) return;
    ShowWindow(hwnd, visible ? SW_SHOW : SW_HIDE);
}

// --- what a script is told of a window -----------------------------------------------------

std::string X11Desktop::WindowId(HWND hwnd) {
    char id[16];
    std::snprintf(id, sizeof id, "0x%x", static_cast<unsigned>(hwnd));
    return id;
}

std::optional<int> X11Desktop::WindowDesktop(HWND hwnd) {
    const x11::Waiting waiting;
    if (!hwnd || !ready()) return std::nullopt;
    uint32_t desktop = 0;
    if (!xcb_ewmh_get_wm_desktop_reply(x_->ewmh(), xcb_ewmh_get_wm_desktop(x_->ewmh(), hwnd), &desktop, nullptr))
        return std::nullopt;
    if (desktop == 0xFFFFFFFFu) return -1;  // on every desktop
    return static_cast<int>(desktop);
}

std::optional<std::string> X11Desktop::WindowMachine(HWND hwnd) {
    const x11::Waiting waiting;
    if (!hwnd || !ready()) return std::nullopt;
    auto r = x_->property(x_->requestProperty(hwnd, x_->atoms().WM_CLIENT_MACHINE, 64));
    if (!r || r->format != 8) return std::nullopt;
    std::string name(static_cast<const char*>(xcb_get_property_value(r.get())),
                     static_cast<size_t>(xcb_get_property_value_length(r.get())));
    while (!name.empty() && name.back() == '\0') name.pop_back();
    if (name.empty()) return std::nullopt;
    return name;
}

bool X11Desktop::fromAnotherHost(HWND hwnd) {
    const std::optional<std::string> machine = WindowMachine(hwnd);
    if (!machine) return false;  // nothing said: taken for this host, as X clients mostly are
    char here[256] = {};
    if (gethostname(here, sizeof here - 1) != 0) return false;
    // "box" and "box.example.org" name one host.
    const auto shortName = [](std::string n) {
        n = n.substr(0, n.find('.'));
        for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return n;
    };
    const std::string there = shortName(*machine);
    return there != shortName(here) && there != "localhost";
}

std::vector<std::string> X11Desktop::WindowClass(HWND hwnd) {
    if (!hwnd || !ready()) return {};
    const auto facts = x11::probeWindow(*x_, hwnd, Wanted{.title = false, .wmClass = true, .attributes = false});
    std::vector<std::string> names;
    for (const std::string* name : {&facts.className, &facts.instanceName})
        if (!name->empty()) names.push_back(*name);
    return names;
}

}  // namespace wendrix
