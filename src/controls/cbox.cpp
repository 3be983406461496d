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

// A message without a Win32 name: a standard combo box gives it no meaning.
constexpr UINT kAlignRightMessage = 0x426;
constexpr WPARAM kAlignRightParam = 0x4000;
// The longest path the platform's directory listing writes back into its spec buffer.
constexpr size_t kMaxPath = 260;

const list_messages::ListKind& kComboBox = list_messages::kComboBoxKind;

// Sends CB_DIR with the flag word and the file specification; True whatever happened.
Flag comboDir(ComboBox& combo, const char* procedure, UINT flags, const std::string& fileSpec) {
    list_messages::listDirectory(kComboBox, procedure, combo, flags, fileSpec);
    return kTrue;
}
}  // namespace

LONG CBoxItemIndex(ComboBox& combo, const std::string& text) {
    return list_messages::itemIndex(kComboBox, "CBoxItemIndex", combo, text);
}

Flag CBoxItemDelete(ComboBox& combo, LONG index) {
    return list_messages::itemDelete(kComboBox, "CBoxItemDelete", combo, index) ? kTrue : kFalse;
}

short CBoxReset(ComboBox& combo) {
    return list_messages::resetTrapped(kComboBox, "CBoxReset", combo);
}

LONG CBoxItemCount(ComboBox& combo) {
    return list_messages::itemCount(kComboBox, "CBoxItemCount", combo);
}

LONG CBoxItemSelect(ComboBox& combo, const std::string& text) {
    return list_messages::itemSelect(kComboBox, "CBoxItemSelect", combo, text);
}

Flag CBoxListDrives(ComboBox& combo, const std::string& fileSpec) {
    return comboDir(combo, "CBoxListDrives", DDL_DRIVES, fileSpec);
}

Flag CBoxListFiles(ComboBox& combo, const std::string& fileSpec, Flag archive, Flag hidden,
                   Flag readOnly, Flag system) {
    return comboDir(combo, "CBoxListFiles",
                    list_messages::fileFlags(archive, hidden, readOnly, system), fileSpec);
}

// Unlike the two routines above, this one goes through the form, which finds the combo box by its
// control id; the 0 means no static control shows the directory. A 10-character pattern gets a
// buffer of 261 bytes, one of 300 characters gets 301, zero-filled and so always terminated.
Flag CBoxListDirectories(Form& form, ComboBox& combo, const std::string& fileSpec) {
    WENDRIX_TRAP(kModule, "CBoxListDirectories", {
        // The platform may write the pattern's file part back into the buffer: give it room.
        std::vector<char> spec(std::max(fileSpec.size() + 1, kMaxPath + 1), '\0');
        std::copy(fileSpec.begin(), fileSpec.end(), spec.begin());
        DlgDirListComboBoxA(form.hWnd(), spec.data(), combo.controlId(), 0, DDL_DIRECTORY);
    })
    return kTrue;
}

// With 3 items in the list, 0 to 3 pass the check and 4 is refused. The number is stored through
// newIndex because a sorted combo box may have put the text anywhere, not at the end.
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

// CBoxItemAdd refuses negative numbers, so for items it added, -1 can only mean that nothing is
// selected.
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

// MoveWindow takes client coordinates while GetWindowRect gives screen ones, hence ScreenToClient.
// With a client height of 400 pixels and a top that converts to 100, the height is 400 - 100 - 5 =
// 295, which for a drop-down combo box includes its list.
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

// An error partway gives false, but the texts added before it stay in the list.
Flag CBoxArrayAdd(ComboBox& combo, const VbArray& texts) {
    Flag result = kFalse;
    WENDRIX_TRAP(kModule, "CBoxArrayAdd", {
        list_messages::addArray(combo, CB_ADDSTRING, texts);
        result = kTrue;
    })
    return result;
}

// Needs no trap here: the sorter reports a failing step itself, under the names passed. With null
// `stats` it counts into a local of its own.
void CBoxSort(ComboBox& combo, ListSortStats* stats) {
    SortListTexts(combo, SortFailure::Stop, kModule, "CBoxSort", stats);
}

}  // namespace wendrix
