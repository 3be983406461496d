// What the list box and combo box routines share: the message arguments they pass, the
// conversion of an answer to a 16-bit result, the file flag word, filling from an array, and
// the routines that are the same for both but for their messages (find, delete, select,
// count, reset, list a directory).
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

// One kind of list: its library's source name in error reports and its messages.
struct ListKind {
    const char* module;
    UINT findStringExact, deleteString, selectString, getCount, resetContent, dir;
};
extern const ListKind kListBoxKind;   // "LBOX", the LB_ messages
extern const ListKind kComboBoxKind;  // "cbox", the CB_ messages

// Each routine below traps its run-time errors, reports them as the kind's module and the
// given procedure, and then gives the default result named.

// The index of the item that equals `text` (letter case ignored); -1 for "" or none.
LONG itemIndex(const ListKind& kind, const char* procedure, ListControl& list,
               const std::string& text);
// Deletes the item at `index`: true when items are left afterwards; default false.
bool itemDelete(const ListKind& kind, const char* procedure, ListControl& list, LONG index);
// Selects the first item that starts with `text`: its index; -1 for "" or none.
LONG itemSelect(const ListKind& kind, const char* procedure, ListControl& list,
                const std::string& text);
// The number of items; default -1.
LONG itemCount(const ListKind& kind, const char* procedure, ListControl& list);
// Empties the list: the answer as an Integer. Without a trap: an error goes to the caller.
short reset(const ListKind& kind, ListControl& list);
// Empties the list, trapped; default -1.
short resetTrapped(const ListKind& kind, const char* procedure, ListControl& list);
// Lists the files matching `fileSpec` by the DDL_ flags. The routines that call it answer
// True whatever happened, an error too.
void listDirectory(const ListKind& kind, const char* procedure, ListControl& list, UINT flags,
                   const std::string& fileSpec);

}  // namespace wendrix::list_messages
