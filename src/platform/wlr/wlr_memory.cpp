/*
 * Keeps the table of hidden windows as one line of text per window. The Memory methods that touch
 * the file all go the same way: take the lock, read the whole file into a Table and, if something
 * changed, write the whole table back through a temporary file and a rename. Nothing is cached
 * between calls, so runs that share the file see each other's changes. The marks come from a
 * counter stored in the file itself, which is why they go on growing from one run to the next.
 */
#include "platform/wlr/wlr_memory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace wendrix::wlr {

namespace {

// Holds the lock file's lock for the life of the object.
class Lock {
public:
    // The lock is on a file of its own because write() renames a new file over the table: a lock
    // on the table would stay with the replaced file.
    explicit Lock(const std::string& path) : fd_(open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ >= 0) flock(fd_, LOCK_EX);
    }
    // Closing the descriptor releases the flock; the lock file itself stays on disk.
    ~Lock() {
        if (fd_ >= 0) close(fd_);
    }

private:
    int fd_;
};

// A field with no tab, line break or backslash in it.
std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

std::string unescape(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // A lone backslash at the end of a field has nothing to combine with and is kept as it is.
        if (field[i] != '\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        const char c = field[++i];
        // An unknown escape gives the character after the backslash, which also turns a doubled
        // backslash back into one.
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

// Empty fields are kept, so a window without an identifier still gives five fields. Raw tabs are
// only separators here, since escape() has replaced those inside the texts.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

struct Table {
    std::uint64_t lastMark = 0;
    std::vector<Hidden> entries;
};

// The first line: "mark", a tab and the last mark given. Then one line per window: its
// identifier, whether it was minimized (0/1), its mark, app id and title, tab-separated and
// escaped. Lines of another form are left out.
Table read(const std::string& path) {
    Table table;
    // A file that does not exist yet reads as an empty table with lastMark 0, so the first hide
    // gets mark 1.
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = split(line);
        const auto number = [](const std::string& s) -> std::optional<std::uint64_t> {
            // Any number of 19 digits fits 64 bits (the limit has 20 digits), so stoull cannot
            // throw for range here.
            if (s.empty() || s.size() > 19 || s.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
            return std::stoull(s);
        };
        if (f.size() == 2 && f[0] == "mark") {
            if (const auto n = number(f[1])) table.lastMark = std::max(table.lastMark, *n);
            continue;
        }
        if (f.size() != 5 || (f[1] != "0" && f[1] != "1")) continue;
        const auto mark = number(f[2]);
        if (!mark) continue;
        table.entries.push_back(Hidden{unescape(f[0]), unescape(f[3]), unescape(f[4]), f[1] == "1", *mark});
        // The counter never falls below a mark in use, even if the "mark" line is absent or lower.
        table.lastMark = std::max(table.lastMark, *mark);
    }
    return table;
}

void write(const std::string& path, const Table& table) {
    // The temporary file lies beside the target, so the rename stays within one file system and
    // replaces the table in one step. The process id keeps two processes from sharing a temporary
    // file.
    const std::string temp = path + "." + std::to_string(getpid()) + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << "mark\t" << table.lastMark << '\n';
        for (const Hidden& h : table.entries) {
            out << escape(h.identifier) << '\t' << (h.minimized ? '1' : '0') << '\t' << h.mark << '\t'
                << escape(h.appId) << '\t' << escape(h.title) << '\n';
        }
        // Flushing first brings a full disk to light here, while the old table is still in place.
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

// Accepts a folder that exists already, but only a real one of this user: lstat does not follow a
// symbolic link, so a link in its place is refused. Rights for group or others are taken away.
bool ensureFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
    if ((st.st_mode & 0077) != 0 && chmod(path.c_str(), 0700) != 0) return false;
    return true;
}

}  // namespace

std::string stateFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string base;
    // A relative path would depend on the working directory, so it counts as unset. With neither
    // variable usable, user 1000 gets /tmp/wendrix-1000.
    if (runtime && *runtime == '/') {
        base = std::string(runtime) + "/wendrix";
    } else {
        const char* tmp = std::getenv("TMPDIR");
        base = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/wendrix-" + std::to_string(geteuid());
    }
    if (!ensureFolder(base)) throw std::runtime_error("cannot use the folder " + base);
    return base;
}

// With identifiers on both sides the title plays no part, so a window may change its title and
// still be found. Without them a changed title loses the entry, and two windows with the same
// names cannot be told apart.
bool Memory::matches(const Hidden& entry, const Names& window) {
    if (!entry.identifier.empty() && !window.identifier.empty()) return entry.identifier == window.identifier;
    return entry.appId == window.appId && entry.title == window.title;
}

// The pointer goes into the caller's vector and lasts only as long as that vector is unchanged;
// null when no entry matches.
const Hidden* Memory::find(const std::vector<Hidden>& entries, const Names& window) {
    for (const Hidden& h : entries) {
        if (matches(h, window)) return &h;
    }
    return nullptr;
}

std::uint64_t Memory::remember(const Names& window, bool minimized, const std::vector<Names>& kept) {
    Lock lock(path_);
    Table table = read(path_);
    // The window's own old entry goes too, so hiding it again replaces the entry instead of adding
    // a second one.
    std::erase_if(table.entries, [&](const Hidden& h) {
        if (matches(h, window)) return true;
        return std::none_of(kept.begin(), kept.end(), [&](const Names& n) { return matches(h, n); });
    });
    // After a last mark of 7 this hide gets 8. The mark is returned only once it is in the file,
    // as write() throws otherwise.
    const std::uint64_t mark = ++table.lastMark;
    table.entries.push_back(Hidden{window.identifier, window.appId, window.title, minimized, mark});
    write(path_, table);
    return mark;
}

std::vector<Hidden> Memory::entries() const {
    Lock lock(path_);
    return read(path_).entries;
}

void Memory::forget(const Names& window) {
    Lock lock(path_);
    Table table = read(path_);
    const size_t before = table.entries.size();
    std::erase_if(table.entries, [&](const Hidden& h) { return matches(h, window); });
    // The file is rewritten only if an entry went. The counter is written along with the rest, so
    // a forgotten window's mark is not given again.
    if (table.entries.size() != before) write(path_, table);
}

}  // namespace wendrix::wlr
