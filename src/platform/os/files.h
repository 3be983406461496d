// Questions about files that the program's own code asks of the platform.
#pragma once

#include <filesystem>
#include <string>

namespace wendrix {

// An ordinary file: it exists, is no directory or device, and is neither hidden nor a
// system file (Windows attributes; on Linux, a name starting with "." is hidden).
bool IsOrdinaryFile(const std::string& path);

// The file system's path for a path in the program's text (UTF-8): on Windows its wide form,
// which holds any name (the narrow one would pass through the ANSI code page).
std::filesystem::path FilePath(const std::string& path);

}  // namespace wendrix
