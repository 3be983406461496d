// basCBox: combo box routines, mostly through the combo box messages (source name "cbox").
#pragma once

#include <string>

#include "platform/forms.h"

namespace wendrix {

LONG CBoxItemIndex(ComboBox& combo, const std::string& text);
Flag CBoxItemDelete(ComboBox& combo, LONG index);

}  // namespace wendrix
