// What the windows the program hid were like before (minimized or not), and the mark of each
// hide, kept in a small file of the user's session ($XDG_RUNTIME_DIR/wendrix/wlr-hidden), so
// that a later run (even after a kill -9) lists them as hidden and restores them. A window is
// named by its ext-foreign-toplevel identifier, which the compositor gives no other window;
// where the compositor offers none, by its app id and title. Entries of windows that are gone
// are dropped when the file is next written. Writes are whole and atomic, under a lock.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace wendrix::wlr {

struct Hidden {
    std::string identifier;  // "" when the compositor gives none
    std::string appId;
    std::string title;
    bool minimized = false;  // before the hide
    std::uint64_t mark = 0;  // grows with every hide, across runs
};

// The names of a window now, to find its entry.
struct Names {
    std::string identifier, appId, title;
};

class Memory {
public:
    explicit Memory(std::string path) : path_(std::move(path)) {}

    // Keeps a window's earlier state under the next mark, and answers that mark. Entries of
    // other windows not among `kept` (those still minimized) are dropped. Throws
    // std::runtime_error when the file cannot be written.
    std::uint64_t remember(const Names& window, bool minimized, const std::vector<Names>& kept);
    // Every entry, as the file has it now.
    std::vector<Hidden> entries() const;
    void forget(const Names& window);

    // Whether an entry stands for this window: the same identifier where both have one, else
    // the same app id and title.
    static bool matches(const Hidden& entry, const Names& window);
    static const Hidden* find(const std::vector<Hidden>& entries, const Names& window);
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The folder for the program's files of this session: $XDG_RUNTIME_DIR/wendrix (else one of
// ours in the temporary folder), mode 700. Throws std::runtime_error.
std::string stateFolder();

}  // namespace wendrix::wlr
