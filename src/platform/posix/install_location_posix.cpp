#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/os/install_location.h"

namespace wendrix {
namespace {

namespace fs = std::filesystem;

bool under(const std::string& path, const std::string& root) {
    if (root.empty()) return false;
    std::string base = root;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return path == base || (path.size() > base.size() && path.compare(0, base.size(), base) == 0 &&
                            (base == "/" || path[base.size()] == '/'));
}

// Whether a dpkg file list (one path a line) holds the folder: the package made it.
bool listed(const std::string& database, const std::string& folder) {
    DIR* dir = ::opendir(database.c_str());
    if (!dir) return false;
    bool found = false;
    std::string bytes;
    while (!found) {
        const dirent* entry = ::readdir(dir);
        if (!entry) break;
        const std::string name = entry->d_name;
        if (name.size() < 6 || name.compare(name.size() - 5, 5, ".list") != 0) continue;
        const int fd = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        bytes.clear();
        char chunk[65536];
        for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) bytes.append(chunk, static_cast<size_t>(n));
        ::close(fd);
        for (size_t at = 0; (at = bytes.find(folder, at)) != std::string::npos; at += folder.size()) {
            const bool lineStart = at == 0 || bytes[at - 1] == '\n';
            const size_t end = at + folder.size();
            if (lineStart && (end == bytes.size() || bytes[end] == '\n')) {
                found = true;
                break;
            }
        }
    }
    ::closedir(dir);
    return found;
}

}  // namespace

bool IsSystemProgramFolder(const std::string& folder, const std::vector<std::string>& systemFolders,
                           const std::string& packageDatabase) {
    std::error_code ec;
    fs::path real = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    const std::string path = (ec ? fs::path(folder) : real).lexically_normal().string();
    for (const std::string& root : systemFolders)
        if (under(path, root)) return true;
    if (packageDatabase.empty()) return false;
    // A user's own files are no package's: only folders elsewhere are looked up.
    const char* home = std::getenv("HOME");
    if (home && *home && std::strcmp(home, "/") != 0 && under(path, home)) return false;
    return listed(packageDatabase, path);
}

bool IsSystemProgramFolder(const std::string& folder) {
    static const std::vector<std::string> roots = {"/usr",  "/opt",    "/bin",   "/sbin",      "/lib",
                                                   "/lib32", "/lib64", "/libx32", "/snap",     "/nix/store",
                                                   "/gnu/store"};
    return IsSystemProgramFolder(folder, roots, "/var/lib/dpkg/info");
}

bool FolderWritable(const std::string& folder) {
    struct stat st {};
    const std::string path = folder.empty() ? "." : folder;
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // The effective ids decide, as they do for the write itself; a read-only file system
    // answers EROFS.
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool FileWritable(const std::string& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0;
}

}  // namespace wendrix
