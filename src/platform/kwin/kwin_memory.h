// What a hidden window was like before the program hid it (minimized, and its three skip
// flags), kept in a small file of the user's session ($XDG_RUNTIME_DIR/wendrix/kwin-hidden),
// keyed by KWin's internal id of the window. The file outlives the program (even a kill -9)
// and lasts as long as the session; KWin's ids are not reused, so entries of windows that are
// gone are dropped when the file is next written. Writes are whole and atomic, under a lock.
#pragma once

#include <chrono>
#include <optional>
#include <set>
#include <string>

namespace wendrix::kwin {

// How long a call waits for another instance of the program to let go of the file's lock: as
// long as the Wayland backends wait for an answer of their desktop.
constexpr std::chrono::milliseconds kLockPatience{5000};

struct Earlier {
    bool minimized = false;
    bool skipTaskbar = false;
    bool skipSwitcher = false;
    bool skipPager = false;
};

class Memory {
public:
    explicit Memory(std::string path) : path_(std::move(path)) {}

    // Keeps a window's earlier values. Ids are KWin's ("{uuid}"); anything else is refused
    // (std::runtime_error), as is a file that cannot be written. Every call opens only a
    // regular file (anything else in the file's place is refused, never waited on) and waits
    // at most kLockPatience for the lock, then fails (RuntimeError) naming the lock.
    void remember(const std::string& id, const Earlier& earlier, const std::set<std::string>& liveIds = {});
    std::optional<Earlier> recall(const std::string& id) const;
    void forget(const std::string& id);

    const std::string& path() const { return path_; }
    static bool validId(const std::string& id);

private:
    std::string path_;
};

}  // namespace wendrix::kwin
