#include "controls/lbox.h"

#include <cmath>

#include "core/errors.h"
#include "platform/toolkit.h"
#include "platform/winapi.h"

namespace wendrix {
namespace {
constexpr const char* kModule = "LBOX";
LPARAM textParam(const std::string& text) { return reinterpret_cast<LPARAM>(text.c_str()); }
}  // namespace

LONG LBoxItemIndex(ListBox& list, const std::string& text) {
    LONG result = -1;
    WENDRIX_TRAP(kModule, "LBoxItemIndex", {
        if (text.empty()) return -1;
        result = static_cast<LONG>(
            SendMessageA(list.hWnd(), LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), textParam(text)));
    })
    return result;
}

Flag LBoxItemDelete(ListBox& list, LONG index) {
    Flag result = kFalse;
    WENDRIX_TRAP(kModule, "LBoxItemDelete", {
        LONG zero = 0;
        const LRESULT left = SendMessageA(list.hWnd(), LB_DELETESTRING, static_cast<WPARAM>(index),
                                          reinterpret_cast<LPARAM>(&zero));
        result = left > 0 ? kTrue : kFalse;
    })
    return result;
}

Flag LBoxItemAdd(ListBox& list, const std::string& text, short index) {
    Flag result = kFalse;
    WENDRIX_TRAP(kModule, "LBoxItemAdd", {
        if (index < 0 || index > list.listCount()) return kFalse;
        list.addItem(text, index);
        result = kTrue;
    })
    return result;
}

Flag LBoxHorizScrollBarAdd(ListBox& list, float factor) {
    Flag result = kFalse;
    WENDRIX_TRAP(kModule, "LBoxHorizScrollBarAdd", {
        const double f = factor <= 1 ? 2.0 : static_cast<double>(factor);
        // Rounded halves to even, as the toolkit's whole-number conversion does.
        const long twips = std::lrint(list.width() * f);
        const long perPixel = std::lrint(static_cast<double>(Screen().twipsPerPixelX));
        if (perPixel == 0) throw RuntimeError(11, "Division by zero");
        LONG zero = 0;
        SendMessageA(list.hWnd(), LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(twips / perPixel),
                     reinterpret_cast<LPARAM>(&zero));
        result = kTrue;
    })
    return result;
}

}  // namespace wendrix
