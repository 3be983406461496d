/*
 * Answers the file questions on POSIX, where a path needs no conversion.
 */
#include <filesystem>

#include "platform/os/files.h"

namespace wendrix {

bool IsOrdinaryFile(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path p(path);
    if (p.filename().string().starts_with(".")) return false;
    // Links are followed, and a failed query gives false instead of throwing.
    return std::filesystem::is_regular_file(p, ec);
}

std::filesystem::path FilePath(const std::string& path) { return std::filesystem::path(path); }

}  // namespace wendrix
