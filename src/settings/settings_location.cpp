#include "settings/settings_location.h"

#include <filesystem>

#include "platform/os/install_location.h"
#include "platform/os/config_folder.h"

namespace wendrix {
namespace {

namespace fs = std::filesystem;

// The settings file is rewritten whole beside itself, so its folder must take new files; an
// existing file must also be writable. The system is asked; nothing is made to find out.
bool usable(const fs::path& file) {
    std::error_code ec;
    if (!FolderWritable(file.parent_path().string())) return false;
    if (!fs::exists(file, ec)) return true;
    return FileWritable(file.string());
}

}  // namespace

std::string SettingsFileLocation(const std::string& besideExe) {
    return SettingsFileLocation(besideExe, IsSystemProgramFolder(fs::path(besideExe).parent_path().string()));
}

std::string SettingsFileLocation(const std::string& besideExe, bool installed) {
    const fs::path beside(besideExe);
    if (!installed && usable(beside)) return besideExe;

    const std::string folder = userConfigFolder();
    if (folder.empty()) return besideExe;
    const fs::path own = fs::path(folder) / beside.filename();
    // Root with a user's home: the user's file is read and left alone, and nothing is made
    // among the user's files that the user could not replace.
    if (rootInAnotherUsersFolder(folder)) return own.string();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) return besideExe;

    if (!installed && !fs::exists(own, ec) && fs::is_regular_file(beside, ec)) {
        // The settings shipped beside a program of its own folder are where this user
        // starts from. (Beside an installed program, a file is nobody's to copy.)
        if (fs::copy_file(beside, own, ec))
            fs::permissions(own, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    }
    return own.string();
}

}  // namespace wendrix
