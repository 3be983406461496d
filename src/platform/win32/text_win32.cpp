// Letter case in the ANSI code page, by the system's own rules: the same that FindWindowA
// and the list controls apply, so that our list boxes sort and match as the real ones do.
#include <windows.h>

#include "platform/os/text.h"

namespace wendrix::text {
namespace {

// CompareStringA refuses a null pointer, which an empty string_view may carry.
const char* chars(std::string_view s) { return s.empty() ? "" : s.data(); }

std::string mapCase(std::string_view s, ::DWORD(WINAPI* convert)(LPSTR, ::DWORD)) {
    std::string out(s);
    if (!out.empty()) convert(out.data(), static_cast<::DWORD>(out.size()));
    return out;
}

}  // namespace

std::string toUpper(std::string_view s) { return mapCase(s, CharUpperBuffA); }
std::string toLower(std::string_view s) { return mapCase(s, CharLowerBuffA); }

int compareIgnoreCase(std::string_view a, std::string_view b) {
    const int result = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, chars(a),
                                      static_cast<int>(a.size()), chars(b),
                                      static_cast<int>(b.size()));
    if (result == 0) return a.compare(b);  // the call failed: fall back to the bytes
    return result - CSTR_EQUAL;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    return compareIgnoreCase(a, b) == 0;
}

bool startsWithIgnoreCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && equalsIgnoreCase(s.substr(0, prefix.size()), prefix);
}

}  // namespace wendrix::text
