#include "platform/x11/x11_scan.h"

#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <span>

#include "platform/x11/x11_text.h"

namespace wendrix::x11 {
namespace {

constexpr uint32_t kTitleLongs = kMaxTitleBytes / 4;
constexpr uint32_t kListLongs = 1 << 16;  // windows in _NET_CLIENT_LIST
constexpr auto kMapGrace = std::chrono::seconds(2);

std::span<const xcb_window_t> windows(const xcb_get_property_reply_t* r) {
    if (!r || r->format != 32 || r->type != XCB_ATOM_WINDOW) return {};
    return {static_cast<const xcb_window_t*>(xcb_get_property_value(r)),
            static_cast<size_t>(xcb_get_property_value_length(r) / 4)};
}

std::span<const xcb_window_t> children(const xcb_query_tree_reply_t* r) {
    if (!r) return {};
    return {xcb_query_tree_children(r), static_cast<size_t>(xcb_query_tree_children_length(r))};
}

int wmStateOf(const Connection& x, const xcb_get_property_reply_t* r) {
    if (!r || r->type != x.atoms().WM_STATE || r->format != 32 ||
        xcb_get_property_value_length(r) < 4) {
        return kNoWmState;
    }
    return static_cast<int>(*static_cast<const uint32_t*>(xcb_get_property_value(r)));
}

}  // namespace

void Probe::send(Connection& x, xcb_window_t w, Wanted wanted) {
    wanted_ = wanted;
    xcb_connection_t* c = x.xcb();
    attributes_ = xcb_get_window_attributes(c, w);
    wmState_ = x.requestProperty(w, x.atoms().WM_STATE, 2);
    if (wanted.title) {
        netWmName_ = x.requestProperty(w, x.ewmh()->_NET_WM_NAME, kTitleLongs);
        wmName_ = x.requestProperty(w, XCB_ATOM_WM_NAME, kTitleLongs);
    }
    if (wanted.wmClass) wmClass_ = x.requestProperty(w, XCB_ATOM_WM_CLASS, 1024);
    if (wanted.windowType) type_ = x.requestProperty(w, x.ewmh()->_NET_WM_WINDOW_TYPE, 64);
}

WindowFacts Probe::read(Connection& x) {
    WindowFacts f;
    auto attributes = x.reply(xcb_get_window_attributes_reply, attributes_);
    auto wmState = x.property(wmState_);
    Reply<xcb_get_property_reply_t> netWmName, wmName, wmClass, type;
    if (wanted_.title) {
        netWmName = x.property(netWmName_);
        wmName = x.property(wmName_);
    }
    if (wanted_.wmClass) wmClass = x.property(wmClass_);
    if (wanted_.windowType) type = x.property(type_);
    if (!attributes) return f;  // gone

    f.exists = true;
    f.overrideRedirect = attributes->override_redirect != 0;
    f.inputOnly = attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY;
    f.mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    f.wmState = wmStateOf(x, wmState.get());
    if (wanted_.title) f.title = decodeTitle(x, netWmName.get(), wmName.get());
    if (wmClass) {
        xcb_icccm_get_wm_class_reply_t names;
        // The icccm helper takes ownership of the reply it is given.
        if (xcb_icccm_get_wm_class_from_reply(&names, wmClass.release())) {
            f.instanceName = names.instance_name ? names.instance_name : "";
            f.className = names.class_name ? names.class_name : "";
            xcb_icccm_get_wm_class_reply_wipe(&names);
        }
    }
    if (type && type->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(type.get()));
        const int n = xcb_get_property_value_length(type.get()) / 4;
        f.dock = std::find(atoms, atoms + n, x.ewmh()->_NET_WM_WINDOW_TYPE_DOCK) != atoms + n;
    }
    return f;
}

WindowFacts probeWindow(Connection& x, xcb_window_t w, Wanted wanted) {
    Probe p;
    p.send(x, w, wanted);
    return p.read(x);
}

void Tracker::withdrew(xcb_window_t w) {
    mapRequested_.erase(w);
    withdrawn_.insert(w);
}

