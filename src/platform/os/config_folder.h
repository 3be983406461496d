// The user's own configuration folder for this program: $XDG_CONFIG_HOME/wendrix (or
// ~/.config/wendrix) on Linux, %APPDATA%\Ketravo Wendrix on Windows. Empty when the
// environment names no home. The folder is not created here.
#pragma once

#include <cstdlib>
#include <string>

#ifndef _WIN32
#include <pwd.h>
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

}  // namespace wendrix
