// The directory listing of LB_DIR, CB_DIR and DlgDirListComboBoxA, made by the system's own
// list box: a hidden one lists the names, in the forms and order the platform gives them.
#include <windows.h>

#include "platform/os/dir_list.h"
#include "platform/win32/win32_handles.h"

namespace wendrix {

std::vector<std::string> DirectoryListing(const std::string& fileSpec, UINT fileType) {
    ::HWND list = CreateWindowExA(0, "LISTBOX", "", 0, 0, 0, 0, 0, win32::kMessageParent, nullptr,
                                  win32::moduleInstance(), nullptr);
    if (!list) return {};
    SendMessageA(list, LB_DIR, fileType, reinterpret_cast<LPARAM>(fileSpec.c_str()));
    std::vector<std::string> names;
    const auto count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        const auto length = SendMessageA(list, LB_GETTEXTLEN, i, 0);
        if (length < 0) continue;
        std::string name(static_cast<size_t>(length) + 1, '\0');
        name.resize(static_cast<size_t>(
            SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(name.data()))));
        names.push_back(std::move(name));
    }
    DestroyWindow(list);
    return names;
}

bool EnterSpecDirectory(const std::string& fileSpec) {
    const size_t end = fileSpec.find_last_of("\\/:");
    if (end == std::string::npos) return false;
    return SetCurrentDirectoryA(fileSpec.substr(0, end + 1).c_str()) != 0;
}

}  // namespace wendrix
