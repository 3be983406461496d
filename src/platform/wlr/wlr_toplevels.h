// The compositor's list of top-level windows through the foreign-toplevel protocols, over a
// Wayland connection of our own (libwayland-client):
//
//   zwlr_foreign_toplevel_manager_v1  (wlroots' protocol) each window's title, app id and
//                                      state (minimized, activated ...), and the requests to
//                                      minimize, unminimize, activate (on a wl_seat) and close
//   ext_foreign_toplevel_list_v1       (the common one) each window's title, app id and an
//                                      identifier that the compositor never gives another
//                                      window, so that a later run finds the same window
//
// Both protocols send a window's changes in a batch that its `done` closes; a window is listed
// once its first batch is complete. The two protocols name a window by objects of their own:
// a window of one is paired with the window of the other that has the same title and app id,
// in the order the compositor announced them (it announces each window on both at once).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wendrix::wlr {

struct Toplevel {
    std::uint64_t serial = 0;  // ours, for the life of the connection, in order of arrival
    std::string title;
    std::string appId;
    std::string identifier;    // the ext-foreign-toplevel identifier; "" when not known
    bool minimized = false, activated = false, maximized = false, fullscreen = false;
    std::uint64_t activatedAt = 0;  // when it was last activated, as a count of activations
    bool controllable = false;      // the wlroots protocol has it: it can be changed
    int x = 0, y = 0, width = 0, height = 0;  // the output it is on (the protocols give no more)
};

// What a compositor offers, read from its globals.
struct Offer {
    std::uint32_t managerVersion = 0;  // zwlr_foreign_toplevel_manager_v1; 0: not offered
    std::uint32_t listVersion = 0;     // ext_foreign_toplevel_list_v1; 0: not offered
    bool seat = false;
    bool any() const { return managerVersion != 0 || listVersion != 0; }
};

// Connects to the Wayland display (null: $WAYLAND_DISPLAY) and reads its globals; nullopt
// when there is no display to connect to.
std::optional<Offer> probe(const char* display = nullptr);

class Connection {
public:
    // Throws std::runtime_error when the display cannot be reached or offers neither protocol.
    explicit Connection(const char* display = nullptr);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const Offer& offer() const { return offer_; }
    // Reads what has come and waits until the compositor has answered every request so far.
    // Throws std::runtime_error when the connection is lost.
    void sync();
    // Reads events until the condition holds or the time is up; whether it holds.
    bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);
    // The windows whose first batch is complete, in the order the compositor announced them,
    // as of the last sync.
    std::vector<Toplevel> toplevels() const;
    std::optional<Toplevel> find(std::uint64_t serial) const;
    // The requests; false when the window is gone or cannot be changed (listed by the ext
    // protocol only, or no seat to activate it on). Sent at once; their effect comes later.
    bool setMinimized(std::uint64_t serial, bool minimized);
    bool activate(std::uint64_t serial);
    bool close(std::uint64_t serial);

    struct State;

private:
    std::unique_ptr<State> state_;
    Offer offer_;
};

}  // namespace wendrix::wlr
