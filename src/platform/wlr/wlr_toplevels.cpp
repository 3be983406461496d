/*
 * Mirrors the compositor's windows in a list of records, fed by two Wayland protocols, and sends
 * requests back for them. Events arrive only while a roundtrip runs: the listeners gather a
 * window's news in its pending half, and the "done" event makes it the shown half that callers get
 * copies of. The wlroots protocol supplies states and control, the ext protocol a lasting
 * identifier; pair() joins the two views by title and app id. If only the ext protocol is there,
 * its windows become records that can be listed but not controlled. Closed windows are just marked
 * by the listeners and are removed by purge() once the roundtrip is over.
 */
#include "platform/wlr/wlr_toplevels.h"

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <stdexcept>

#include "ext-foreign-toplevel-list-v1-client-protocol.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace wendrix::wlr {

namespace {

// A monitor's place and size. The listener holds this object's address, and records refer to it by
// its proxy.
struct Output {
    wl_output* proxy = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
};

struct Record;

// One window of the ext protocol, until it is paired with its record.
struct Listed {
    // The way back from a listener, which is given only this object, to the lists it must change.
    Connection::State* state = nullptr;
    ext_foreign_toplevel_handle_v1* handle = nullptr;
    std::string title, appId, identifier;
    // Set by the first "done"; until then the title, app id and identifier may be partial, and
    // pair() passes the window over.
    bool complete = false;
    bool closed = false;
    // Points into State::records, so it must be cleared before that record is erased; purge() sees
    // to it.
    Record* record = nullptr;
};

// One window as the wlroots protocol (or, without it, the ext protocol) tells it.
struct Record {
    Connection::State* state = nullptr;
    Toplevel shown;    // as of its last complete batch
    Toplevel pending;  // the batch being told
    bool complete = false;
    bool closed = false;
    // The output the window entered last, or null. It takes effect at once and not with the batch,
    // and is only compared with the outputs' proxies.
    wl_output* output = nullptr;
    // Null for a record made from the ext protocol and after the window has closed; the requests
    // refuse such a record.
    zwlr_foreign_toplevel_handle_v1* handle = nullptr;
};

}  // namespace

// What the listeners and the Connection methods share. Outputs, records and listed windows are in
// std::list because their addresses are given to libwayland as listener data and kept in
// Listed::record: adding or removing others must not move them.
struct Connection::State {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    zwlr_foreign_toplevel_manager_v1* manager = nullptr;
    ext_foreign_toplevel_list_v1* list = nullptr;
    Offer offer;
    std::list<Output> outputs;
    std::list<Record> records;
    std::list<Listed> listed;
    // Serials start at 1 and are not reused within a connection, so an old serial finds nothing
    // rather than another window.
    std::uint64_t nextSerial = 1;
    // Counts activations to give them an order; it is not a time.
    std::uint64_t activations = 0;

    // Starts a record that is not listed yet: complete stays false until its first batch ends. The
    // serial and the controllable flag are put in the pending half and reach the shown half with
    // that batch.
    Record& newRecord() {
        records.emplace_back();
        Record& r = records.back();
        r.state = this;
        r.pending.serial = nextSerial++;
        r.pending.controllable = manager != nullptr;
        return r;
    }

    // A record's batch is complete: it becomes what is listed.
    void commit(Record& r) {
        // Only the change from inactive to active counts, so a new title for the active window
        // leaves its number alone. If A, then B, then A again is activated, B has 2 and A has 3,
        // and A is the most recent.
        if (r.pending.activated && !r.shown.activated) r.pending.activatedAt = ++activations;
        // The pending half is copied, not emptied: the next batch may bring only a new title, and
        // the rest must still be there.
        r.shown = r.pending;
        r.complete = true;
        // A new title or app id may be the one a listed window was waiting for.
        pair();
    }

