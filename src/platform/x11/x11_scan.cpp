#include "platform/x11/x11_scan.h"

#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <span>

#include "platform/x11/x11_placement.h"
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
    if (wanted.attributes) attributes_ = xcb_get_window_attributes(c, w);
    wmState_ = x.requestProperty(w, x.atoms().WM_STATE, 2);
    if (wanted.title) {
        netWmName_ = x.requestProperty(w, x.ewmh()->_NET_WM_NAME, kTitleLongs);
        wmName_ = x.requestProperty(w, XCB_ATOM_WM_NAME, kTitleLongs);
    }
    if (wanted.wmClass) wmClass_ = x.requestProperty(w, XCB_ATOM_WM_CLASS, 1024);
    if (wanted.windowType) type_ = x.requestProperty(w, x.ewmh()->_NET_WM_WINDOW_TYPE, 64);
    if (wanted.traces) {
        mark_ = x.requestProperty(w, x.atoms().WENDRIX_HIDDEN, 2);
        restore_ = x.requestProperty(w, x.atoms().WENDRIX_RESTORE, 1);
        extents_ = x.requestProperty(w, x.ewmh()->_NET_FRAME_EXTENTS, 1);
        desktop_ = x.requestProperty(w, x.ewmh()->_NET_WM_DESKTOP, 1);
    }
}

