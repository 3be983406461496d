#include "platform/profile/profile_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace wendrix::profile {
namespace {

// Closes a descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Closes now; false when close reports a failed write-back.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t currentUmask() {
    // The program is single-threaded; umask can only be read by setting it.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The file a write replaces: a symbolic link's target, so that the link stays a link.
std::string writeTarget(const std::string& path) {
    // Each link is followed by hand, so that a link whose target does not exist yet is
    // written through too (the target is created), as one whose target exists.
    std::string target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
        std::string next(PATH_MAX, '\0');
        const ssize_t n = ::readlink(target.c_str(), next.data(), next.size());
        if (n <= 0 || static_cast<size_t>(n) >= next.size()) return target;
        next.resize(static_cast<size_t>(n));
        if (next[0] != '/') {
            const size_t slash = target.rfind('/');
            if (slash != std::string::npos) next = target.substr(0, slash + 1) + next;
        }
        target = next;
    }
    return target;  // a loop of links: the rename fails on it as on any unusable name
}

// Writes the new file's content and mode and makes them durable.
bool fill(int fd, std::string_view bytes, mode_t mode) {
    return writeAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
}

std::string userName(uid_t uid) {
    const passwd* pw = ::getpwuid(uid);
    return pw ? pw->pw_name : "user " + std::to_string(uid);
}

// Gives a complete unnamed file a unique temporary name beside the target.
bool nameUnnamed(int fd, const std::string& prefix, std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST) break;
    }
    name.clear();
    return false;
}

// Removes the temporary files that writers which no longer run left beside the target (a
// writer killed between naming its new file and renaming it over the old). Their names are
// the prefix, the writer's process id, "-" and a suffix; files of a live writer stay.
void sweepStaleTemporaries(const std::string& folder, const std::string& prefix) {
    const std::string namePrefix = prefix.substr(folder.size() + 1);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() <= namePrefix.size() || name.substr(0, namePrefix.size()) != namePrefix) continue;
        const std::string_view rest = name.substr(namePrefix.size());
        const size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string_view::npos) continue;
        pid_t pid = 0;
        bool digits = true;
        for (char c : rest.substr(0, dash)) {
            if (c < '0' || c > '9' || pid > 1000000000) {
                digits = false;
                break;
            }
            pid = pid * 10 + (c - '0');
        }
        if (!digits || pid <= 0 || pid == ::getpid()) continue;
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to judge
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

}  // namespace

FileBytes readProfileFile(const std::string& path) {
    FileBytes result;
    // Non-blocking, so that a FIFO in the file's place cannot hang the program.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        result.status = (errno == ENOENT || errno == ENOTDIR) ? FileBytes::Status::Missing
                                                               : FileBytes::Status::Failed;
        return result;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        result.status = FileBytes::Status::Failed;
        return result;
    }
    if (static_cast<std::uint64_t>(st.st_size) > kMaxFileBytes) {
        result.status = FileBytes::Status::TooLarge;
        return result;
    }
    char chunk[16384];
    for (;;) {
        const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            result.status = FileBytes::Status::Failed;
            result.bytes.clear();
            return result;
        }
        if (n == 0) break;
        result.bytes.append(chunk, static_cast<size_t>(n));
        if (result.bytes.size() > kMaxFileBytes) {  // it grew while being read
            result.bytes.clear();
            result.status = FileBytes::Status::TooLarge;
            return result;
        }
    }
    result.status = FileBytes::Status::Read;
    return result;
}

