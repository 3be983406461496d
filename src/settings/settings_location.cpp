#include "settings/settings_location.h"

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/profile/config_folder.h"

namespace wendrix {
namespace {

namespace fs = std::filesystem;

// Whether a new file can be made in the folder: by making one and removing it again, which
// answers for permissions, ACLs and read-only file systems alike.
bool folderWritable(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder.empty() ? fs::path(".") : folder, ec)) return false;
    std::random_device random;
    const fs::path probe = folder / (".wendrix-probe-" + std::to_string(random()));
    const bool made = std::ofstream(probe, std::ios::binary).is_open();
    fs::remove(probe, ec);
    return made;
}

// The settings file is rewritten whole beside itself, so its folder must take new files;
// an existing file must also open for writing (append mode changes nothing).
bool usable(const fs::path& file) {
    std::error_code ec;
    if (!folderWritable(file.parent_path())) return false;
    if (!fs::exists(file, ec)) return true;
    return fs::is_regular_file(file, ec) && std::ofstream(file, std::ios::app | std::ios::binary).is_open();
}

}  // namespace

std::string SettingsFileLocation(const std::string& besideExe) {
    const fs::path beside(besideExe);
    if (usable(beside)) return besideExe;

    const std::string folder = userConfigFolder();
    if (folder.empty()) return besideExe;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) return besideExe;

    const fs::path own = fs::path(folder) / beside.filename();
    if (!fs::exists(own, ec) && fs::is_regular_file(beside, ec)) {
        // The settings shipped beside the program are where this user starts from.
        if (fs::copy_file(beside, own, ec))
            fs::permissions(own, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    }
    return own.string();
}

}  // namespace wendrix
