// Win32-shaped names used by the whole program: the handle and integer types, RECT and POINT,
// and Flag, the program's own truth value (kTrue is -1). The constants of the operations are
// in win_constants.h. The program's own code is written against these; each backend
// translates them to its desktop (the win32 backend to the real API).
#pragma once

#include <cstdint>

namespace wendrix {

using BOOL = std::int32_t;
using INT = std::int32_t;
using UINT = std::uint32_t;
using LONG = std::int32_t;
using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
// Window handles are 32-bit on every desktop we serve (Win32 HWNDs, X11 XIDs, sim ids).
using HWND = std::uint32_t;
using HINSTANCE = std::uint32_t;

// VB-style 16-bit Boolean: true is -1, false is 0.
using Flag = std::int16_t;
constexpr Flag kTrue = -1;
constexpr Flag kFalse = 0;

struct RECT {
    LONG left = 0, top = 0, right = 0, bottom = 0;
};
struct POINT {
    LONG x = 0, y = 0;
};

}  // namespace wendrix