    // Each complete window of the ext protocol gets the first complete record without an
    // identifier that has its title and app id, in the order of arrival.
    void pair() {
        for (Listed& l : listed) {
            if (l.record || !l.complete || l.closed) continue;
            for (Record& r : records) {
                if (!r.complete || r.closed || !r.shown.identifier.empty()) continue;
                if (r.shown.title != l.title || r.shown.appId != l.appId) continue;
                // Both halves get the identifier, as the next commit() copies pending over shown
                // and would otherwise wipe it out. Of two windows with equal names, the first one
                // listed takes the first record, which then no longer has an empty identifier, and
                // the second takes the next.
                r.shown.identifier = r.pending.identifier = l.identifier;
                l.record = &r;
                break;
            }
        }
    }

    // Drops the windows that are gone (never while events are being read).
    void purge() {
        // References to closed records are cleared before the records are erased, or they would
        // dangle.
        for (Listed& l : listed) {
            if (l.record && l.record->closed) l.record = nullptr;
        }
        records.remove_if([](const Record& r) { return r.closed; });
        listed.remove_if([](const Listed& l) { return l.closed; });
    }

    // A window on no known output is given the first one; null only if there are no outputs at
    // all.
    const Output* outputOf(const Record& r) const {
        for (const Output& o : outputs) {
            if (o.proxy == r.output) return &o;
        }
        return outputs.empty() ? nullptr : &outputs.front();
    }

    // The pointer is good only until the next sync(), whose purge may erase the record.
    Record* record(std::uint64_t serial) {
        for (Record& r : records) {
            if (r.complete && !r.closed && r.shown.serial == serial) return &r;
        }
        return nullptr;
    }
};

