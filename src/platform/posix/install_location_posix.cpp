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
    const std::string line = "\n" + folder + "\n";
    std::string bytes(1, '\n');  // a line end before the first line
    bool found = false;
    while (!found) {
        const dirent* entry = ::readdir(dir);
        if (!entry) break;
        const size_t length = std::strlen(entry->d_name);
        if (length < 6 || std::strcmp(entry->d_name + length - 5, ".list") != 0) continue;
        const int fd = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_size > 0) {
            bytes.resize(static_cast<size_t>(st.st_size) + 2);
            const ssize_t n = ::read(fd, bytes.data() + 1, static_cast<size_t>(st.st_size));
            if (n > 0) {
                bytes[static_cast<size_t>(n) + 1] = '\n';
                found = ::memmem(bytes.data(), static_cast<size_t>(n) + 2, line.data(), line.size()) != nullptr;
            }
        }
        ::close(fd);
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
    // A package's folders are root's, and a user's own files are no package's: only
    // root's folders outside the user's home are looked up (it costs a read of the lists).
    const char* home = std::getenv("HOME");
    if (home && *home && std::strcmp(home, "/") != 0 && under(path, home)) return false;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || st.st_uid != 0) return false;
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
