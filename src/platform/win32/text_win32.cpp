// Letter case by the system's own rules, on the wide forms of the texts: case mapping with
// CharUpperBuffW and CharLowerBuffW, sorting as the list controls sort (CompareStringW with
// letter case ignored), and equality as the system matches titles and names with letter
// case ignored (CompareStringOrdinal), for every letter of every script.
#include <windows.h>

#include "platform/os/text.h"
#include "platform/win32/win32_text.h"

namespace wendrix::text {
namespace {

std::string mapCase(std::string_view s, ::DWORD(WINAPI* convert)(LPWSTR, ::DWORD)) {
    std::wstring w = win32::wide(s);
    if (w.empty()) return std::string(s);
    convert(w.data(), static_cast<::DWORD>(w.size()));
    return win32::utf8(w);
}

// The calls refuse a null pointer, which an empty string may carry.
const wchar_t* chars(const std::wstring& s) { return s.empty() ? L"" : s.c_str(); }

}  // namespace

std::string toUpper(std::string_view s) { return mapCase(s, CharUpperBuffW); }
std::string toLower(std::string_view s) { return mapCase(s, CharLowerBuffW); }

int compareIgnoreCase(std::string_view a, std::string_view b) {
    const std::wstring wa = win32::wide(a), wb = win32::wide(b);
    const int result = CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, chars(wa),
                                      static_cast<int>(wa.size()), chars(wb),
                                      static_cast<int>(wb.size()));
    if (result == 0) return a.compare(b);  // the call failed: fall back to the bytes
    return result - CSTR_EQUAL;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    const std::wstring wa = win32::wide(a), wb = win32::wide(b);
    const int result = CompareStringOrdinal(chars(wa), static_cast<int>(wa.size()), chars(wb),
                                            static_cast<int>(wb.size()), TRUE);
    if (result == 0) return a == b;
    return result == CSTR_EQUAL;
}

bool startsWithIgnoreCase(std::string_view s, std::string_view prefix) {
    const std::wstring ws = win32::wide(s), wp = win32::wide(prefix);
    if (wp.size() > ws.size()) return false;
    if (wp.empty()) return true;
    const int result = CompareStringOrdinal(ws.c_str(), static_cast<int>(wp.size()), wp.c_str(),
                                            static_cast<int>(wp.size()), TRUE);
    return result == CSTR_EQUAL;
}

}  // namespace wendrix::text
