#include "controls/cbox.h"

#include "core/errors.h"
#include "platform/winapi.h"

namespace wendrix {
namespace {
constexpr const char* kModule = "cbox";
}  // namespace

LONG CBoxItemIndex(ComboBox& combo, const std::string& text) {
    LONG result = -1;
    WENDRIX_TRAP(kModule, "CBoxItemIndex", {
        if (text.empty()) return -1;
        result = static_cast<LONG>(SendMessageA(combo.hWnd(), CB_FINDSTRINGEXACT,
                                                static_cast<WPARAM>(-1),
                                                reinterpret_cast<LPARAM>(text.c_str())));
    })
    return result;
}

Flag CBoxItemDelete(ComboBox& combo, LONG index) {
    Flag result = kFalse;
    WENDRIX_TRAP(kModule, "CBoxItemDelete", {
        LONG zero = 0;
        const LRESULT left = SendMessageA(combo.hWnd(), CB_DELETESTRING, static_cast<WPARAM>(index),
                                          reinterpret_cast<LPARAM>(&zero));
        result = left > 0 ? kTrue : kFalse;
    })
    return result;
}

}  // namespace wendrix
