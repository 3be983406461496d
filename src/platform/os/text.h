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
// <0, 0, >0 as the list controls order their sorted items (letter case ignored): on Linux
// by the user's locale (LC_ALL, LC_COLLATE, LANG; ICU's collation of it), the C locale by
// code point; texts that differ in letter case only compare equal, and texts the locale
// finds equal otherwise fall back to code point order. On Windows, the system's comparison.
int compareIgnoreCase(std::string_view a, std::string_view b);
#ifndef _WIN32
// The collation locale from now on ("de_DE"; "" reads the environment again), for tests.
void useCollationLocale(std::string_view locale);
#endif
// The text with every control character (line breaks, tabs, ... and, in UTF-8, the C1
// controls) made a space: how a title is shown in a list that puts each title on a line of
// its own.
std::string controlsToSpaces(std::string_view s);
// The line end of the platform's text: CR LF on Windows, LF elsewhere.
#ifdef _WIN32
inline constexpr std::string_view kLineEnd = "\r\n";
#else
inline constexpr std::string_view kLineEnd = "\n";
#endif
// Removes leading and trailing spaces (character 32 only, as Trim does).
std::string trim(std::string_view s);

}  // namespace wendrix::text