WindowFacts Probe::read(Connection& x) {
    WindowFacts f;
    Reply<xcb_get_window_attributes_reply_t> attributes;
    if (wanted_.attributes) attributes = x.reply(xcb_get_window_attributes_reply, attributes_);
    auto wmState = x.property(wmState_);
    Reply<xcb_get_property_reply_t> netWmName, wmName, wmClass, type;
    if (wanted_.title) {
        netWmName = x.property(netWmName_);
        wmName = x.property(wmName_);
    }
    if (wanted_.wmClass) wmClass = x.property(wmClass_);
    if (wanted_.windowType) type = x.property(type_);
    Reply<xcb_get_property_reply_t> mark, restore, extents, desktop;
    if (wanted_.traces) {
        mark = x.property(mark_);
        restore = x.property(restore_);
        extents = x.property(extents_);
        desktop = x.property(desktop_);
    }
    if (wanted_.attributes ? !attributes : !wmState) return f;  // gone

    f.exists = true;
    if (attributes) {
        f.overrideRedirect = attributes->override_redirect != 0;
        f.inputOnly = attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY;
        f.mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    }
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
    if (wanted_.traces) {
        auto present = [](const Reply<xcb_get_property_reply_t>& r) { return r && r->type != XCB_NONE; };
        f.tracesRead = true;
        f.hiddenMark = hiddenMarkOf(mark.get());
        if (!f.hiddenMark && present(restore)) f.hiddenMark = 1;
        f.everManaged = (wmState && wmState->type != XCB_NONE) || present(extents) || present(desktop);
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
    // Withdrawn by another run of the program, the window manager not caught up yet.
    if (facts.hiddenMark && !facts.mapped && !mapRequested_.count(w)) return false;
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

bool managedState(int wmState) { return wmState == kNormalState || wmState == kIconicState; }

// Requests sent in one round and read back in the order they were sent: XCB finds a reply
// at once only then (out of order, each read searches past every unread reply).
class Round {
public:
    explicit Round(Connection& x) : x_(x) {}
    void probe(xcb_window_t w, Wanted wanted) {
        probes_.push_back({w, wanted.attributes, Probe{}});
        probes_.back().probe.send(x_, w, wanted);
    }
    // Reads the replies into facts; a window's facts are replaced, except its attributes
    // when its probe did not ask for them (they were read before).
    void read(std::unordered_map<xcb_window_t, WindowFacts>& facts) {
        for (Sent& s : probes_) {
            WindowFacts f = s.probe.read(x_);
            if (!s.attributes) {
                if (auto it = facts.find(s.id); it != facts.end()) {
                    f.mapped = it->second.mapped;
                    f.overrideRedirect = it->second.overrideRedirect;
                    f.inputOnly = it->second.inputOnly;
                }
            }
            facts[s.id] = std::move(f);
        }
        probes_.clear();
    }

private:
    struct Sent {
        xcb_window_t id;
        bool attributes;
        Probe probe;
    };
    Connection& x_;
    std::vector<Sent> probes_;
};

}  // namespace

std::vector<TopLevel> scanTopLevels(Connection& x, Tracker& tracker, Wanted wanted,
                                    const std::unordered_set<xcb_window_t>& kept) {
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
    const std::unordered_set<xcb_window_t> listed(clientList.begin(), clientList.end());
    std::vector<xcb_window_t> known(clientList.begin(), clientList.end());
    for (xcb_window_t w : tracker.withdrawn()) {
        if (!listed.count(w)) known.push_back(w);
    }
    const std::unordered_set<xcb_window_t> knownSet(known.begin(), known.end());

    // What each kind of window costs. A listed client is managed: its map state and class
    // say nothing the list does not (unless the class itself is asked for). A window we
    // withdrew is read whole: whether someone has mapped it again is its map state.
    Wanted listedWanted = wanted;
    listedWanted.attributes = false;
    Wanted withdrawnWanted = wanted;
    withdrawnWanted.attributes = true;
    withdrawnWanted.traces = true;
    // Outside the list: attributes read before, class and traces for the filter.
    Wanted otherWanted = wanted;
    otherWanted.attributes = false;
    otherWanted.wmClass = true;
    otherWanted.traces = true;
    Wanted foundWanted = otherWanted;
    foundWanted.attributes = true;

    // Round 2: the known clients, each with the frame it sits in (its parent).
    std::unordered_map<xcb_window_t, WindowFacts> facts;
    facts.reserve(known.size() + tops.size());
    struct Client {
        xcb_window_t id;
        Probe probe;
        xcb_query_tree_cookie_t tree;
    };
    std::vector<Client> clients;
    clients.reserve(known.size());
    for (xcb_window_t w : known) {
        clients.push_back({w, Probe{}, {}});
        clients.back().probe.send(x, w, tracker.withdrawn().count(w) ? withdrawnWanted : listedWanted);
        clients.back().tree = xcb_query_tree(c, w);
    }
    std::unordered_map<xcb_window_t, std::vector<xcb_window_t>> framed;  // frame -> its clients
    std::unordered_set<xcb_window_t> atRoot;                             // known, a root child
    for (Client& k : clients) {
        facts[k.id] = k.probe.read(x);
        auto r = x.reply(xcb_query_tree_reply, k.tree);
        if (!r) continue;  // gone
        if (r->parent == x.root()) {
            atRoot.insert(k.id);
        } else {
            framed[r->parent].push_back(k.id);
        }
    }
    clients.clear();

    // Round 3: what the root's other children are (withdrawn windows, the window manager's
    // own windows, frames of clients it does not list), and the map state of listed clients
    // that are not (or no longer) managed.
    std::vector<xcb_window_t> others;
    std::vector<xcb_get_window_attributes_cookie_t> otherCookies;
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {  // topmost first
        if (framed.count(*it) || atRoot.count(*it)) continue;
        others.push_back(*it);
        otherCookies.push_back(xcb_get_window_attributes(c, *it));
    }
    std::vector<std::pair<xcb_window_t, xcb_get_window_attributes_cookie_t>> unsure;
    for (xcb_window_t w : known) {
        const WindowFacts& f = facts[w];
        // A window the program withdrew (its mark) may still read as managed until the window
        // manager has taken note: its map state says what it is.
        if (f.exists && !tracker.withdrawn().count(w) && (!managedState(f.wmState) || f.hiddenMark)) {
            unsure.emplace_back(w, xcb_get_window_attributes(c, w));
        }
    }
    enum class Kind { Skip, Candidate, Frame };
    std::vector<Kind> kinds(others.size(), Kind::Skip);
    for (size_t i = 0; i < others.size(); ++i) {
        auto a = x.reply(xcb_get_window_attributes_reply, otherCookies[i]);
        if (!a || a->override_redirect || a->_class == XCB_WINDOW_CLASS_INPUT_ONLY) continue;  // gone, menus, helpers
        const bool mapped = a->map_state != XCB_MAP_STATE_UNMAPPED;
        kinds[i] = mapped ? Kind::Frame : Kind::Candidate;
        facts[others[i]].mapped = mapped;
    }
    for (auto& [w, cookie] : unsure) {
        auto a = x.reply(xcb_get_window_attributes_reply, cookie);
        if (!a) {
            facts[w].exists = false;
            continue;
        }
        facts[w].mapped = a->map_state != XCB_MAP_STATE_UNMAPPED;
        facts[w].overrideRedirect = a->override_redirect != 0;
        facts[w].inputOnly = a->_class == XCB_WINDOW_CLASS_INPUT_ONLY;
    }

    // Round 4: the unmapped ones are read like clients (with WM_CLASS: a toolkit's helper has
    // none); a mapped one that holds no known client is looked into: a frame of a client not
    // on the list, or a client itself where no window manager runs.
    Round round(x);
    for (size_t i = 0; i < others.size(); ++i) {
        if (kinds[i] == Kind::Candidate) round.probe(others[i], otherWanted);
    }
    std::vector<xcb_query_tree_cookie_t> lookCookies;
    for (size_t i = 0; i < others.size(); ++i) {
        if (kinds[i] == Kind::Frame) lookCookies.push_back(xcb_query_tree(c, others[i]));
    }
    round.read(facts);
    struct Look {
        xcb_window_t frame;
        std::vector<std::pair<xcb_window_t, xcb_get_property_cookie_t>> inside;  // topmost first
    };
    std::vector<Look> looks;
    {
        size_t next = 0;
        for (size_t i = 0; i < others.size(); ++i) {
            if (kinds[i] != Kind::Frame) continue;
            auto r = x.reply(xcb_query_tree_reply, lookCookies[next++]);
            if (!r) {
                kinds[i] = Kind::Skip;  // gone
                continue;
            }
            looks.push_back({others[i], {}});
            const auto inner = children(r.get());
            for (auto in = inner.rbegin(); in != inner.rend(); ++in) {
                looks.back().inside.emplace_back(*in, x.requestProperty(*in, x.atoms().WM_STATE, 2));
            }
        }
    }
    // Round 5, only when such windows were met: the windows found so.
    std::unordered_map<xcb_window_t, std::vector<xcb_window_t>> foundInside;
    for (Look& l : looks) {
        std::vector<xcb_window_t> found;
        for (auto& [child, cookie] : l.inside) {
            if (wmStateOf(x, x.property(cookie).get()) != kNoWmState) found.push_back(child);
        }
        if (found.empty()) found.push_back(l.frame);  // a mapped window with nothing managed inside
        for (xcb_window_t w : found) {
            if (!knownSet.count(w)) round.probe(w, w == l.frame ? otherWanted : foundWanted);
        }
        foundInside[l.frame] = std::move(found);
    }
    round.read(facts);

    // The stacking order, topmost first.
    std::vector<xcb_window_t> ids;
    ids.reserve(known.size() + others.size());
    {
        size_t i = 0;
        for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
            const xcb_window_t w = *it;
            if (auto f = framed.find(w); f != framed.end()) {
                ids.insert(ids.end(), f->second.begin(), f->second.end());
                continue;
            }
            if (atRoot.count(w)) {
                ids.push_back(w);
                continue;
            }
            const Kind kind = kinds[i++];
            if (kind == Kind::Candidate) {
                ids.push_back(w);
            } else if (kind == Kind::Frame) {
                if (auto in = foundInside.find(w); in != foundInside.end()) {
                    ids.insert(ids.end(), in->second.begin(), in->second.end());
                }
            }
        }
    }
    // Known clients found nowhere above (in an unmapped frame, or deeper) come after the rest.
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
        // withdrew them ourselves (this run or an earlier one), or the window manager lists
        // them, they are no task. Nor is, with or without WM_CLASS, a window that was never
        // managed.
        const bool ours = tracker.withdrawn().count(w) || f->second.hiddenMark || kept.count(w);
        if (!visible && !listed.count(w) && !ours &&
            ((f->second.instanceName.empty() && f->second.className.empty()) || f->second.neverTask()))
            continue;
        result.push_back({w, std::move(f->second), visible});
    }
    return result;
}

}  // namespace wendrix::x11
