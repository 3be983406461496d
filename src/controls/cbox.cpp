#include "controls/cbox.h"

#include <algorithm>
#include <vector>

#include "controls/list_messages.h"
#include "core/errors.h"
#include "platform/winsys/winapi.h"

namespace wendrix {
namespace {
constexpr const char* kModule = "cbox";
using list_messages::sendUnread;
using list_messages::textParam;
using list_messages::wParamOf;

// A message without a Win32 name: a standard combo box gives it no meaning.
constexpr UINT kAlignRightMessage = 0x426;
constexpr WPARAM kAlignRightParam = 0x4000;
// The longest path the platform's directory listing writes back into its spec buffer.
constexpr size_t kMaxPath = 260;

Flag comboDir(ComboBox& combo, const char* procedure, UINT flags, const std::string& fileSpec) {
    WENDRIX_TRAP(kModule, procedure, {
        SendMessageA(combo.hWnd(), CB_DIR, flags, textParam(fileSpec));
    })
    return kTrue;
}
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

short CBoxReset(ComboBox& combo) {
    short result = -1;
    WENDRIX_TRAP(kModule, "CBoxReset", {
        result = list_messages::toInteger(sendUnread(combo.hWnd(), CB_RESETCONTENT, 0));
    })
    return result;
}

LONG CBoxItemCount(ComboBox& combo) {
    LONG result = -1;
    WENDRIX_TRAP(kModule, "CBoxItemCount", {
        result = static_cast<LONG>(sendUnread(combo.hWnd(), CB_GETCOUNT, 0));
    })
    return result;
}

LONG CBoxItemSelect(ComboBox& combo, const std::string& text) {
    LONG result = -1;
    WENDRIX_TRAP(kModule, "CBoxItemSelect", {
        if (text.empty()) return -1;
        result = static_cast<LONG>(
            SendMessageA(combo.hWnd(), CB_SELECTSTRING, wParamOf(-1), textParam(text)));
    })
    return result;
}

Flag CBoxListDrives(ComboBox& combo, const std::string& fileSpec) {
    return comboDir(combo, "CBoxListDrives", DDL_DRIVES, fileSpec);
}

Flag CBoxListFiles(ComboBox& combo, const std::string& fileSpec, Flag archive, Flag hidden,
                   Flag readOnly, Flag system) {
    return comboDir(combo, "CBoxListFiles",
                    list_messages::fileFlags(archive, hidden, readOnly, system), fileSpec);
}

Flag CBoxListDirectories(Form& form, ComboBox& combo, const std::string& fileSpec) {
    WENDRIX_TRAP(kModule, "CBoxListDirectories", {
        // The platform may write the pattern's file part back into the buffer: give it room.
        std::vector<char> spec(std::max(fileSpec.size() + 1, kMaxPath + 1), '\0');
        std::copy(fileSpec.begin(), fileSpec.end(), spec.begin());
        DlgDirListComboBoxA(form.hWnd(), spec.data(), combo.controlId(), 0, DDL_DIRECTORY);
    })
    return kTrue;
}

Flag CBoxItemAdd(ComboBox& combo, const std::string& text, LONG number) {
    Flag result = kFalse;
    WENDRIX_TRAP(kModule, "CBoxItemAdd", {
        // The number is checked as a position would be, but only stored as item data.
        if (number < 0 || number > combo.listCount()) return kFalse;
        combo.addItem(text);
        combo.setItemData(combo.newIndex(), number);
        result = kTrue;
    })
    return result;
}

LONG CBoxItemDataGet(ComboBox& combo) {
    if (combo.listIndex() == -1) return -1;
    return combo.itemData(combo.listIndex());
}

Flag CBoxAlignRight(ComboBox& combo) {
    Flag result = kFalse;
    WENDRIX_TRAP(kModule, "CBoxAlignRight", {
        sendUnread(combo.hWnd(), kAlignRightMessage, kAlignRightParam);
        result = kTrue;
    })
    return result;
}

void CBoxResize(Form& form, ComboBox& combo) {
    WENDRIX_TRAP(kModule, "CBoxResize", {
        const Form::ScaleMode remembered = form.scaleMode();
        form.setScaleMode(Form::ScaleMode::Pixels);
        // The combo box's Width and Top read in the form's scale, now pixels.
        const short width = list_messages::roundToInteger(form.twipsToPixelsX(combo.width()));
        const short height = list_messages::roundToInteger(
            form.scaleHeight() - form.twipsToPixelsY(combo.top()) - 5);
        form.setScaleMode(remembered);
        RECT rect;
        GetWindowRect(combo.hWnd(), &rect);
        POINT corner{rect.left, rect.top};
        ScreenToClient(form.hWnd(), &corner);
        MoveWindow(combo.hWnd(), corner.x, corner.y, width, height, 1);
    })
}

Flag CBoxArrayAdd(ComboBox& combo, const VbArray& texts) {
    Flag result = kFalse;
    WENDRIX_TRAP(kModule, "CBoxArrayAdd", {
        list_messages::addArray(combo, CB_ADDSTRING, texts);
        result = kTrue;
    })
    return result;
}

void CBoxSort(ComboBox& combo, ListSortStats* stats) {
    SortListTexts(combo, SortFailure::Stop, kModule, "CBoxSort", stats);
}

}  // namespace wendrix
