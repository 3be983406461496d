#include "controls/lbox.h"

#include "controls/list_messages.h"
#include "core/errors.h"
#include "platform/forms/toolkit.h"
#include "platform/winsys/winapi.h"

namespace wendrix {
namespace {
// The same spelling stands in kListBoxKind, which the shared routines report under. Change both
// together, or one library's errors carry two names.
constexpr const char* kModule = "LBOX";
using list_messages::sendUnread;

const list_messages::ListKind& kListBox = list_messages::kListBoxKind;

// Sends LB_DIR with the flag word and the file specification; the answer is not used: True
// whatever happened.
Flag listDir(ListBox& list, const char* procedure, UINT flags, const std::string& fileSpec) {
    list_messages::listDirectory(kListBox, procedure, list, flags, fileSpec);
    return kTrue;
}

// Runs one step of a routine that reports nothing and skips what fails.
template <class F>
void skipOnError(F&& step) {
    // Only RuntimeError is dropped; any other exception still leaves the routine. A step that
    // assigns its variable last leaves the earlier value in place when it fails, and the next step
    // works with that.
    try {
        step();
    } catch (const RuntimeError&) {
    }
}
}  // namespace

LONG LBoxItemIndex(ListBox& list, const std::string& text) {
    return list_messages::itemIndex(kListBox, "LBoxItemIndex", list, text);
}

Flag LBoxItemDelete(ListBox& list, LONG index) {
    return list_messages::itemDelete(kListBox, "LBoxItemDelete", list, index) ? kTrue : kFalse;
}

// With 3 items, index 3 appends and 4 is refused, without an error report.
Flag LBoxItemAdd(ListBox& list, const std::string& text, short index) {
    Flag result = kFalse;
    WENDRIX_TRAP(kModule, "LBoxItemAdd", {
        if (index < 0 || index > list.listCount()) return kFalse;
        list.addItem(text, index);
        result = kTrue;
    })
    return result;
}

// The message wants pixels, so the scaled width is divided by the twips per pixel: a width of 3000
// twips with factor 1 becomes 6000, and at 15 twips per pixel the extent is 400. The zero test is
// needed because an integer division by zero is no C++ exception and the trap would not catch it.
Flag LBoxHorizScrollBarAdd(ListBox& list, float factor) {
    Flag result = kFalse;
    WENDRIX_TRAP(kModule, "LBoxHorizScrollBarAdd", {
        const double f = factor <= 1 ? 2.0 : static_cast<double>(factor);
        const LONG twips = list_messages::roundToLong(list.width() * f);
        const LONG perPixel = list_messages::roundToLong(Screen().twipsPerPixelX);
        if (perPixel == 0) throw RuntimeError(11, "Division by zero");
        list_messages::sendUnread(list.hWnd(), LB_SETHORIZONTALEXTENT,
                                  static_cast<WPARAM>(twips / perPixel));
        result = kTrue;
    })
    return result;
}

short LBoxReset(ListBox& list) { return list_messages::reset(kListBox, list); }

LONG LBoxItemCount(ListBox& list) {
    return list_messages::itemCount(kListBox, "LBoxItemCount", list);
}

// A top index above 32767 does not fit the result: it raises "Overflow", is reported and gives 0.
short LBoxTopIndexGet(ListBox& list) {
    short result = 0;
    WENDRIX_TRAP(kModule, "LBoxTopIndexGet", {
        result = list_messages::toInteger(sendUnread(list.hWnd(), LB_GETTOPINDEX, 0));
    })
    return result;
}

LONG LBoxItemSelect(ListBox& list, const std::string& text) {
    return list_messages::itemSelect(kListBox, "LBoxItemSelect", list, text);
}

Flag LBoxListDrives(ListBox& list, const std::string& fileSpec) {
    return listDir(list, "LBoxListDrives", DDL_DRIVES, fileSpec);
}

Flag LBoxListDirectories(ListBox& list, const std::string& fileSpec) {
    return listDir(list, "LBoxListDirectories", DDL_DIRECTORY, fileSpec);
}

Flag LBoxListFiles(ListBox& list, const std::string& fileSpec, Flag archive, Flag hidden,
                   Flag readOnly, Flag system) {
    return listDir(list, "LBoxListFiles",
                   list_messages::fileFlags(archive, hidden, readOnly, system), fileSpec);
}

void LBoxDeselectAll(ListBox& list) { list.setSelected(-1, false); }

void LBoxItemSelectAtY(Form& form, ListBox& list, float y) {
    // Each step goes on with the values of the steps before it, whether they failed or not.
    LONG itemHeight = 0;
    // The control answers in pixels, while `y` comes in twips; the next step brings both to one
    // unit.
    skipOnError([&] {
        itemHeight = static_cast<LONG>(SendMessageA(list.hWnd(), LB_GETITEMHEIGHT, 0, 0));
    });
    skipOnError([&] { itemHeight = list_messages::roundToLong(form.pixelsToTwipsY(itemHeight)); });
    LONG index = 0;
    // With items 240 twips high, y = 500 gives 500 / 240 = 2, and with item 10 at the top the
    // index is 12. If this step fails, the index stays 0 and the last step goes on with the first
    // item.
    skipOnError([&] {
        const LONG position = list_messages::roundToLong(y);
        if (itemHeight == 0) throw RuntimeError(11, "Division by zero");
        const long long quotient = static_cast<long long>(position) / itemHeight;  // toward 0
        index = list_messages::roundToLong(static_cast<double>(list.topIndex() + quotient));
    });
    // A click below the last item gives an index past the end, and the selection then stays as it
    // was.
    skipOnError([&] {
        if (index < list.listCount()) list.setListIndex(index);
    });
}

// Items 0, 2 and 5 selected give texts(1) to texts(3) and an array 0 To 3. The texts are stored
// before the resize, so the caller must bring an array already large enough for the selection. A
// single-selection list is not scanned: the array becomes 0 To 0 and the result is false.
Flag LBoxMultiSelect(ListBox& list, VbArray& texts) {
    Flag result = kFalse;
    LONG count = 0;
    WENDRIX_TRAP(kModule, "LBoxMultiSelect", {
        if (list.multiSelect() != 0) {
            for (int i = 0; i < list.listCount(); ++i) {
                if (list.selected(i)) {
                    // Raised before the store, so element 0 is never written here.
                    ++count;
                    texts[count] = list.list(i);
                }
            }
            // Whatever element 1 holds counts, a text left there before the call included.
            if (!texts[1].empty()) result = kTrue;
        }
    })
    // The array keeps 0 To the count reached, after an error too. When this resize fails
    // itself (an array that does not start at 0), it is reported and the array stays as is.
    WENDRIX_TRAP(kModule, "LBoxMultiSelect", {
        texts.redimPreserve(0, count);
        return result;
    })
    return kFalse;
}

Flag LBoxAlignRight(ListBox&) { return kTrue; }

Flag LBoxArrayAdd(ListBox& list, const VbArray& texts) {
    Flag result = kFalse;
    WENDRIX_TRAP(kModule, "LBoxArrayAdd", {
        list_messages::addArray(list, LB_ADDSTRING, texts);
        result = kTrue;
    })
    return result;
}

// Unlike the combo box sort, this one goes on after a failing step, taking a failed comparison as
// equal. Two failures in a row end it, and the default pointer is restored in either case.
void LBoxSort(ListBox& list, ListSortStats* stats) {
    SortListTexts(list, SortFailure::SkipStep, kModule, "LBoxSort", stats);
}

}  // namespace wendrix