void Tracker::mapped(xcb_window_t w) {
    withdrawn_.erase(w);
    mapRequested_[w] = std::chrono::steady_clock::now();
}

void Tracker::forget(xcb_window_t w) {
    withdrawn_.erase(w);
    mapRequested_.erase(w);
}

bool Tracker::visible(xcb_window_t w, const WindowFacts& facts) {
    if (!facts.exists) {
        forget(w);
        return false;
    }
    if (withdrawn_.count(w)) {
        // Until the window manager has taken note, WM_STATE may still say normal.
        if (!facts.mapped) return false;
        withdrawn_.erase(w);  // someone has mapped it again
        return true;
    }
    if (facts.wmState == kNormalState || facts.wmState == kIconicState) {
        mapRequested_.erase(w);
        return true;
    }
    if (facts.mapped) return true;
    // We asked for it to be mapped and the window manager has not yet done it.
    auto it = mapRequested_.find(w);
    if (it == mapRequested_.end()) return false;
    if (std::chrono::steady_clock::now() - it->second < kMapGrace) return true;
    mapRequested_.erase(it);
    return false;
}

namespace {

// Probes sent together and read in the order they were sent: XCB finds a reply fast only then.
class ProbeBatch {
public:
    ProbeBatch(Connection& x, Wanted wanted, std::unordered_map<xcb_window_t, WindowFacts>& facts)
        : x_(x), wanted_(wanted), facts_(facts) {}
    void send(xcb_window_t w) {
        if (facts_.count(w) || !asked_.insert(w).second) return;
        probes_.emplace_back(w, Probe{});
        probes_.back().second.send(x_, w, wanted_);
    }
    void read() {
        for (auto& [w, probe] : probes_) facts_[w] = probe.read(x_);
        probes_.clear();
    }

private:
    Connection& x_;
    Wanted wanted_;
    std::unordered_map<xcb_window_t, WindowFacts>& facts_;
    std::unordered_set<xcb_window_t> asked_;
    std::vector<std::pair<xcb_window_t, Probe>> probes_;
};

}  // namespace

