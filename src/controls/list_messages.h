// What the list box and combo box routines share: the message arguments they pass, the
// conversion of an answer to a 16-bit result, the file flag word, and filling from an array.
#pragma once

#include <string>

#include "controls/vb_array.h"
#include "platform/forms/forms.h"
#include "platform/winsys/win_types.h"

namespace wendrix::list_messages {

inline LPARAM textParam(const std::string& text) { return reinterpret_cast<LPARAM>(text.c_str()); }
inline WPARAM wParamOf(LONG value) { return static_cast<WPARAM>(static_cast<LRESULT>(value)); }

// Sends a message whose lParam the control does not read: a reference to a zero value.
LRESULT sendUnread(HWND hwnd, UINT msg, WPARAM wParam);

// An answer as a 16-bit Integer result; one outside -32768..32767 raises "Overflow".
short toInteger(LRESULT answer);

// A real rounded to a whole number, halves to even, as a 32-bit Long or a 16-bit Integer;
// outside the type's range (or not a number) it raises "Overflow".
LONG roundToLong(double value);
short roundToInteger(double value);

// The DDL_ flag word of the file listing routines, from the switches that are nonzero.
UINT fileFlags(Flag archive, Flag hidden, Flag readOnly, Flag system);

// Adds every element from index 0 to the array's upper bound with `addMessage`
// (LB_ADDSTRING or CB_ADDSTRING), with repainting switched off for the loop. An error
// raises and leaves repainting off.
void addArray(ListControl& list, UINT addMessage, const VbArray& texts);

}  // namespace wendrix::list_messages
