#include "platform/win32/win32_text.h"

#include <windows.h>

#include <algorithm>

#include "platform/os/wtf8.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16 units");

namespace wendrix::win32 {

std::wstring wide(std::string_view utf8Text) {
    const std::u16string units = text::toUtf16(utf8Text);
    return std::wstring(units.begin(), units.end());
}

std::string utf8(std::wstring_view utf16) {
    return text::fromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(utf16.data()), utf16.size()));
}

std::string utf8(const wchar_t* utf16, size_t length) {
    return utf16 ? utf8(std::wstring_view(utf16, length)) : std::string();
}

std::string windowTitle(void* window) {
    auto* hwnd = static_cast<::HWND>(window);
    if (GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId()) {
        // Another thread's window: the text the system keeps for it, read without a message
        // (one to a thread that does not answer would never come back). Its length is not
        // told: the buffer grows until the text fits with room to spare.
        for (int size = 256; size <= (1 << 24); size *= 2) {
            std::wstring buffer(static_cast<size_t>(size), L'\0');
            const int copied = InternalGetWindowText(hwnd, buffer.data(), size);
            if (copied < size - 1) return utf8(buffer.data(), static_cast<size_t>(std::max(copied, 0)));
        }
        return {};
    }
    // The length may change before the text is read: read until the text fits the buffer.
    int length = GetWindowTextLengthW(hwnd);
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::wstring buffer(static_cast<size_t>(length) + 2, L'\0');
        const int copied = GetWindowTextW(hwnd, buffer.data(), length + 2);
        if (copied <= length || copied <= 0) return utf8(buffer.data(), static_cast<size_t>(std::max(copied, 0)));
        length = copied * 2;
    }
    return {};
}

bool fitsAnsiCodePage(std::wstring_view utf16) {
    if (utf16.empty()) return true;
    const int n = static_cast<int>(utf16.size());
    BOOL usedDefault = FALSE;
    // The flag keeps a lookalike letter from standing in unnoticed: a character the page lacks
    // sets usedDefault instead.
    const int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, utf16.data(), n, nullptr, 0,
                                          nullptr, &usedDefault);
    if (bytes <= 0 || usedDefault) return false;
    std::string ansi(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, utf16.data(), n, ansi.data(), bytes, nullptr,
                        &usedDefault);
    if (usedDefault) return false;
    // One unit of slack, so that a longer result shows up as a different count.
    std::wstring back(utf16.size() + 1, L'\0');
    const int units = MultiByteToWideChar(CP_ACP, 0, ansi.data(), bytes, back.data(),
                                          static_cast<int>(back.size()));
    return units == n && std::wstring_view(back.data(), static_cast<size_t>(units)) == utf16;
}

}  // namespace wendrix::win32
