#include "controls/list_messages.h"

#include <cmath>
#include <limits>

#include "platform/winsys/winapi.h"

namespace wendrix::list_messages {
namespace {

[[noreturn]] void overflow() { throw RuntimeError(err::kOverflow, "Overflow"); }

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

short toInteger(LRESULT answer) {
    if (answer < std::numeric_limits<short>::min() || answer > std::numeric_limits<short>::max())
        overflow();
    return static_cast<short>(answer);
}

LONG roundToLong(double value) { return roundTo<LONG>(value); }
short roundToInteger(double value) { return roundTo<short>(value); }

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
    for (LONG index = 0; index <= upper; ++index)
        SendMessageA(list.hWnd(), addMessage, 0, textParam(texts[index]));
    SendMessageA(list.hWnd(), WM_SETREDRAW, wParamOf(-1), 0);
}

}  // namespace wendrix::list_messages
