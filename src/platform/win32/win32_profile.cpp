// The profile backend on Windows: the real profile calls of kernel32, in their wide forms,
// so that a text in any script is read and written exactly.
//
// The wide calls read and write a file in the form it has: an ANSI file (no byte-order
// mark) in the ANSI code page, a UTF-16 LE file with its byte-order mark in UTF-16. A file
// stays as it is, byte for byte, as long as every text written to it has its own code in
// the ANSI code page. A text that has none would turn into "?" in an ANSI file: before such
// a write the file becomes UTF-16 LE with a byte-order mark, every byte of its content
// converted from the ANSI code page, and the wide call writes the text there exactly.
#include "platform/win32/win32_profile.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/os/wtf8.h"
#include "platform/win32/win32_text.h"

namespace wendrix {
namespace {

using win32::utf8;
using win32::wide;

// An argument of a profile call: null stays null.
struct WideArg {
    explicit WideArg(const char* s) : present(s != nullptr), text(s ? wide(s) : std::wstring()) {}
    const wchar_t* get() const { return present ? text.c_str() : nullptr; }
    bool present;
    std::wstring text;
};

// What a wide read gave, handed back as the ANSI call would: the bytes that fit the buffer,
// a character never cut, and the terminating NUL (two for a list of names).
DWORD copyOut(const std::wstring& read, DWORD count, bool list, char* buffer, DWORD size) {
    if (!buffer || size == 0) return 0;
    std::string text = utf8(read.data(), count);
    const DWORD room = list ? (size >= 2 ? size - 2 : 0) : size - 1;
    if (text.size() > room) text.resize(text::characterBoundary(text, room));
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    if (list && size >= 2) buffer[text.size() + 1] = '\0';  // a cut list still ends in two
    return static_cast<DWORD>(text.size());
}

// Reads with a buffer large enough for what the caller can take in UTF-8.
template <typename Read>
DWORD readWide(Read read, bool list, char* buffer, DWORD size) {
    std::wstring wideBuffer(static_cast<size_t>(size) + 2, L'\0');
    const DWORD count = read(wideBuffer.data(), static_cast<DWORD>(wideBuffer.size()));
    return copyOut(wideBuffer, std::min<DWORD>(count, static_cast<DWORD>(wideBuffer.size())), list,
                   buffer, size);
}

bool startsWithUtf16Mark(const std::vector<char>& bytes) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xFE;
}

bool readWholeFile(const std::wstring& path, std::vector<char>& bytes, bool& exists) {
    exists = false;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    exists = true;
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart < (1LL << 30);
    if (ok) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        ::DWORD got = 0;
        ok = bytes.empty() || (ReadFile(file, bytes.data(), static_cast<::DWORD>(bytes.size()), &got, nullptr) &&
                               got == bytes.size());
    }
    CloseHandle(file);
    return ok;
}

// Writes the file anew beside itself and then puts it in place, so that a failure leaves
// the old one whole.
bool replaceFile(const std::wstring& path, const std::wstring& content) {
    const std::wstring temporary = path + L".wendrix-new";
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const ::DWORD bytes = static_cast<::DWORD>(content.size() * sizeof(wchar_t));
    ::DWORD written = 0;
    const bool ok = WriteFile(file, content.data(), bytes, &written, nullptr) && written == bytes;
    CloseHandle(file);
    if (!ok || !MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

// Makes the file ready to take the texts exactly (see the top of this file); false when it
// cannot, and the write must not happen.
bool prepareForText(const std::wstring& file, std::initializer_list<const WideArg*> texts) {
    bool ansiEnough = true;
    for (const WideArg* t : texts)
        if (t->present && !win32::fitsAnsiCodePage(t->text)) ansiEnough = false;
    if (ansiEnough) return true;
    std::vector<char> bytes;
    bool exists = false;
    if (!readWholeFile(file, bytes, exists)) return false;
    if (exists && startsWithUtf16Mark(bytes)) return true;
    // The ANSI content in UTF-16, after the byte-order mark; it must convert back to the
    // very same bytes, or the file is left alone and the write refused.
    std::wstring content(1, L'\xFEFF');
    if (!bytes.empty()) {
        const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
        if (n <= 0) return false;
        std::wstring converted(static_cast<size_t>(n), L'\0');
        MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), converted.data(), n);
        const int back = WideCharToMultiByte(CP_ACP, 0, converted.data(), n, nullptr, 0, nullptr, nullptr);
        std::string again(static_cast<size_t>(std::max(back, 0)), '\0');
        WideCharToMultiByte(CP_ACP, 0, converted.data(), n, again.data(), back, nullptr, nullptr);
        if (again.size() != bytes.size() || std::memcmp(again.data(), bytes.data(), bytes.size()) != 0)
            return false;
        content += converted;
    }
    // The profile calls may hold the file's old form in their cache: write that out first.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str());
    return replaceFile(file, content);
}

