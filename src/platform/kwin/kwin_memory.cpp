/*
 * Keeps the table in the file alone: each operation takes the lock, reads all of the file and
 * works on that copy, and remember and forget then write the whole table back. The lock spans both
 * the read and the write, so two processes that take it in turn do not lose each other's entries.
 */
#include "platform/kwin/kwin_memory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace wendrix::kwin {

namespace {

// Holds the lock file's lock for the life of the object.
class Lock {
public:
    // The lock sits on a file of its own because write replaces the data file by rename, and a
    // lock on the replaced file would not hold back a process that opens the new one.
    explicit Lock(const std::string& path) : fd_(open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ >= 0) flock(fd_, LOCK_EX);
    }
    ~Lock() {
        if (fd_ >= 0) close(fd_);
    }

private:
    int fd_;
};

using Table = std::map<std::string, Earlier>;

// One line per window: the id, a tab, and four 0/1 digits (minimized, skip taskbar, skip
// switcher, skip pager). Lines that do not have that form are left out.
Table read(const std::string& path) {
    Table table;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        const std::string id = line.substr(0, tab);
        const std::string bits = line.substr(tab + 1);
        if (!Memory::validId(id) || bits.size() != 4 || bits.find_first_not_of("01") != std::string::npos) continue;
        table[id] = Earlier{bits[0] == '1', bits[1] == '1', bits[2] == '1', bits[3] == '1'};
    }
    return table;
}

void write(const std::string& path, const Table& table) {
    // Beside the target, so that the rename stays within one file system and readers find either
    // the old table or the new one.
    const std::string temp = path + "." + std::to_string(getpid()) + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        for (const auto& [id, e] : table) {
            out << id << '\t' << (e.minimized ? '1' : '0') << (e.skipTaskbar ? '1' : '0')
                << (e.skipSwitcher ? '1' : '0') << (e.skipPager ? '1' : '0') << '\n';
        }
        // Flushed before the test, so that a failed write shows here and not after the rename.
        out.flush();
        if (!out) {
            std::remove(temp.c_str());
            throw std::runtime_error("cannot write " + temp);
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace

bool Memory::validId(const std::string& id) {
    // An accepted id holds no tab or line break, which the line format of read and write relies
    // on.
    if (id.size() < 3 || id.size() > 64 || id.front() != '{' || id.back() != '}') return false;
    for (size_t i = 1; i + 1 < id.size(); ++i) {
        const char c = id[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex && c != '-') return false;
    }
    return true;
}

void Memory::remember(const std::string& id, const Earlier& earlier, const std::set<std::string>& liveIds) {
    if (!validId(id)) throw std::runtime_error("not a window id of KWin");
    Lock lock(path_);
    Table table = read(path_);
    if (!liveIds.empty()) {
        for (auto it = table.begin(); it != table.end();) {
            it = liveIds.count(it->first) ? std::next(it) : table.erase(it);
        }
    }
    // Set after the pruning, so the entry stays even when liveIds lacks this id.
    table[id] = earlier;
    write(path_, table);
}

std::optional<Earlier> Memory::recall(const std::string& id) const {
    Lock lock(path_);
    const Table table = read(path_);
    auto it = table.find(id);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

void Memory::forget(const std::string& id) {
    Lock lock(path_);
    Table table = read(path_);
    if (!table.erase(id)) return;
    write(path_, table);
}

}  // namespace wendrix::kwin
