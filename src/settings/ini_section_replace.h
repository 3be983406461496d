// Replacing a whole section of a private profile file in one write (source name "INI").
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/winsys/win_types.h"

namespace wendrix {

// Gives `section` of `file` exactly these keys, in this order: the section's old keys are
// removed and the new ones written, in one write of the whole file, so the file on disk is
// either as it was or as asked, never in between. With no entries the section is removed.
// True on success. False, with the file untouched, when the file cannot be read or
// written, or when a key or value cannot be stored as one line (a line break in it, an
// empty key, or a key with "=" or starting with ";" or "["). A run-time error is reported
// as "INI", "IniSectionReplace" and gives false.
Flag IniSectionReplace(const std::string& file, const std::string& section,
                       const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace wendrix
