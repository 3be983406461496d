// Questions about files that the program's own code asks of the platform.
#pragma once

#include <string>

namespace wendrix {

// An ordinary file: it exists, is no directory or device, and is neither hidden nor a
// system file (Windows attributes; on Linux, a name starting with "." is hidden).
bool IsOrdinaryFile(const std::string& path);

}  // namespace wendrix