namespace {

using State = Connection::State;

// --- the wlroots protocol ------------------------------------------------------------------------

const zwlr_foreign_toplevel_handle_v1_listener kHandleListener = {
    .title = [](void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
        static_cast<Record*>(data)->pending.title = title ? title : "";
    },
    .app_id = [](void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
        static_cast<Record*>(data)->pending.appId = appId ? appId : "";
    },
    .output_enter = [](void* data, zwlr_foreign_toplevel_handle_v1*, wl_output* output) {
        static_cast<Record*>(data)->output = output;
    },
    .output_leave = [](void* data, zwlr_foreign_toplevel_handle_v1*, wl_output* output) {
        auto* r = static_cast<Record*>(data);
        // When a window moves, the new output's enter may come before the old one's leave. After
        // enter A, enter B, leave A the window is still on B.
        if (r->output == output) r->output = nullptr;
    },
    .state = [](void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
        Toplevel& t = static_cast<Record*>(data)->pending;
        // The event carries the full set of states, so one that is not in the array is off.
        t.minimized = t.activated = t.maximized = t.fullscreen = false;
        const auto* values = static_cast<const std::uint32_t*>(states->data);
        // The array's size is in bytes: 8 bytes hold two states.
        for (size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i) {
            switch (values[i]) {
            case ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MAXIMIZED: t.maximized = true; break;
            case ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED: t.minimized = true; break;
            case ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED: t.activated = true; break;
            case ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_FULLSCREEN: t.fullscreen = true; break;
            default: break;
            }
        }
    },
    .done = [](void* data, zwlr_foreign_toplevel_handle_v1*) {
        auto* r = static_cast<Record*>(data);
        r->state->commit(*r);
    },
    .closed = [](void* data, zwlr_foreign_toplevel_handle_v1* handle) {
        auto* r = static_cast<Record*>(data);
        // The record stays in the list until purge(), since the loop or pairing at work may still
        // refer to it. With the handle null, neither a request nor the destructor touches the
        // destroyed proxy.
        r->closed = true;
        r->handle = nullptr;
        zwlr_foreign_toplevel_handle_v1_destroy(handle);
    },
    .parent = [](void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {},
};

const zwlr_foreign_toplevel_manager_v1_listener kManagerListener = {
    .toplevel = [](void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle) {
        // The record must be in the list before the listener is added, because its address there
        // is what the handle's events will bring back.
        Record& r = static_cast<State*>(data)->newRecord();
        r.handle = handle;
        zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kHandleListener, &r);
    },
    .finished = [](void* data, zwlr_foreign_toplevel_manager_v1* manager) {
        auto* s = static_cast<State*>(data);
        // The cleared pointer keeps the destructor from using a manager that is already destroyed.
        if (s->manager == manager) s->manager = nullptr;
        zwlr_foreign_toplevel_manager_v1_destroy(manager);
    },
};

// --- the ext protocol ----------------------------------------------------------------------------

// Without the wlroots protocol, the ext protocol's windows are the records themselves.
void listOnly(Listed& l) {
    // With the wlroots manager bound this does nothing, as the records then come from its own
    // handles and pair() adds the identifiers.
    State& s = *l.state;
    if (s.manager) return;
    if (!l.record) {
        // Made once for a window; a later "done" updates the same record, so its serial stays the
        // same.
        Record& r = s.newRecord();
        l.record = &r;
    }
    Toplevel& t = l.record->pending;
    t.title = l.title;
    t.appId = l.appId;
    t.identifier = l.identifier;
    // Published without commit(): this protocol tells no activation to count, and the identifier
    // is already known, so there is nothing to pair.
    l.record->shown = t;
    l.record->complete = true;
}

const ext_foreign_toplevel_handle_v1_listener kListedListener = {
    .closed = [](void* data, ext_foreign_toplevel_handle_v1* handle) {
        auto* l = static_cast<Listed*>(data);
        l->closed = true;
        l->handle = nullptr;
        // Without the manager this event is the only news of the window's end, so it closes the
        // record too. With it, the record waits for the "closed" of its own handle.
        if (!l->state->manager && l->record) l->record->closed = true;
        ext_foreign_toplevel_handle_v1_destroy(handle);
    },
    .done = [](void* data, ext_foreign_toplevel_handle_v1*) {
        auto* l = static_cast<Listed*>(data);
        l->complete = true;
        if (l->state->manager) {
            // The title and app id may have become equal to a record's only now. Whichever
            // protocol finishes its batch last brings the pair together.
            l->state->pair();
        } else {
            listOnly(*l);
        }
    },
    .title = [](void* data, ext_foreign_toplevel_handle_v1*, const char* title) {
        static_cast<Listed*>(data)->title = title ? title : "";
    },
    .app_id = [](void* data, ext_foreign_toplevel_handle_v1*, const char* appId) {
        static_cast<Listed*>(data)->appId = appId ? appId : "";
    },
    .identifier = [](void* data, ext_foreign_toplevel_handle_v1*, const char* identifier) {
        static_cast<Listed*>(data)->identifier = identifier ? identifier : "";
    },
};

const ext_foreign_toplevel_list_v1_listener kListListener = {
    .toplevel = [](void* data, ext_foreign_toplevel_list_v1*, ext_foreign_toplevel_handle_v1* handle) {
        auto* s = static_cast<State*>(data);
        s->listed.emplace_back();
        Listed& l = s->listed.back();
        l.state = s;
        l.handle = handle;
        ext_foreign_toplevel_handle_v1_add_listener(handle, &kListedListener, &l);
    },
    .finished = [](void* data, ext_foreign_toplevel_list_v1* list) {
        auto* s = static_cast<State*>(data);
        if (s->list == list) s->list = nullptr;
        ext_foreign_toplevel_list_v1_destroy(list);
    },
};

// --- outputs and globals -------------------------------------------------------------------------

const wl_output_listener kOutputListener = {
    .geometry = [](void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*,
                   const char*, int32_t) {
        auto* o = static_cast<Output*>(data);
        o->x = x;
        o->y = y;
    },
    .mode = [](void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
        // An output may announce several modes; only the current one tells its size.
        if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
        auto* o = static_cast<Output*>(data);
        o->width = width;
        o->height = height;
    },
    .done = [](void*, wl_output*) {},
    .scale = [](void*, wl_output*, int32_t) {},
    .name = [](void*, wl_output*, const char*) {},
    .description = [](void*, wl_output*, const char*) {},
};

// Probing reads the offer only; a connection binds what it uses.
struct Globals {
    State* state = nullptr;  // null: only probing
    Offer offer;
};

// Serves both probe() and the constructor. The offer is noted in either case, while binding needs
// a State; of the manager, the list and the seat only the first one announced is bound.
const wl_registry_listener kRegistryListener = {
    .global = [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        auto* g = static_cast<Globals*>(data);
        State* s = g->state;
        if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0) {
            g->offer.managerVersion = version;
            if (s && !s->manager) {
                // The version bound is the lower of the compositor's and 3, whose last event,
                // "parent", has a handler above. A compositor at 2 gives 2, one at 5 gives 3, and
                // no event without a handler can arrive.
                const uint32_t v = std::min<uint32_t>(version, 3);
                s->manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(
                    wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface, v));
                zwlr_foreign_toplevel_manager_v1_add_listener(s->manager, &kManagerListener, s);
            }
        } else if (std::strcmp(interface, ext_foreign_toplevel_list_v1_interface.name) == 0) {
            g->offer.listVersion = version;
            if (s && !s->list) {
                s->list = static_cast<ext_foreign_toplevel_list_v1*>(
                    wl_registry_bind(registry, name, &ext_foreign_toplevel_list_v1_interface, 1));
                ext_foreign_toplevel_list_v1_add_listener(s->list, &kListListener, s);
            }
        } else if (std::strcmp(interface, wl_seat_interface.name) == 0) {
            g->offer.seat = true;
            if (s && !s->seat) {
                // The seat needs no listener: it is only passed along when a window is activated.
                s->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
            }
        } else if (std::strcmp(interface, wl_output_interface.name) == 0 && s) {
            // Every output is bound, for windows may be on any of them. The entry is added first
            // so that the listener gets its final address.
            s->outputs.emplace_back();
            Output& o = s->outputs.back();
            // Version 2 at most, which brings "done" and "scale"; the handlers for "name" and
            // "description" belong to later versions and are not called.
            o.proxy = static_cast<wl_output*>(
                wl_registry_bind(registry, name, &wl_output_interface, std::min<uint32_t>(version, 2)));
            wl_output_add_listener(o.proxy, &kOutputListener, &o);
        }
    },
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};

}  // namespace

