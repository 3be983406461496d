/*
 * Turns window-system calls into requests that a helper script carries out inside KWin, and turns
 * the JSON answers back into window records and results. A hide takes along a callback that saves
 * the window's earlier values before the script changes them; a show sends the saved values back.
 * The saved entry is dropped once the answer tells that the window was hidden before the show, or
 * that a hide did not take effect. This order matters: a program killed halfway still leaves the
 * values on disk. A failure of the bus passes to the caller as an exception.
 */
#include "platform/kwin/kwin_desktop.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/errors/runtime_error.h"
#include "platform/kwin/kwin_bus.h"
#include "platform/kwin/kwin_json.h"
#include "platform/kwin/kwin_memory.h"
#include "platform/os/text.h"
#include "platform/winsys/win_constants.h"

namespace wendrix {

using kwin::Json;
using kwin::Window;

namespace {

// NaN and the infinities, for which lround has no defined result, become 0. Halves round away from
// zero: 2.5 gives 3 and -2.5 gives -3.
int toInt(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::clamp(std::lround(v), static_cast<long>(INT_MIN), static_cast<long>(INT_MAX)));
}

// Written by hand since the values can be nothing but true or false, so no quoting is needed. The
// keys must stay those that rememberEarlier() reads.
std::string earlierJson(const kwin::Earlier& e) {
    auto b = [](bool v) { return v ? "true" : "false"; };
    return std::string("{\"minimized\":") + b(e.minimized) + ",\"skipTaskbar\":" + b(e.skipTaskbar) +
           ",\"skipSwitcher\":" + b(e.skipSwitcher) + ",\"skipPager\":" + b(e.skipPager) + "}";
}

}  // namespace

// Cuts the suffix off from the back, and gives the caption back whole as soon as one part of the
// pattern is missing, so a title that merely ends in "<2>" survives.
std::string kwin::titleOfCaption(const std::string& caption) {
    // " <" digits ">" and U+200E (E2 80 8E) at the very end.
    static const std::string lrm = "\xE2\x80\x8E";
    // The shortest suffix is seven bytes: space, "<", one digit, ">" and the three of the mark.
    // This also keeps the index below in range.
    if (caption.size() < lrm.size() + 4 || caption.compare(caption.size() - lrm.size(), lrm.size(), lrm) != 0) {
        return caption;
    }
    size_t end = caption.size() - lrm.size();
    if (caption[end - 1] != '>') return caption;
    size_t i = end - 1;
    size_t digits = 0;
    // For "Notes <2>" and the mark, end is 9 and i goes from 8 to 7, the first digit; "<" is then
    // at 6, the space at 5, and the first five bytes, "Notes", remain.
    while (i > 0 && caption[i - 1] >= '0' && caption[i - 1] <= '9') {
        --i;
        ++digits;
    }
    // The test i < 2 must come before the two look-backs, which would otherwise run off the front
    // of the caption.
    if (digits == 0 || i < 2 || caption[i - 1] != '<' || caption[i - 2] != ' ') return caption;
    return caption.substr(0, i - 2);
}

// Bus comes first: when it throws for want of KWin, no memory is set up.
KWinDesktop::KWinDesktop() : bus_(std::make_unique<kwin::Bus>()) {
    memory_ = std::make_unique<kwin::Memory>(kwin::stateFolder() + "/kwin-hidden");
}

// Defined here because the unique_ptr members need the complete Bus and Memory, which the header
// merely declares.
KWinDesktop::~KWinDesktop() = default;

std::shared_ptr<WindowSystem> makeKWinDesktop() { return std::make_shared<KWinDesktop>(); }

void KWinDesktop::setTimeout(std::chrono::milliseconds timeout) { bus_->setTimeout(timeout); }
void KWinDesktop::setSlowLimit(std::chrono::milliseconds limit) { bus_->setSlowLimit(limit); }

