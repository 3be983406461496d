// basLBox: list box routines, mostly through the list box messages (source name "LBOX").
#pragma once

#include <string>

#include "controls/list_sort.h"
#include "controls/vb_array.h"
#include "platform/forms/forms.h"

namespace wendrix {

// Index of the first item whose whole text equals `text`, letter case ignored; -1 when none
// does, for an empty text, or after an error.
LONG LBoxItemIndex(ListBox& list, const std::string& text);
// Deletes the item at `index`; true when one or more items are left.
Flag LBoxItemDelete(ListBox& list, LONG index);
// Inserts `text` at `index` (0..ListCount); false when the index is refused.
Flag LBoxItemAdd(ListBox& list, const std::string& text, short index);
// Gives the list a horizontal scroll range of `factor` times its width (factor 1 or less: 2).
Flag LBoxHorizScrollBarAdd(ListBox& list, float factor);

// --- One message each -------------------------------------------------------------------
// Empties the list (LB_RESETCONTENT); the answer. No trap: an error goes to the caller.
short LBoxReset(ListBox& list);
// LB_GETCOUNT; -1 after an error.
LONG LBoxItemCount(ListBox& list);
// LB_GETTOPINDEX: the first visible item; 0 after an error.
short LBoxTopIndexGet(ListBox& list);
// Selects the first item that begins with `text`, letter case ignored (LB_SELECTSTRING);
// its index, or -1 (none, an empty text, or after an error).
LONG LBoxItemSelect(ListBox& list, const std::string& text);
// Add the names matching `fileSpec` (LB_DIR): the drives with the read-write files; the
// directories with them; or the files with the attributes switched on. Always true.
Flag LBoxListDrives(ListBox& list, const std::string& fileSpec);
Flag LBoxListDirectories(ListBox& list, const std::string& fileSpec);
Flag LBoxListFiles(ListBox& list, const std::string& fileSpec, Flag archive, Flag hidden,
                   Flag readOnly, Flag system);

// --- Through the list's properties ------------------------------------------------------
// Selected(-1) = False: no item stays selected. No trap.
void LBoxDeselectAll(ListBox& list);
// Selects the item at `y` twips from the top of the list's client area; `form` is the list's
// form, for the unit conversion. Reports nothing: a failing step is skipped.
void LBoxItemSelectAtY(Form& form, ListBox& list, float y);
// The texts of the selected items of a multiple-selection list into texts(1), texts(2) ...;
// the array ends as 0 To the count. True when texts(1) holds a text.
Flag LBoxMultiSelect(ListBox& list, VbArray& texts);
// Leaves the list as it is; true.
Flag LBoxAlignRight(ListBox& list);

// --- Over many items --------------------------------------------------------------------
// Adds texts(0) to texts(UBound) with LB_ADDSTRING, repainting once at the end; false after
// an error, repainting then left off.
Flag LBoxArrayAdd(ListBox& list, const VbArray& texts);
// Sorts the item texts in place, case-sensitive; a failing step is reported and skipped.
void LBoxSort(ListBox& list, ListSortStats* stats = nullptr);

}  // namespace wendrix
