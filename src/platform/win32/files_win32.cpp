/*
 * Tests whether a path names a plain, visible file and builds filesystem paths, both passing the
 * name through its wide form.
 */
#include <windows.h>

#include "platform/os/files.h"
#include "platform/win32/win32_text.h"

namespace wendrix {

bool IsOrdinaryFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(win32::wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    // Read-only and archive files still count as ordinary.
    constexpr DWORD notOrdinary = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE;
    return (attributes & notOrdinary) == 0;
}

std::filesystem::path FilePath(const std::string& path) { return std::filesystem::path(win32::wide(path)); }

}  // namespace wendrix
