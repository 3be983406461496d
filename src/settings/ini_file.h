// The program's settings file.
#pragma once

#include <string>

namespace wendrix {

// The full path of the settings file; set once by Main before anything reads it.
extern std::string gIniFile;

}  // namespace wendrix