const std::string& KWinDesktop::memoryPath() const { return memory_->path(); }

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
    // An answer without a "windows" array reads as an empty list, not as an error.
    for (const Json& j : answer["windows"].items()) {
        const std::string& id = j["id"].asString();
        // The memory file takes no other form of id, so a window without a valid one could not be
        // hidden and restored.
        if (!kwin::Memory::validId(id)) continue;
        Window w;
        w.id = id;
        w.handle = handleOf(id);
        w.title = kwin::titleOfCaption(j["caption"].asString());
        const double pid = j["pid"].asNumber();
        // The range is checked before the cast, since casting a double that DWORD cannot hold is
        // undefined. A missing pid or -1 becomes 0.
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

void KWinDesktop::markStandIn(Window& w, bool hidden, bool above) const {
    // All four are set together because Window::hidden() requires all four.
    w.minimized = w.skipTaskbar = w.skipSwitcher = w.skipPager = hidden;
    w.keepAbove = above;
}

bool KWinDesktop::act(const std::string& op, const std::string& id, const std::string& data) {
    kwin::Request request;
    request.op = op;
    request.id = id;
    request.data = data;
    // An answer without "found" counts as not found.
    return bus_->call(request)["found"].asBool();
}

HWND KWinDesktop::FindWindowA(const char* className, const char* windowName) {
    // The Windows taskbar class with no title, or an empty one, asks for the panel; with a title
    // it is matched like any other class.
    const bool taskbar = className && text::equalsIgnoreCase(className, "Shell_Traywnd") &&
                         (!windowName || !*windowName);
    for (const Window& w : entries()) {
        if (taskbar) {
            if (w.dock) return w.handle;  // the topmost panel stands for the taskbar
            continue;
        }
        // A class name may match either of KWin's two names for a window. A null class or title
        // matches every window, but an empty title matches just windows without one.
        if (className && !text::equalsIgnoreCase(w.resourceClass, className) &&
            !text::equalsIgnoreCase(w.resourceName, className)) {
            continue;
        }
        if (windowName && !text::equalsIgnoreCase(w.title, windowName)) continue;
        return w.handle;
    }
    return 0;
}

// --- the requests, through the helper script -------------------------------------------------

void KWinDesktop::requestBatch(const std::vector<Change>& changes) {
    if (changes.empty()) return;
    kwin::Request request;
    request.op = "batch";
    std::string items;
    for (const Change& c : changes) {
        if (!items.empty()) items += ",";
        if (c.hide) {
            items += "{\"op\":\"hide\",\"id\":" + kwin::quoteJson(c.id) + "}";
            continue;
        }
        // A window with no saved entry is shown with the default values.
        kwin::Earlier earlier = memory_->recall(c.id).value_or(kwin::Earlier{});
        if (c.minimize) earlier.minimized = true;
        items += "{\"op\":\"show\",\"id\":" + kwin::quoteJson(c.id) + ",\"data\":{\"earlier\":" +
                 earlierJson(earlier) + ",\"activate\":" + (c.activate ? "true" : "false") +
                 ",\"minimize\":" + (c.minimize ? "true" : "false") + "}}";
    }
    request.data = "{\"items\":[" + items + "]}";
    request.remember = rememberEarlier();
    const Json answer = bus_->call(request);
    // What KWin did not do is not remembered as done.
    const std::vector<Json>& results = answer["results"].items();
    // Results belong to changes by position. If the answer is shorter, the entries of the
    // remaining changes stay as they are.
    for (size_t i = 0; i < changes.size() && i < results.size(); ++i) {
        const Json& r = results[i];
        if (!r["found"].asBool()) continue;
        const bool wasVisible = r["wasVisible"].asBool();
        // A hide forgets a window that was visible and stayed so. One that was already hidden
        // keeps its entry, which still holds the values from before the first hide. A show forgets
        // a window that was hidden until now.
        if (changes[i].hide ? (wasVisible && !r["hidden"].asBool()) : !wasVisible) memory_->forget(changes[i].id);
    }
}

std::function<void(const std::string&, const std::string&)> KWinDesktop::rememberEarlier() {
    // The known ids are taken when the callback is made, and remember() drops saved entries for
    // windows not among them. The callback holds this object's pointer and must not outlive it.
    return [this, live = knownIds()](const std::string& windowId, const std::string& json) {
        const auto parsed = Json::parse(json);
        // Without this check, unreadable text would be stored as four false values, and a later
        // show would restore those.
        if (!parsed || !parsed->isObject()) throw std::runtime_error("unreadable earlier values");
        kwin::Earlier e;
        e.minimized = (*parsed)["minimized"].asBool();
        e.skipTaskbar = (*parsed)["skipTaskbar"].asBool();
        e.skipSwitcher = (*parsed)["skipSwitcher"].asBool();
        e.skipPager = (*parsed)["skipPager"].asBool();
        memory_->remember(windowId, e, live);
    };
}

// Gives 1 just when the window was visible and is now hidden; not found, already hidden and
// refused all give 0.
BOOL KWinDesktop::requestHide(const std::string& id) {
    kwin::Request request;
    request.id = id;
    request.op = "hide";
    request.data = "{}";
    request.remember = rememberEarlier();
    const Json answer = bus_->call(request);
    if (!answer["found"].asBool()) return 0;
    const bool wasVisible = answer["wasVisible"].asBool();
    if (wasVisible && !answer["hidden"].asBool()) {
        memory_->forget(id);  // KWin kept it on the screen
        return 0;
    }
    return wasVisible ? 1 : 0;
}

// The result is the earlier state, not success: bringing back a hidden window gives 0, as does a
// window that is not found.
BOOL KWinDesktop::requestShow(const std::string& id, bool minimize, bool activate) {
    // Shown again as it was before we hid it; minimized when asked for.
    kwin::Earlier earlier = memory_->recall(id).value_or(kwin::Earlier{});
    if (minimize) earlier.minimized = true;
    kwin::Request request;
    request.id = id;
    request.op = "show";
    request.data = std::string("{\"earlier\":") + earlierJson(earlier) + ",\"activate\":" +
                   (activate ? "true" : "false") + ",\"minimize\":" + (minimize ? "true" : "false") + "}";
    const Json answer = bus_->call(request);
    if (!answer["found"].asBool()) return 0;
    const bool wasVisible = answer["wasVisible"].asBool();
    // Forgotten after the answer, so that a call that throws leaves the values for another try.
    if (!wasVisible) memory_->forget(id);
    return wasVisible ? 1 : 0;
}

bool KWinDesktop::requestRaise(const std::string& id) { return act("raise", id); }

std::optional<BOOL> KWinDesktop::showOrHideKeptByShell(const Window& target, UINT flags) {
    // No value means that the window is not a panel and the ordinary handling applies.
    if (!target.dock) return std::nullopt;
    // Plasma's panel is the shell's own: KWin offers scripts no way to hide it.
    if (flags & SWP_HIDEWINDOW) {
        throw RuntimeError(err::kWindowSystem,
                           "KWin does not let a program hide the Plasma panel; use the panel's own "
                           "auto-hide setting instead.");
    }
    // Nothing is sent to KWin for the other flags.
    return 1;
}

void KWinDesktop::requestAbove(HWND hwnd, const std::optional<Window>& target, bool above) {
    // For a window that is not ours, target must hold a value; it is read without a check.
    if (!isOwn(hwnd)) {
        act("above", target->id, std::string("{\"above\":") + (above ? "true" : "false") + "}");
        return;
    }
    // Our form may not be on the screen yet: the script then waits for it.
    kwin::Request request;
    // Our own form is named by process and caption instead of by a KWin id, which it lacks until
    // KWin lists it.
    request.op = "ownAbove";
    request.data = std::string("{\"pid\":") + std::to_string(getpid()) +
                   ",\"caption\":" + kwin::quoteJson(ownWindow(hwnd).caption) +
                   ",\"above\":" + (above ? "true" : "false") + "}";
    // Otherwise the script would be unloaded while still waiting, and the form would not be raised
    // above the others when it comes.
    request.linger = true;
    bus_->call(request);
}

void KWinDesktop::requestMove(const Window& target, int x, int y, int cx, int cy, UINT flags) {
    // The script changes only what is sent.
    std::string data = "{";
    // With SWP_NOSIZE, x 10 and y 20 give {"x":10,"y":20}; with both flags set, the object is
    // empty.
    if (!(flags & SWP_NOMOVE)) data += "\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y);
    if (!(flags & SWP_NOSIZE)) {
        // More than the opening brace means that a position was written, so a comma is due.
        if (data.size() > 1) data += ",";
        data += "\"width\":" + std::to_string(cx) + ",\"height\":" + std::to_string(cy);
    }
    data += "}";
    act("move", target.id, data);
}

void KWinDesktop::requestClose(const std::string& id) { act("close", id); }

}  // namespace wendrix
