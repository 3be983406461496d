// Reading a profile file whole, and replacing it whole so that the file on disk is always
// either its old content or its new one.
#pragma once

#include <string>
#include <string_view>

namespace wendrix::profile {

struct FileBytes {
    enum class Status {
        Read,     // bytes holds the file
        Missing,  // no such file (or a folder on the way is missing or is a file)
        Failed,   // it exists but cannot be read as a file (a folder, no permission ...)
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

// Writes `bytes` to a new file beside `path` (same folder), flushes it to disk and renames
// it over `path`. The old file's permission bits (and, for root, its owner) carry over; a
// new file gets 0666 less the umask. A path that is a symbolic link is written through to
// the file it names. On any failure the old file stays as it was, no temporary file is
// left, and the result is false.
bool replaceProfileFile(const std::string& path, std::string_view bytes,
                        TempFile temp = TempFile::UnnamedFirst);

// Creates a folder and its missing parents (mode 0700, as per-user configuration folders
// are made). True when it exists afterwards.
bool makeFolders(const std::string& path);

}  // namespace wendrix::profile
