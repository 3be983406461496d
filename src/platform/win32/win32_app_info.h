// The application object on Windows: where the executable lives, and the version and legal
// lines of its version resource.
#pragma once

#include <string>

#include "platform/os/app_info.h"

namespace wendrix::win32 {

struct ExeLocation {
    // Without a trailing backslash, except at a drive root ("C:\").
    std::string directory;
    // The file name without its extension ("Wendrix").
    std::string baseName;
};
ExeLocation splitExePath(const std::string& fullPath);

// The whole path of a module of this process (null: the executable), however long.
std::string modulePath(void* module = nullptr);

struct VersionResource {
    int major = 0, minor = 0, revision = 0;
    std::string legalCopyright;
    std::string legalTrademarks;
};
// The version numbers and legal lines of a file's version resource; false when it has none.
bool readVersionResource(const std::string& filePath, VersionResource& out);

// Fills the application object from the running executable and its command line (the
// text after the program's own path).
void loadAppInfo(AppInfo& app, const std::string& commandLine);

}  // namespace wendrix::win32
