#include "platform/wlr/wlr_desktop.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/errors/runtime_error.h"
#include "platform/os/text.h"
#include "platform/winsys/win_constants.h"
#include "platform/wlr/wlr_memory.h"
#include "platform/wlr/wlr_toplevels.h"
#include "platform/wlr/wlr_xwayland.h"

namespace wendrix {

using wlr::Window;

namespace {

using namespace std::chrono_literals;

// How long the compositor may take to carry out a request before it counts as refused.
constexpr auto kRequestTime = 1500ms;

wlr::Names namesOf(const Window& w) { return wlr::Names{w.identifier, w.appId, w.title}; }

void defaultConnectionLost(const std::string& message) {
    std::fprintf(stderr, "wendrix: %s\n", message.c_str());
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

WlrConnectionLostHandler& connectionLostHandler() {
    static WlrConnectionLostHandler handler = defaultConnectionLost;
    return handler;
}

// The app id our own windows get from Qt: the program file's name up to its first dot.
std::string ownAppId() {
    std::error_code ec;
    const std::string file = std::filesystem::read_symlink("/proc/self/exe", ec).filename().string();
    return file.substr(0, file.find('.'));
}

}  // namespace

void setWlrConnectionLostHandler(WlrConnectionLostHandler handler) {
    connectionLostHandler() = handler ? std::move(handler) : defaultConnectionLost;
}

WlrDesktop::WlrDesktop(const char* display)
    : connection_(std::make_unique<wlr::Connection>(display)),
      memory_(std::make_unique<wlr::Memory>(wlr::stateFolder() + "/wlr-hidden")),
      xwayland_(std::make_unique<wlr::XWaylandProcesses>()),
      ownAppId_(ownAppId()) {}

WlrDesktop::~WlrDesktop() = default;

std::shared_ptr<WindowSystem> makeWlrDesktop() { return std::make_shared<WlrDesktop>(); }

bool wlrProtocolsOffered(const char* display) {
    const std::optional<wlr::Offer> offer = wlr::probe(display);
    return offer && offer->any();
}

const std::string& WlrDesktop::memoryPath() const { return memory_->path(); }

std::string WlrDesktop::offered() const {
    const wlr::Offer& o = connection_->offer();
    std::string out;
    if (o.managerVersion) out += "zwlr_foreign_toplevel_manager_v1 (v" + std::to_string(o.managerVersion) + ")";
    if (o.listVersion) {
        if (!out.empty()) out += ", ";
        out += "ext_foreign_toplevel_list_v1 (v" + std::to_string(o.listVersion) + ")";
    }
    if (!o.seat) out += ", no wl_seat (windows cannot be activated)";
    return out;
}

void WlrDesktop::lost(const std::string& why) {
    const std::string message = "lost the Wayland compositor: " + why;
    connectionLostHandler()(message);
    throw RuntimeError(err::kWindowSystem, message);
}

void WlrDesktop::keep(const std::function<void()>& change) {
    try {
        change();
    } catch (const std::runtime_error& e) {
        throw RuntimeError(err::kWindowSystem, std::string("cannot keep the hidden windows' state: ") + e.what());
    }
}

void WlrDesktop::sync() {
    try {
        connection_->sync();
    } catch (const std::runtime_error& e) {
        lost(e.what());
    }
}

bool WlrDesktop::waitUntil(const std::function<bool()>& condition) {
    try {
        return connection_->waitUntil(condition, kRequestTime);
    } catch (const std::runtime_error& e) {
        lost(e.what());
    }
}

std::vector<Window> WlrDesktop::windows() {
    sync();
    const std::vector<wlr::Hidden> remembered = memory_->entries();
    std::vector<wlr::Toplevel> all = connection_->toplevels();
    const std::vector<wlr::XWindow> xwindows = xwayland_->windows();
    // Topmost first, as far as the protocols tell: the most recently activated first, then the
    // newest.
    std::stable_sort(all.begin(), all.end(), [](const wlr::Toplevel& a, const wlr::Toplevel& b) {
        if (a.activatedAt != b.activatedAt) return a.activatedAt > b.activatedAt;
        return a.serial > b.serial;
    });
    const auto self = static_cast<DWORD>(getpid());
    std::vector<Window> out;
    out.reserve(all.size());
    for (const wlr::Toplevel& t : all) {
        Window w;
        w.id = t.serial;
        w.handle = handleOf(t.serial);
        w.title = t.title;
        w.appId = t.appId;
        w.identifier = t.identifier;
        w.minimized = t.minimized;
        w.activated = t.activated;
        if (t.minimized) {
            if (const wlr::Hidden* h = wlr::Memory::find(remembered, namesOf(w))) {
                w.hidden = true;
                w.mark = h->mark;
            }
        }
        // Our own windows, by the app id Qt gives them; XWayland's by _NET_WM_PID: the
        // protocols name no process.
        if (!ownAppId_.empty() && t.appId == ownAppId_) {
            w.pid = self;
        } else {
            w.pid = wlr::XWaylandProcesses::processOf(xwindows, t.title, t.appId);
        }
        w.x = t.x;
        w.y = t.y;
        w.width = std::max(1, t.width);
        w.height = std::max(1, t.height);
        out.push_back(std::move(w));
    }
    return out;
}

std::optional<Window> WlrDesktop::now(std::uint64_t id) {
    for (Window& w : windows()) {
        if (w.id == id) return std::move(w);
    }
    return std::nullopt;
}

bool WlrDesktop::waitFor(std::uint64_t id, bool minimized) {
    return waitUntil([&] {
        const auto t = connection_->find(id);
        return !t || t->minimized == minimized;
    });
}

void WlrDesktop::markStandIn(Window& w, bool hidden, bool) const { w.hidden = w.minimized = hidden; }

HWND WlrDesktop::FindWindowA(const char* className, const char* windowName) {
    // No taskbar window is reachable through these protocols.
    if (className && text::equalsIgnoreCase(className, "Shell_Traywnd")) return 0;
    for (const Window& w : entries()) {
        if (className && !text::equalsIgnoreCase(w.appId, className)) continue;
        if (windowName && !text::equalsIgnoreCase(w.title, windowName)) continue;
        return w.handle;
    }
    return 0;
}

std::uint64_t WlrDesktop::HiddenMark(HWND hwnd) {
    if (!hwnd || isOwn(hwnd)) return 0;
    const std::optional<std::uint64_t> id = idOf(hwnd);
    if (!id) return 0;
    const std::optional<Window> w = now(*id);
    return w && w->hidden ? w->mark : 0;
}

// --- the requests ------------------------------------------------------------------------------

BOOL WlrDesktop::requestHide(const std::uint64_t& id) {
    const std::vector<Window> all = windows();
    auto w = std::find_if(all.begin(), all.end(), [&](const Window& x) { return x.id == id; });
    if (w == all.end() || w->hidden) return 0;
    // Entries of windows that are gone or shown again (from the taskbar) are dropped.
    std::vector<wlr::Names> live;
    for (const Window& x : all) {
        if (x.minimized) live.push_back(namesOf(x));
    }
    // Kept before the window changes, so that a run killed in between still restores it; a
    // window whose state cannot be kept is not hidden.
    keep([&] { memory_->remember(namesOf(*w), w->minimized, live); });
    if (!w->minimized) {
        if (!connection_->setMinimized(id, true) || !waitFor(id, true)) {
            keep([&] { memory_->forget(namesOf(*w)); });  // the compositor kept it on the screen
            return 0;
        }
    }
    return 1;
}

BOOL WlrDesktop::requestShow(const std::uint64_t& id, bool minimize, bool activate) {
    const std::optional<Window> w = now(id);
    if (!w) return 0;
    if (!w->hidden) {
        if (minimize && !w->minimized) {
            connection_->setMinimized(id, true);
            waitFor(id, true);
        }
        return 1;
    }
    // Shown again as it was before we hid it; minimized when asked for.
    const std::vector<wlr::Hidden> remembered = memory_->entries();
    const wlr::Hidden* earlier = wlr::Memory::find(remembered, namesOf(*w));
    const bool stayMinimized = minimize || (earlier && earlier->minimized);
    keep([&] { memory_->forget(namesOf(*w)); });
    if (!stayMinimized) {
        connection_->setMinimized(id, false);
        // Some compositors (labwc) activate the window they unminimize; others need asking.
        if (activate) connection_->activate(id);
        waitFor(id, false);
    }
    return 0;
}

bool WlrDesktop::requestRaise(const std::uint64_t& id) {
    const std::optional<Window> w = now(id);
    if (!w || w->hidden) return false;  // a hidden window stays hidden
    if (!connection_->activate(id)) return false;
    waitUntil([&] {
        const auto t = connection_->find(id);
        return !t || t->activated;
    });
    return true;
}

void WlrDesktop::requestAbove(HWND, const std::optional<Window>&, bool above) {
    // The protocols have no such request: said once, on standard error, not as a failure.
    if (!above || toldNoAbove_) return;
    toldNoAbove_ = true;
    std::fprintf(stderr,
                 "wendrix: this desktop's foreign-toplevel protocols cannot keep a window on top; "
                 "Always on Top has no effect here\n");
}

void WlrDesktop::requestMove(const Window&, int, int, int, int, UINT) {
    // The protocols place no windows: the compositor does.
}

void WlrDesktop::requestClose(const std::uint64_t& id) { connection_->close(id); }

}  // namespace wendrix
