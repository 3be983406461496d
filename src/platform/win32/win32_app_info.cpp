/*
 * Finds the running executable, splits its path into folder and base name, and copies these with
 * the version numbers and legal lines of its resource into the application object. loadAppInfo
 * drives the other functions in that order. The system is asked in wide characters and the answers
 * are turned into UTF-8.
 */
#include "platform/win32/win32_app_info.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <vector>

#include "platform/win32/win32_text.h"

namespace wendrix::win32 {

// "C:\Apps\demo.v2.exe" gives "C:\Apps" and "demo.v2"; a path without a separator leaves the
// directory empty.
ExeLocation splitExePath(const std::string& fullPath) {
    ExeLocation location;
    const size_t slash = fullPath.find_last_of("\\/");
    std::string file = slash == std::string::npos ? fullPath : fullPath.substr(slash + 1);
    if (slash != std::string::npos) {
        location.directory = fullPath.substr(0, slash);
        if (location.directory.size() == 2 && location.directory[1] == ':')
            location.directory += '\\';  // the drive root keeps its backslash
    }
    // Searched in the file name alone, so a dot in a folder's name does not count.
    const size_t dot = file.find_last_of('.');
    location.baseName = dot == std::string::npos ? file : file.substr(0, dot);
    return location;
}

std::string modulePath(void* module) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const ::DWORD n = GetModuleFileNameW(static_cast<HMODULE>(module), path.data(),
                                             static_cast<::DWORD>(path.size()));
        if (n == 0) return {};
        // A truncated path returns the full buffer size, so a smaller count proves that it fitted.
        if (n < path.size()) return utf8(path.data(), n);
        path.resize(path.size() * 2);  // cut off: try a larger buffer
    }
}

bool readVersionResource(const std::string& filePath, VersionResource& out) {
    ::DWORD ignored = 0;
    const std::wstring file = wide(filePath);
    const ::DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0) return false;
    std::vector<char> data(size);
    if (!GetFileVersionInfoW(file.c_str(), 0, size, data.data())) return false;

    // VerQueryValueW points `value` into `data`, which must outlive each use of it.
    void* value = nullptr;
    UINT length = 0;
    if (VerQueryValueW(data.data(), L"\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
        const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
        // Each half packs two numbers: 0x00010002 is major 1, minor 2. The revision is the third
        // of the four numbers; the fourth is not read.
        out.major = HIWORD(fixed->dwFileVersionMS);
        out.minor = LOWORD(fixed->dwFileVersionMS);
        out.revision = HIWORD(fixed->dwFileVersionLS);
    }

    // The strings live under the first language and code page the resource lists.
    struct Translation {
        WORD language, codePage;
    };
    // Without a language entry the numbers still count: the result is true and the legal lines
    // stay as they were.
    if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &value, &length) ||
        length < sizeof(Translation))
        return true;
    const auto* translation = static_cast<const Translation*>(value);
    auto readString = [&](const wchar_t* name) {
        // Language 0x0409 with code page 0x04B0 asks for
        // "\StringFileInfo\040904b0\LegalCopyright"; the longest query used here has 40
        // characters.
        wchar_t query[64];
        std::swprintf(query, sizeof query / sizeof query[0], L"\\StringFileInfo\\%04x%04x\\%ls",
                      translation->language, translation->codePage, name);
        void* text = nullptr;
        UINT chars = 0;
        if (!VerQueryValueW(data.data(), query, &text, &chars) || chars == 0) return std::string();
        // The count includes the terminating NUL, which must not end up in the text.
        std::wstring s(static_cast<const wchar_t*>(text), chars);
        while (!s.empty() && s.back() == L'\0') s.pop_back();
        return utf8(s);
    };
    out.legalCopyright = readString(L"LegalCopyright");
    out.legalTrademarks = readString(L"LegalTrademarks");
    return true;
}

void loadAppInfo(AppInfo& app, const std::string& commandLine) {
    const std::string exe = modulePath();
    const ExeLocation location = splitExePath(exe);
    app.path = location.directory;
    app.exeName = location.baseName;
    VersionResource version;
    // When the resource cannot be read, the version and legal fields keep their earlier values.
    if (readVersionResource(exe, version)) {
        app.major = version.major;
        app.minor = version.minor;
        app.revision = version.revision;
        app.legalCopyright = version.legalCopyright;
        app.legalTrademarks = version.legalTrademarks;
    }
    app.commandLine = commandLine;
}

}  // namespace wendrix::win32
