// Reading a profile file whole, and replacing it whole so that the file on disk is always
// either its old content or its new one.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace wendrix::profile {

// The largest profile file read: settings files are small, and a file larger than this is
// no settings file to take into memory (nor to write back).
constexpr std::uint64_t kMaxFileBytes = 16u * 1024 * 1024;

struct FileBytes {
    enum class Status {
        Read,      // bytes holds the file
        Missing,   // no such file (or a folder on the way is missing or is a file)
        Failed,    // it exists but cannot be read as a file (a folder, no permission ...)
        TooLarge,  // a regular file larger than kMaxFileBytes, not read
    } status = Status::Missing;
    std::string bytes;
};

FileBytes readProfileFile(const std::string& path);

// How the new file is made before it is renamed over the old one.
enum class TempFile {
    // An unnamed file in the folder (O_TMPFILE) that gets its hidden temporary name only
    // once complete, so a writer killed while writing leaves nothing behind; a named one
    // where the file system or /proc does not allow that.
    UnnamedFirst,
    // A named hidden temporary file from the start.
    NamedOnly,
};

// Why a write must leave the file at `path` alone, as a sentence naming it; "" when it may
// be written. Whoever runs the program, a file that another user owns is never written
// (root's too: root with a user's home reads that user's settings and leaves them as they
// are), nor one reached through a symbolic link to such a file, nor one its owner made
// read-only; and root makes no new file in another user's folder.
std::string writeRefusal(const std::string& path);

// Writes `bytes` to a new file beside `path` (same folder), flushes it to disk and renames
// it over `path`. The old file's permission bits carry over; a new file gets 0666 less the
// umask. A path that is a symbolic link is written through to the file it names. A file
// writeRefusal refuses is not written. On any failure the old file stays as it was, no
// temporary file is left, and the result is false.
bool replaceProfileFile(const std::string& path, std::string_view bytes,
                        TempFile temp = TempFile::UnnamedFirst);

// An advisory lock (flock) on a lock file beside a profile file (".NAME.lock" beside the
// file a link names; removed when let go), held for the life of the object, so that the read, change and rename
// of one writer never interleave with another's, in this process or another. It waits at
// most `patience` for another writer. Where no lock file can be made (a folder that takes
// no new files), nothing is locked and none is needed: no writer can replace the file there.
class FileLock {
public:
    FileLock(const std::string& path, std::chrono::milliseconds patience);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    // False when another writer held the lock for all of the patience.
    bool held() const { return held_; }
    const std::string& lockPath() const { return lockPath_; }

private:
    int fd_ = -1;
    bool held_ = false;
    std::string lockPath_;
};

// Creates a folder and its missing parents (mode 0700, as per-user configuration folders
// are made). True when it exists afterwards.
bool makeFolders(const std::string& path);

}  // namespace wendrix::profile