std::string writeRefusal(const std::string& path) {
    const uid_t self = ::geteuid();
    // A link of another user's is not followed, wherever it leads (root's own files too).
    std::string link = path;
    for (int hops = 0; hops < 40 && link != writeTarget(link); ++hops) {
        struct stat st {};
        if (::lstat(link.c_str(), &st) != 0) break;
        if (st.st_uid != self) {
            return "The settings file " + path + " is a link of " + userName(st.st_uid) + " to " +
                   writeTarget(path) + ": it is never written through.";
        }
        // One step along the chain: the link's own target.
        std::string next(PATH_MAX, '\0');
        const ssize_t n = ::readlink(link.c_str(), next.data(), next.size());
        if (n <= 0 || static_cast<size_t>(n) >= next.size()) break;
        next.resize(static_cast<size_t>(n));
        if (next[0] != '/') next = folderOf(link) + "/" + next;
        link = next;
    }
    const std::string target = writeTarget(path);
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        // Root's new file in a user's folder would be one the user could never replace.
        if (self != 0) return {};
        std::string where = folderOf(target);
        struct stat folder {};
        while (::stat(where.c_str(), &folder) != 0 && where != "/" && where != ".") where = folderOf(where);
        if (::stat(where.c_str(), &folder) == 0 && folder.st_uid != self) {
            return "The settings file " + path + " would be made in " + where + ", a folder of " +
                   userName(folder.st_uid) + ": it is not made.";
        }
        return {};
    }
    if (!S_ISREG(st.st_mode)) return {};
    if (st.st_uid != self) {
        if (target != path) {
            return "The settings file " + path + " is a link to " + target + ", a file of " +
                   userName(st.st_uid) + ": it is never written through.";
        }
        return "The settings file " + path + " belongs to " + userName(st.st_uid) +
               ", not to " + userName(self) + ": it is read, and left as it is.";
    }
    if ((st.st_mode & S_IWUSR) == 0)
        return "The settings file " + path + " is read-only: it is left as it is, and the settings are not saved.";
    return {};
}

bool replaceProfileFile(const std::string& path, std::string_view bytes, TempFile temp) {
    if (!writeRefusal(path).empty()) return false;
    const std::string target = writeTarget(path);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) return false;
    const mode_t mode = exists ? (old.st_mode & 07777) : (0666 & ~currentUmask());

    const std::string folder = folderOf(target);
    // Keep the temporary name within the file-name limit however long the name is.
    const std::string prefix = folder + "/." + nameOf(target).substr(0, NAME_MAX - 32) + ".";
    std::string tempName;
    Fd fd(temp == TempFile::UnnamedFirst
              ? ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600)
              : -1);
    if (fd.get() >= 0) {
        if (!fill(fd.get(), bytes, mode)) return false;
        if (!nameUnnamed(fd.get(), prefix, tempName)) fd.reset(-1);  // write it again, named
    }
    if (fd.get() < 0) {
        tempName = prefix + std::to_string(::getpid()) + "-XXXXXX";
        fd.reset(::mkostemp(tempName.data(), O_CLOEXEC));
        if (fd.get() < 0) return false;
        if (!fill(fd.get(), bytes, mode)) {
            ::unlink(tempName.c_str());
            return false;
        }
    }
    if (!fd.close() || ::rename(tempName.c_str(), target.c_str()) != 0) {
        ::unlink(tempName.c_str());
        return false;
    }
    // Make the rename itself durable; the new content is in place either way.
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
    sweepStaleTemporaries(folder, prefix);
    return true;
}

FileLock::FileLock(const std::string& path, std::chrono::milliseconds patience) {
    const std::string target = writeTarget(path);
    lockPath_ = folderOf(target) + "/." + nameOf(target).substr(0, NAME_MAX - 32) + ".lock";
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        if (fd_ < 0) {
            fd_ = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
            struct stat st {};
            if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
                ::close(fd_);
                fd_ = -1;
            }
            if (fd_ < 0) {
                held_ = true;  // nothing to lock with, and nothing to guard: see the header
                return;
            }
        }
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            // The holder before removed the lock file as it let go: lock the one now there.
            struct stat mine {}, named {};
            if (::fstat(fd_, &mine) == 0 && ::stat(lockPath_.c_str(), &named) == 0 &&
                mine.st_dev == named.st_dev && mine.st_ino == named.st_ino) {
                held_ = true;
                return;
            }
            ::close(fd_);
            fd_ = -1;
            continue;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

FileLock::~FileLock() {
    if (fd_ < 0) return;
    // Removed while still held, so that no lock file stays beside the settings.
    if (held_) ::unlink(lockPath_.c_str());
    ::close(fd_);
}

bool makeFolders(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const std::string parent = folderOf(path);
    if (parent != path && parent != "." && !makeFolders(parent)) return false;
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace wendrix::profile
