// basLBox: list box routines, mostly through the list box messages (source name "LBOX").
#pragma once

#include <string>

#include "platform/forms.h"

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

}  // namespace wendrix
