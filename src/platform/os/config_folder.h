// The user's own configuration folder for this program: $XDG_CONFIG_HOME/wendrix (or
// ~/.config/wendrix) on Linux, %APPDATA%\Ketravo Wendrix on Windows. Empty when the
// environment names no home. The folder is not created here.
#pragma once

#include <cstdlib>
#include <string>

#ifndef _WIN32
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace wendrix {

inline std::string userConfigFolder() {
#ifdef _WIN32
    const char* appData = std::getenv("APPDATA");
    if (!appData || !*appData) return {};
    std::string folder = appData;
    if (folder.back() != '\\') folder += '\\';
    return folder + "Ketravo Wendrix";
#else
    // XDG: a relative XDG_CONFIG_HOME is invalid and ignored.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/wendrix";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* pw = ::getpwuid(::getuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    if (!home || !*home) return {};
    return std::string(home) + "/.config/wendrix";
#endif
}

// Whether the program runs as root and the nearest folder on `path` that exists (the path
// itself, or the closest parent) belongs to another user: root started with a user's home
// makes nothing there that the user could not replace. Always false on Windows.
inline bool rootInAnotherUsersFolder(std::string path) {
#ifdef _WIN32
    (void)path;
    return false;
#else
    if (::geteuid() != 0) return false;
    while (!path.empty()) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) return st.st_uid != ::geteuid();
        const size_t slash = path.find_last_of('/');
        if (slash == std::string::npos) return false;
        path = slash == 0 ? std::string("/") : path.substr(0, slash);
        if (path == "/") return false;
    }
    return false;
#endif
}

}  // namespace wendrix
