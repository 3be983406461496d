// basCBox: combo box routines, mostly through the combo box messages (source name "cbox").
#pragma once

#include <string>

#include "controls/list_sort.h"
#include "controls/vb_array.h"
#include "platform/forms/forms.h"

namespace wendrix {

LONG CBoxItemIndex(ComboBox& combo, const std::string& text);
Flag CBoxItemDelete(ComboBox& combo, LONG index);

// --- One message each (as the list box twins) -------------------------------------------
// CB_RESETCONTENT; -1 after an error.
short CBoxReset(ComboBox& combo);
// CB_GETCOUNT; -1 after an error.
LONG CBoxItemCount(ComboBox& combo);
// CB_SELECTSTRING: selects the first item that begins with `text` (letter case ignored) and
// shows it in the edit field; its index, or -1.
LONG CBoxItemSelect(ComboBox& combo, const std::string& text);
// CB_DIR with the drives, or with the attributes switched on. Always true.
Flag CBoxListDrives(ComboBox& combo, const std::string& fileSpec);
Flag CBoxListFiles(ComboBox& combo, const std::string& fileSpec, Flag archive, Flag hidden,
                   Flag readOnly, Flag system);
// Refills the combo box with the subdirectories and read-write files matching `fileSpec`
// (DlgDirListComboBoxA on `form`); the pattern's directory becomes the current one. Always true.
Flag CBoxListDirectories(Form& form, ComboBox& combo, const std::string& fileSpec);

// --- Through the combo box's properties -------------------------------------------------
// Adds `text` (at its sorted place in a sorted combo box) with `number` as its item data;
// false, adding nothing, when the number is below 0 or above ListCount.
Flag CBoxItemAdd(ComboBox& combo, const std::string& text, LONG number);
// ItemData of the selected item; -1 when none is selected. No trap.
LONG CBoxItemDataGet(ComboBox& combo);
// Sends message 0x426 with wParam 0x4000; true, false after an error.
Flag CBoxAlignRight(ComboBox& combo);
// Makes the drop-down list end 5 pixels above the bottom of `form`'s client area; the combo
// box keeps its place and width.
void CBoxResize(Form& form, ComboBox& combo);

// --- Over many items --------------------------------------------------------------------
// Adds texts(0) to texts(UBound) with CB_ADDSTRING, repainting once at the end; false after
// an error, repainting then left off.
Flag CBoxArrayAdd(ComboBox& combo, const VbArray& texts);
// Sorts the item texts in place, case-sensitive; stops at the first error, leaving the
// hourglass pointer.
void CBoxSort(ComboBox& combo, ListSortStats* stats = nullptr);

}  // namespace wendrix