// An empty result means that the display could not be reached or read; an Offer with nothing set
// means that it answered and has none of these.
std::optional<Offer> probe(const char* display) {
    wl_display* d = wl_display_connect(display);
    if (!d) return std::nullopt;
    Globals g;
    wl_registry* registry = wl_display_get_registry(d);
    wl_registry_add_listener(registry, &kRegistryListener, &g);
    // One roundtrip is enough, as the compositor announces its globals before it answers.
    // Everything is closed again before g, which the listener writes to, goes out of scope.
    const bool read = wl_display_roundtrip(d) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(d);
    if (!read) return std::nullopt;
    return g.offer;
}

Connection::Connection(const char* display) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.display = wl_display_connect(display);
    if (!s.display) throw std::runtime_error("cannot connect to the Wayland display");
    Globals g;
    g.state = &s;
    s.registry = wl_display_get_registry(s.display);
    wl_registry_add_listener(s.registry, &kRegistryListener, &g);
    // The globals, then the windows (announced on binding), then their first batches.
    for (int i = 0; i < 3; ++i) {
        if (wl_display_roundtrip(s.display) < 0) {
            throw std::runtime_error("the Wayland display closed the connection");
        }
        // The listener writes to g, which ends with the constructor, so the registry has to go
        // before that. What was bound through it lives on.
        if (i == 0) {
            offer_ = g.offer;
            wl_registry_destroy(s.registry);  // the registry's later news is not needed
            s.registry = nullptr;
        }
    }
    // A window may have closed during these roundtrips; no events are being read now, so it can be
    // dropped.
    s.purge();
    // Either protocol alone will do: this fails only when both are absent.
    if (!s.manager && !s.list) {
        throw std::runtime_error("this Wayland desktop offers neither zwlr_foreign_toplevel_manager_v1 nor "
                                 "ext_foreign_toplevel_list_v1");
    }
}