// The texts one "key=value" line can hold without reading back as other lines.
bool storableLine(const std::string& key, const std::string& value) {
    const auto lineBreak = [](const std::string& s) {
        return s.find_first_of("\r\n") != std::string::npos;
    };
    return !key.empty() && !lineBreak(key) && !lineBreak(value) &&
           key.find('=') == std::string::npos && key.front() != ';' && key.front() != '[';
}

}  // namespace

DWORD Win32Profile::GetPrivateProfileStringA(const char* section, const char* key,
                                             const char* defaultValue, char* buffer,
                                             DWORD size, const char* fileName) {
    const WideArg s(section), k(key), d(defaultValue), f(fileName);
    return readWide(
        [&](wchar_t* out, DWORD n) {
            return ::GetPrivateProfileStringW(s.get(), k.get(), d.get(), out, n, f.get());
        },
        !section || !key, buffer, size);
}
BOOL Win32Profile::WritePrivateProfileStringA(const char* section, const char* key,
                                              const char* value, const char* fileName) {
    const WideArg s(section), k(key), v(value), f(fileName);
    if (fileName && !prepareForText(f.text, {&s, &k, &v})) return 0;
    return ::WritePrivateProfileStringW(s.get(), k.get(), v.get(), f.get());
}
DWORD Win32Profile::GetProfileStringA(const char* section, const char* key,
                                      const char* defaultValue, char* buffer, DWORD size) {
    const WideArg s(section), k(key), d(defaultValue);
    return readWide(
        [&](wchar_t* out, DWORD n) { return ::GetProfileStringW(s.get(), k.get(), d.get(), out, n); },
        !section || !key, buffer, size);
}
UINT Win32Profile::GetProfileIntA(const char* section, const char* key, INT defaultValue) {
    const WideArg s(section), k(key);
    return ::GetProfileIntW(s.get(), k.get(), defaultValue);
}
BOOL Win32Profile::WriteProfileStringA(const char* section, const char* key,
                                       const char* value) {
    const WideArg s(section), k(key), v(value);
    return ::WriteProfileStringW(s.get(), k.get(), v.get());
}

bool Win32Profile::replaceSection(const std::string& section, const ProfileEntries& entries,
                                  const std::string& fileName) {
    const WideArg s(section.c_str()), f(fileName.c_str());
    if (entries.empty()) return ::WritePrivateProfileStringW(s.get(), nullptr, nullptr, f.get()) != 0;
    std::string block;  // "key=value\0" for each entry, then one more NUL
    for (const auto& [key, value] : entries) {
        if (!storableLine(key, value)) return false;
        block += key + "=" + value;
        block += '\0';
    }
    block += '\0';
    WideArg b(nullptr);
    b.present = true;
    b.text = wide(block);  // the NULs between the keys convert as themselves
    if (!prepareForText(f.text, {&s, &b})) return false;
    return ::WritePrivateProfileSectionW(s.get(), b.text.c_str(), f.get()) != 0;
}

std::shared_ptr<ProfileApi> nativeProfileApi() { return std::make_shared<Win32Profile>(); }

}  // namespace wendrix
