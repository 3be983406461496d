#include "platform/kwin/kwin_memory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/errors/runtime_error.h"

namespace wendrix::kwin {

namespace {

[[noreturn]] void fail(const std::string& message) { throw RuntimeError(err::kWindowSystem, message); }

// Opens a file of the state folder without waiting on it (a FIFO in its place would block an
// ordinary open) and only if it is a regular file; -1 when it does not exist.
int openRegular(const std::string& path, int flags) {
    const int fd = open(path.c_str(), flags | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == ENOENT && !(flags & O_CREAT)) return -1;
        fail("cannot open " + path);
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        fail(path + " is not a regular file");
    }
    return fd;
}

// Holds the lock file's lock for the life of the object, waiting for another instance of the
// program as long as a request to the desktop may take, never longer.
class Lock {
public:
    explicit Lock(const std::string& path) : fd_(openRegular(path + ".lock", O_RDWR | O_CREAT)) {
        const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
        while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
                close(fd_);
                fail("the lock " + path + ".lock is held by another program (waited " +
                     std::to_string(kLockPatience.count() / 1000) + " s)");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~Lock() { close(fd_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    int fd_;
};

using Table = std::map<std::string, Earlier>;

// One line per window: the id, a tab, and four 0/1 digits (minimized, skip taskbar, skip
// switcher, skip pager). Lines that do not have that form are left out.
Table read(const std::string& path) {
    Table table;
    const int fd = openRegular(path, O_RDONLY);
    if (fd < 0) return table;
    std::string bytes;
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) bytes.append(chunk, static_cast<size_t>(n));
    }
    close(fd);
    std::istringstream in(bytes);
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
