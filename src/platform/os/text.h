// Text in the platform's 8-bit code page (UTF-8 on Linux, the ANSI code page on Windows).
// Where the system ignores letter case, it does so for every letter, not only ASCII.
#pragma once

#include <string>
#include <string_view>

namespace wendrix::text {

std::string toUpper(std::string_view s);
std::string toLower(std::string_view s);
bool equalsIgnoreCase(std::string_view a, std::string_view b);
bool startsWithIgnoreCase(std::string_view s, std::string_view prefix);
// <0, 0, >0 as the list controls order their sorted items (letter case ignored).
int compareIgnoreCase(std::string_view a, std::string_view b);
// Removes leading and trailing spaces (character 32 only, as Trim does).
std::string trim(std::string_view s);

}  // namespace wendrix::text
