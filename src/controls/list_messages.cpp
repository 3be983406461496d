#include "controls/list_messages.h"

#include <cmath>
#include <limits>

#include "core/errors.h"
#include "platform/winsys/winapi.h"

namespace wendrix::list_messages {
namespace {

[[noreturn]] void overflow() { throw RuntimeError(err::kOverflow, "Overflow"); }

// Rounds first and checks afterwards: as a short, 2.5 gives 2, 3.5 gives 4, 32767.4 gives 32767,
// but 32767.5 becomes 32768 and overflows. The range test is written negated because each
// comparison with a NaN is false, which sends it to overflow() too. It must come before the cast,
// which is undefined for a value out of range.
template <class T>
T roundTo(double value) {
    const double rounded = std::nearbyint(value);  // the default rounding: halves to even
    if (!(rounded >= std::numeric_limits<T>::min() && rounded <= std::numeric_limits<T>::max()))
        overflow();
    return static_cast<T>(rounded);
}

}  // namespace

LRESULT sendUnread(HWND hwnd, UINT msg, WPARAM wParam) {
    LONG zero = 0;
    return SendMessageA(hwnd, msg, wParam, reinterpret_cast<LPARAM>(&zero));
}

// 40000 raises an error here instead of wrapping to -25536. The messages' error answer, -1, passes
// through unchanged.
short toInteger(LRESULT answer) {
    if (answer < std::numeric_limits<short>::min() || answer > std::numeric_limits<short>::max())
        overflow();
    return static_cast<short>(answer);
}

LONG roundToLong(double value) { return roundTo<LONG>(value); }
short roundToInteger(double value) { return roundTo<short>(value); }

// Each flag is a bit of its own and is added at most once, so the sum equals an OR: archive and
// hidden give 0x20 + 0x02 = 0x22. With all four switches zero the word is 0, which lists plain
// read-write files.
UINT fileFlags(Flag archive, Flag hidden, Flag readOnly, Flag system) {
    UINT flags = 0;
    if (archive != 0) flags += DDL_ARCHIVE;
    if (hidden != 0) flags += DDL_HIDDEN;
    if (readOnly != 0) flags += DDL_READONLY;
    if (system != 0) flags += DDL_SYSTEM;
    return flags;
}

void addArray(ListControl& list, UINT addMessage, const VbArray& texts) {
    SendMessageA(list.hWnd(), WM_SETREDRAW, 0, 0);
    // The loop starts at 0 whatever the lower bound: an array that does not hold index 0
    // raises "Subscript out of range" before anything is added.
    const LONG upper = texts.uBound();
    // The answers are not read, so a text the control refuses is passed over without an error and
    // the loop goes on.
    for (LONG index = 0; index <= upper; ++index)
        SendMessageA(list.hWnd(), addMessage, 0, textParam(texts[index]));
    SendMessageA(list.hWnd(), WM_SETREDRAW, wParamOf(-1), 0);
}

// The order must follow the fields of ListKind. All six messages are UINTs, so a swapped pair
// would compile and send the wrong message.
const ListKind kListBoxKind{"LBOX",          LB_FINDSTRINGEXACT, LB_DELETESTRING, LB_SELECTSTRING,
                             LB_GETCOUNT,     LB_RESETCONTENT,    LB_DIR};
const ListKind kComboBoxKind{"cbox",          CB_FINDSTRINGEXACT, CB_DELETESTRING, CB_SELECTSTRING,
                              CB_GETCOUNT,     CB_RESETCONTENT,    CB_DIR};

// The start position -1 searches the whole list from its first item. The control's own "not found"
// answer is -1 as well, so it needs no translation.
LONG itemIndex(const ListKind& kind, const char* procedure, ListControl& list,
               const std::string& text) {
    LONG result = -1;
    WENDRIX_TRAP(kind.module, procedure, {
        if (text.empty()) return -1;
        result = static_cast<LONG>(SendMessageA(list.hWnd(), kind.findStringExact,
                                                static_cast<WPARAM>(-1), textParam(text)));
    })
    return result;
}

bool itemDelete(const ListKind& kind, const char* procedure, ListControl& list, LONG index) {
    bool itemsLeft = false;
    WENDRIX_TRAP(kind.module, procedure, {
        LONG zero = 0;
        const LRESULT left = SendMessageA(list.hWnd(), kind.deleteString,
                                          static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&zero));
        itemsLeft = left > 0;
    })
    return itemsLeft;
}

// A match on the beginning is enough: "ab" selects "Abacus" even when an item "ab" stands further
// down.
LONG itemSelect(const ListKind& kind, const char* procedure, ListControl& list,
                const std::string& text) {
    LONG result = -1;
    WENDRIX_TRAP(kind.module, procedure, {
        if (text.empty()) return -1;
        result = static_cast<LONG>(
            SendMessageA(list.hWnd(), kind.selectString, wParamOf(-1), textParam(text)));
    })
    return result;
}

// Stays 32 bits wide, so a count above 32767 does not overflow as it would through toInteger.
LONG itemCount(const ListKind& kind, const char* procedure, ListControl& list) {
    LONG result = -1;
    WENDRIX_TRAP(kind.module, procedure, {
        result = static_cast<LONG>(sendUnread(list.hWnd(), kind.getCount, 0));
    })
    return result;
}

short reset(const ListKind& kind, ListControl& list) {
    return toInteger(sendUnread(list.hWnd(), kind.resetContent, 0));
}

short resetTrapped(const ListKind& kind, const char* procedure, ListControl& list) {
    short result = -1;
    WENDRIX_TRAP(kind.module, procedure, { result = reset(kind, list); })
    return result;
}

void listDirectory(const ListKind& kind, const char* procedure, ListControl& list, UINT flags,
                   const std::string& fileSpec) {
    WENDRIX_TRAP(kind.module, procedure, {
        SendMessageA(list.hWnd(), kind.dir, flags, textParam(fileSpec));
    })
}

}  // namespace wendrix::list_messages