// The proxies go before the connection they belong to. Handles of closed windows are null, having
// been destroyed by their own "closed" event, and the flush sends the last requests before the
// disconnect.
Connection::~Connection() {
    State& s = *state_;
    if (!s.display) return;
    for (Record& r : s.records) {
        if (r.handle) zwlr_foreign_toplevel_handle_v1_destroy(r.handle);
    }
    for (Listed& l : s.listed) {
        if (l.handle) ext_foreign_toplevel_handle_v1_destroy(l.handle);
    }
    if (s.manager) zwlr_foreign_toplevel_manager_v1_stop(s.manager);
    if (s.list) ext_foreign_toplevel_list_v1_destroy(s.list);
    if (s.seat) wl_seat_destroy(s.seat);
    for (Output& o : s.outputs) wl_output_destroy(o.proxy);
    wl_display_flush(s.display);
    wl_display_disconnect(s.display);
}

// The compositor answers a roundtrip after handling what was sent before it, so on return the
// earlier requests have been received and the events sent up to then are in the records. A request
// may still take effect later, which is what waitUntil() is for. Pointers to records do not
// outlast this call.
void Connection::sync() {
    if (wl_display_roundtrip(state_->display) < 0) {
        throw std::runtime_error("the Wayland connection was lost");
    }
    state_->purge();
}

bool Connection::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The condition is tested after fresh news and at least once, even with a timeout of 0.
        sync();
        if (condition()) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        // The cast drops fractions, so less than a millisecond left counts as none and ends the
        // wait.
        if (left.count() <= 0) return false;
        // Events the compositor sends of its own accord: wait for them (or a short while).
        pollfd fd{wl_display_get_fd(state_->display), POLLIN, 0};
        // The poll only waits; the events are read by the next sync(), so its result does not
        // matter. With 50 ms left it waits 20 at most, with 5 left only 5, so that the condition
        // is tested again even when no event comes.
        poll(&fd, 1, static_cast<int>(std::min<long>(left.count(), 20)));
    }
}

// Gives copies, in the order the windows were announced; sorting by activation is left to the
// caller.
std::vector<Toplevel> Connection::toplevels() const {
    std::vector<Toplevel> out;
    for (const Record& r : state_->records) {
        if (!r.complete || r.closed) continue;
        Toplevel t = r.shown;
        // The protocols tell no window position, so the rectangle is that of the whole output.
        // With no output the fields stay as they are in the record.
        if (const Output* o = state_->outputOf(r)) {
            t.x = o->x;
            t.y = o->y;
            t.width = o->width;
            t.height = o->height;
        }
        out.push_back(std::move(t));
    }
    return out;
}

// Returns a copy, which stays usable after a later sync() has dropped the window.
std::optional<Toplevel> Connection::find(std::uint64_t serial) const {
    for (const Toplevel& t : toplevels()) {
        if (t.serial == serial) return t;
    }
    return std::nullopt;
}

// True means only that the request was sent: the flush does not wait for an answer, and the shown
// state changes when the compositor reports it. False for a serial that is unknown or closed, or a
// window known through the ext protocol alone.
bool Connection::setMinimized(std::uint64_t serial, bool minimized) {
    Record* r = state_->record(serial);
    if (!r || !r->handle) return false;
    if (minimized) {
        zwlr_foreign_toplevel_handle_v1_set_minimized(r->handle);
    } else {
        zwlr_foreign_toplevel_handle_v1_unset_minimized(r->handle);
    }
    wl_display_flush(state_->display);
    return true;
}

bool Connection::activate(std::uint64_t serial) {
    Record* r = state_->record(serial);
    // The protocol's activate request names a seat, so without one no window can be activated.
    if (!r || !r->handle || !state_->seat) return false;
    zwlr_foreign_toplevel_handle_v1_activate(r->handle, state_->seat);
    wl_display_flush(state_->display);
    return true;
}

// Asks the window to close, which it may put off or refuse. The record stays listed until the
// compositor reports the window closed.
bool Connection::close(std::uint64_t serial) {
    Record* r = state_->record(serial);
    if (!r || !r->handle) return false;
    zwlr_foreign_toplevel_handle_v1_close(r->handle);
    wl_display_flush(state_->display);
    return true;
}

}  // namespace wendrix::wlr
