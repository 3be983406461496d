// The application object: title, where the executable lives, version and legal strings,
// the command line and the desktop's notice; the clock; how the process ends; and the
// separator of the platform's paths.
#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "platform/winsys/win_types.h"

namespace wendrix {

struct AppInfo {
    std::string title = "Ketravo Wendrix";
    // The executable's directory, without a trailing separator except at a root ("C:\").
    std::string path;
    // The executable's base name, without extension ("wendrix", "Wendrix").
    std::string exeName;
    int major = 1;
    int minor = 30;
    int revision = 0;
    std::string legalCopyright;
    std::string legalTrademarks;
    // The command-line arguments as one string (the text after the program's own path).
    std::string commandLine;
    // A line about the desktop the program runs on that the About box shows (on a Wayland
    // desktop reached through XWayland only); usually empty.
    std::string desktopNotice;
};

AppInfo& App();

// The local time now; tests replace it. A new process has localTimeNow.
extern std::function<std::tm()> clockNow;
std::tm localTimeNow();

// Ends the process at once (after AppExit). Tests replace it with a recorder. A new process
// has endProcessAtOnce.
extern std::function<void(int exitCode)> endProcess;
void endProcessAtOnce(int exitCode);

// The directory separator of the platform's paths, as the settings path is built with it.
constexpr char kPathSeparator =
#ifdef _WIN32
    '\\';
#else
    '/';
#endif

}  // namespace wendrix
