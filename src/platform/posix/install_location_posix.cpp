#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace

bool IsSystemProgramFolder(const std::string& folder, const std::vector<std::string>& systemFolders) {
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    const std::string path = (ec ? fs::path(folder) : real).lexically_normal().string();
    for (const std::string& root : systemFolders)
        if (under(path, root)) return true;
    return false;
}

bool IsSystemProgramFolder(const std::string& folder) {
    // Where a package manager puts programs: Debian's policy (the FHS) allows no other
    // folders to a package; snaps, Flatpak, Nix and Guix keep theirs in their own trees.
    static const std::vector<std::string> roots = {"/usr",  "/opt",       "/bin",       "/sbin",
                                                   "/lib",  "/lib32",     "/lib64",     "/libx32",
                                                   "/etc",  "/snap",      "/var/lib/flatpak",
                                                   "/nix/store", "/gnu/store"};
    return IsSystemProgramFolder(folder, roots);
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
