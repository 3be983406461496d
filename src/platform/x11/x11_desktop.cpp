#include "platform/x11/x11_desktop.h"

#include <malloc.h>
#include <unistd.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <unordered_map>

#include "platform/posix/start_program.h"
#include "platform/text.h"
#include "platform/win_constants.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_placement.h"
#include "platform/x11/x11_scan.h"
#include "platform/x11/x11_text.h"

namespace wendrix {

using x11::TopLevel;
using x11::Wanted;

namespace {

// A walk that has not reached its end within this time answers from the server again.
constexpr auto kWalkLifetime = std::chrono::seconds(1);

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

X11Desktop::X11Desktop(const char* display)
    : x_(std::make_unique<x11::Connection>(display)),
      tracker_(std::make_unique<x11::Tracker>()),
      walk_(std::make_unique<Walk>()) {}

X11Desktop::~X11Desktop() {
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

void X11Desktop::changed() { walk_->live = false; }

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
    wanted.wmClass = withClass;
    wanted.windowType = withClass;
    return x11::scanTopLevels(*x_, *tracker_, wanted);
}

// --- the walk ------------------------------------------------------------------------------

HWND X11Desktop::GetWindow(HWND, UINT cmd) {
    if (!ready()) return 0;
    if (cmd == GW_HWNDFIRST || cmd == GW_HWNDLAST) {
        walk_->reset(scan(false));
        if (walk_->order.empty()) return 0;
        return cmd == GW_HWNDFIRST ? walk_->order.front().id : walk_->order.back().id;
    }
    return 0;
}
