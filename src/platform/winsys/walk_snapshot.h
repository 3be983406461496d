// One walk of the top-level windows, taken at GW_HWNDFIRST (or GW_HWNDLAST) from a desktop
// that can only list its windows all at once (a compositor asked over D-Bus): the walk's
// later GW_HWNDNEXT/GW_HWNDPREV and the reads of the windows it met answer from that list
// while it is young, so a walk costs one request, not one a window.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/winsys/win_constants.h"
#include "platform/winsys/win_types.h"

namespace wendrix {

// Entry: any record with a `HWND handle`.
template <class Entry>
class WalkSnapshot {
public:
    explicit WalkSnapshot(std::chrono::milliseconds lifetime) : lifetime_(lifetime) {}

    // GW_HWNDFIRST / GW_HWNDLAST: the walk starts over from these entries, topmost first.
    HWND start(std::vector<Entry> entries, UINT cmd) {
        entries_ = std::move(entries);
        index_.clear();
        for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].handle, i);
        live_ = true;
        taken_ = std::chrono::steady_clock::now();
        if (entries_.empty()) return 0;
        return cmd == GW_HWNDFIRST ? entries_.front().handle : entries_.back().handle;
    }
    // GW_HWNDNEXT / GW_HWNDPREV from a window of the walk; 0 at its end, which ends the walk:
    // later calls see the desktop as it is then.
    HWND step(HWND from, UINT cmd) {
        auto it = index_.find(from);
        if (it == index_.end()) return 0;
        const size_t i = it->second;
        if (cmd == GW_HWNDPREV) return i > 0 ? entries_[i - 1].handle : 0;
        if (i + 1 < entries_.size()) return entries_[i + 1].handle;
        live_ = false;
        return 0;
    }
    // The walk's record of a window, while the walk is live and young; else null.
    const Entry* find(HWND hwnd) {
        if (!live_) return nullptr;
        if (std::chrono::steady_clock::now() - taken_ > lifetime_) {
            live_ = false;
            return nullptr;
        }
        auto it = index_.find(hwnd);
        return it == index_.end() ? nullptr : &entries_[it->second];
    }
    // The desktop changed under the walk (our own request did it): read afresh from now on.
    void invalidate() {
        live_ = false;
        taken_ = {};
    }
    // The last walk's entries while they are young, whether or not the walk has reached its
    // end (a read-ahead that follows the walk takes them); null once they are old or the
    // desktop changed.
    const std::vector<Entry>* recent() const {
        if (taken_ == std::chrono::steady_clock::time_point{}) return nullptr;
        if (std::chrono::steady_clock::now() - taken_ > lifetime_) return nullptr;
        return &entries_;
    }

private:
    std::chrono::milliseconds lifetime_;
    std::vector<Entry> entries_;
    std::map<HWND, size_t> index_;
    bool live_ = false;
    std::chrono::steady_clock::time_point taken_;
};

// GetWindowTextA's copy: at most maxCount - 1 bytes of the title and a NUL; the bytes copied.
inline int copyWindowTitle(const std::string& title, char* buffer, int maxCount) {
    if (!buffer || maxCount <= 0) return 0;
    const size_t n = std::min(title.size(), static_cast<size_t>(maxCount - 1));
    std::memcpy(buffer, title.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

}  // namespace wendrix
