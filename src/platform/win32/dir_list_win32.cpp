// The directory listing of LB_DIR, CB_DIR and DlgDirListComboBoxA, made by the system's own
// list box: a hidden one lists the names, in the forms and order the platform gives them.
// Names and paths pass through the wide calls, so that every name comes back in UTF-8.
#include <windows.h>

#include "platform/os/dir_list.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_text.h"

namespace wendrix {

std::vector<std::string> DirectoryListing(const std::string& fileSpec, UINT fileType) {
    ::HWND list = CreateWindowExW(0, L"LISTBOX", L"", 0, 0, 0, 0, 0, win32::kMessageParent, nullptr,
                                  win32::moduleInstance(), nullptr);
    if (!list) return {};
    const std::wstring spec = win32::wide(fileSpec);
    SendMessageW(list, LB_DIR, fileType, reinterpret_cast<LPARAM>(spec.c_str()));
    std::vector<std::string> names;
    const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        const auto length = SendMessageW(list, LB_GETTEXTLEN, i, 0);
        if (length < 0) continue;
        std::wstring name(static_cast<size_t>(length) + 1, L'\0');
        const auto copied = SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(name.data()));
        names.push_back(win32::utf8(name.data(), static_cast<size_t>(copied < 0 ? 0 : copied)));
    }
    DestroyWindow(list);
    return names;
}

bool EnterSpecDirectory(const std::string& fileSpec) {
    const size_t end = fileSpec.find_last_of("\\/:");
    if (end == std::string::npos) return false;
    return SetCurrentDirectoryW(win32::wide(fileSpec.substr(0, end + 1)).c_str()) != 0;
}

}  // namespace wendrix
