// The program's texts (UTF-8) at the seam to the wide Win32 calls, which take and give
// UTF-16. A title that is not well-formed UTF-16 (a lone surrogate half) survives the round
// trip: see platform/os/wtf8.h.
#pragma once

#include <string>
#include <string_view>

namespace wendrix::win32 {

std::wstring wide(std::string_view utf8);
std::string utf8(std::wstring_view utf16);
std::string utf8(const wchar_t* utf16, size_t length);

// The window's whole title as its wide text, in UTF-8 ("" for no window). Another thread's
// window is never sent a message for it.
std::string windowTitle(void* hwnd);

// Whether text converts to the ANSI code page and back unchanged (every character of it has
// its own code in that page).
bool fitsAnsiCodePage(std::wstring_view utf16);

}  // namespace wendrix::win32
