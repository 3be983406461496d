/*
 * Tells whether a folder lies under a system program folder, and whether a folder or a file can be
 * written. The location test is textual: paths are brought to one form and compared by prefix,
 * letter case ignored. The write tests look at the attributes first; then a folder is judged by
 * its access list and a file by opening it.
 */
#include <windows.h>

#include <cstdlib>
#include <vector>

#include "platform/os/install_location.h"
#include "platform/os/text.h"

namespace wendrix {
namespace {

// The folder's full path with backslashes and no trailing one.
std::string normalised(const std::string& path) {
    // A result of full.size() or more is the length needed, not a path, so that case and a failure
    // (0) keep the text as given.
    std::string full(MAX_PATH * 4, '\0');
    const ::DWORD n = GetFullPathNameA(path.c_str(), static_cast<::DWORD>(full.size()), full.data(), nullptr);
    std::string out = n > 0 && n < full.size() ? full.substr(0, n) : path;
    // Three characters are left alone, so "C:\" stays a root while "C:\Apps\" becomes "C:\Apps".
    for (char& c : out)
        if (c == '/') c = '\\';
    while (out.size() > 3 && out.back() == '\\') out.pop_back();
    return out;
}

// `path` must already be normalised; the root is normalised here. The match has to end at a
// separator: "C:\Program Files2" is not under "C:\Program Files", because its character 16 is '2'.
// A root such as "C:\" brings its own separator.
bool under(const std::string& path, const std::string& root) {
    if (root.empty()) return false;
    const std::string base = normalised(root);
    if (path.size() < base.size() || !text::equalsIgnoreCase(path.substr(0, base.size()), base)) return false;
    return path.size() == base.size() || path[base.size()] == '\\' || base.back() == '\\';
}

// Whether this process's user is granted `rights` on the file or folder by its security.
bool granted(const std::string& path, ::DWORD rights) {
    // AccessCheck needs the owner and group in the descriptor as well as the access list.
    const SECURITY_INFORMATION wanted = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION |
                                        DACL_SECURITY_INFORMATION;
    ::DWORD size = 0;
    // This call has no buffer and just asks for the size.
    GetFileSecurityA(path.c_str(), wanted, nullptr, 0, &size);
    if (size == 0) return false;
    std::vector<char> buffer(size);
    auto* descriptor = reinterpret_cast<PSECURITY_DESCRIPTOR>(buffer.data());
    if (!GetFileSecurityA(path.c_str(), wanted, descriptor, size, &size)) return false;
    HANDLE process = nullptr, token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &process)) return false;
    // AccessCheck takes an impersonation token, and a process token is a primary one, hence the
    // duplicate.
    const BOOL duplicated = DuplicateToken(process, SecurityImpersonation, &token);
    CloseHandle(process);
    if (!duplicated) return false;
    GENERIC_MAPPING mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
    ::DWORD access = rights;
    // AccessCheck refuses generic rights, so they become file rights first; specific ones such as
    // FILE_ADD_FILE pass unchanged.
    MapGenericMask(&access, &mapping);
    PRIVILEGE_SET privileges{};
    ::DWORD privilegesSize = sizeof privileges;
    ::DWORD grantedAccess = 0;
    BOOL allowed = FALSE;
    const BOOL checked = AccessCheck(descriptor, token, access, &mapping, &privileges, &privilegesSize,
                                     &grantedAccess, &allowed);
    CloseHandle(token);
    // `checked` says the call worked, `allowed` is its verdict; both must hold.
    return checked && allowed;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

bool IsSystemProgramFolder(const std::string& folder, const std::vector<std::string>& systemFolders) {
    const std::string path = normalised(folder);
    for (const std::string& root : systemFolders)
        if (under(path, root)) return true;
    return false;
}

bool IsSystemProgramFolder(const std::string& folder) {
    char windows[MAX_PATH] = {};
    const UINT n = GetWindowsDirectoryA(windows, MAX_PATH);
    // In a 32-bit process ProgramW6432 names the 64-bit folder, which ProgramFiles does not.
    return IsSystemProgramFolder(folder,
                                 {environment("ProgramFiles"), environment("ProgramFiles(x86)"),
                                  environment("ProgramW6432"), n > 0 && n < MAX_PATH ? std::string(windows) : ""});
}

bool FolderWritable(const std::string& folder) {
    const ::DWORD attributes = GetFileAttributesA(folder.empty() ? "." : folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    // On a directory FILE_ADD_FILE is the right to create files in it, so no trial file is needed.
    return granted(folder.empty() ? "." : folder, FILE_ADD_FILE);
}

bool FileWritable(const std::string& file) {
    const ::DWORD attributes = GetFileAttributesA(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_READONLY))
        return false;
    // Opening an existing file for writing creates nothing and changes nothing.
    const HANDLE handle = CreateFileA(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    CloseHandle(handle);
    return true;
}

}  // namespace wendrix