std::vector<TopLevel> scanTopLevels(Connection& x, Tracker& tracker, Wanted wanted) {
    xcb_connection_t* c = x.xcb();

    // Round 1: the root's children (bottom to top) and the window manager's client list.
    auto treeCookie = xcb_query_tree(c, x.root());
    auto listCookie = xcb_get_property(c, 0, x.root(), x.ewmh()->_NET_CLIENT_LIST,
                                       XCB_ATOM_WINDOW, 0, kListLongs);
    auto tree = x.reply(xcb_query_tree_reply, treeCookie);
    auto list = x.property(listCookie);
    if (!tree) return {};
    const auto tops = children(tree.get());
    const auto clientList = windows(list.get());
    std::vector<xcb_window_t> known(clientList.begin(), clientList.end());
    known.insert(known.end(), tracker.withdrawn().begin(), tracker.withdrawn().end());

    // Round 2: the facts of every client we know of, and the frame each one sits in.
    std::unordered_map<xcb_window_t, WindowFacts> facts;
    facts.reserve(known.size() + tops.size());
    ProbeBatch probes(x, wanted, facts);
    std::vector<xcb_query_tree_cookie_t> parentCookies;
    parentCookies.reserve(known.size());
    for (xcb_window_t w : known) {
        probes.send(w);
        parentCookies.push_back(xcb_query_tree(c, w));
    }
    std::unordered_map<xcb_window_t, std::vector<xcb_window_t>> framed;  // frame -> its clients
    std::unordered_set<xcb_window_t> atRoot;                             // known, a root child
    for (size_t i = 0; i < known.size(); ++i) {
        auto r = x.reply(xcb_query_tree_reply, parentCookies[i]);
        if (!r) continue;  // gone
        if (r->parent == x.root()) {
            atRoot.insert(known[i]);
        } else {
            framed[r->parent].push_back(known[i]);
        }
    }
    probes.read();

    // Round 3: what the other children of the root are (withdrawn windows, the window
    // manager's own windows, frames of clients it does not list).
    struct Top {
        xcb_window_t id;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_property_cookie_t wmState;
        xcb_query_tree_cookie_t tree;
    };
    std::vector<Top> others;
    for (xcb_window_t w : tops) {
        if (!framed.count(w) && !atRoot.count(w)) {
            others.push_back({w, xcb_get_window_attributes(c, w), x.requestProperty(w, x.atoms().WM_STATE, 2),
                              xcb_query_tree(c, w)});
        }
    }
    // The stacking order, topmost first. A mapped window without WM_STATE that holds no known
    // client is looked into in round 4: a frame of a client not on the list, or a client
    // itself where no window manager runs.
    struct Slot {
        xcb_window_t id;
        std::vector<std::pair<xcb_window_t, xcb_get_property_cookie_t>> inside;
    };
    std::vector<Slot> order;
    order.reserve(tops.size());
    auto other = others.rbegin();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        const xcb_window_t w = *it;
        if (auto f = framed.find(w); f != framed.end()) {
            for (xcb_window_t client : f->second) order.push_back({client, {}});
            continue;
        }
        if (atRoot.count(w)) {
            order.push_back({w, {}});
            continue;
        }
        const Top& t = *other++;
        auto attributes = x.reply(xcb_get_window_attributes_reply, t.attributes);
        auto wmState = x.property(t.wmState);
        auto subtree = x.reply(xcb_query_tree_reply, t.tree);
        if (!attributes || attributes->override_redirect ||
            attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY) {
            continue;  // gone, or not a client window (menus, tooltips, helpers)
        }
        Slot slot{w, {}};
        if (wmStateOf(x, wmState.get()) == kNoWmState && attributes->map_state != XCB_MAP_STATE_UNMAPPED) {
            const auto inner = children(subtree.get());
            for (auto in = inner.rbegin(); in != inner.rend(); ++in) {
                slot.inside.emplace_back(*in, x.requestProperty(*in, x.atoms().WM_STATE, 2));
            }
        }
        order.push_back(std::move(slot));
    }

    // Round 4: the facts of the windows met at the root, and the frames' children.
    for (const Slot& s : order) {
        if (s.inside.empty()) probes.send(s.id);
    }
    probes.read();
    std::vector<xcb_window_t> ids;
    ids.reserve(order.size() + known.size());
    for (Slot& s : order) {
        bool found = false;
        for (auto& [child, cookie] : s.inside) {
            if (wmStateOf(x, x.property(cookie).get()) != kNoWmState) {
                ids.push_back(child);
                probes.send(child);
                found = true;
            }
        }
        if (!found) {
            ids.push_back(s.id);  // a mapped window with nothing managed inside is the client
            probes.send(s.id);
        }
    }
    // Round 5, only when frames had to be looked into.
    probes.read();

    // Known clients found nowhere above (deeper in a frame) come after the rest.
    const std::unordered_set<xcb_window_t> placed(ids.begin(), ids.end());
    for (xcb_window_t w : known) {
        if (!placed.count(w)) ids.push_back(w);
    }

    std::vector<TopLevel> result;
    result.reserve(ids.size());
    std::unordered_set<xcb_window_t> seen;
    for (xcb_window_t w : ids) {
        auto f = facts.find(w);
        if (f == facts.end() || !seen.insert(w).second) continue;
        if (!f->second.exists || f->second.overrideRedirect || f->second.inputOnly) {
            tracker.forget(w);
            continue;
        }
        const bool visible = tracker.visible(w, f->second);
        // Toolkits keep unmapped helper windows with titles (client leaders, selection
        // owners) that were never an application window: they carry no WM_CLASS. Unless we
        // withdrew them ourselves, they are no task.
        if (!visible && wanted.wmClass && f->second.instanceName.empty() && f->second.className.empty() &&
            !tracker.withdrawn().count(w))
            continue;
        result.push_back({w, std::move(f->second), visible});
    }
    return result;
}

}  // namespace wendrix::x11
