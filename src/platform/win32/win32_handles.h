// Between the program's 32-bit window handles and the real ones. Include after <windows.h>.
// Every window handle a 32-bit Windows program sees fits in 32 bits, so the two convert
// both ways without loss (HWND_TOPMOST, -1, stays -1).
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/winsys/win_types.h"

// Windows macros that cast to HWND or HINSTANCE, taken here, outside our namespace, where
// those names mean the platform's types and not ours.
inline const ::HWND kWendrixMessageParent = HWND_MESSAGE;

namespace wendrix::win32 {

inline const ::HWND kMessageParent = kWendrixMessageParent;
inline ::HINSTANCE moduleInstance() { return GetModuleHandleA(nullptr); }

inline ::HWND toNative(wendrix::HWND hwnd) {
    // Sign-extend, so that HWND_TOPMOST (-1) and HWND_NOTOPMOST (-2) stay themselves.
    return reinterpret_cast<::HWND>(static_cast<std::intptr_t>(static_cast<std::int32_t>(hwnd)));
}

inline wendrix::HWND fromNative(::HWND hwnd) {
    return static_cast<wendrix::HWND>(reinterpret_cast<std::uintptr_t>(hwnd));
}

}  // namespace wendrix::win32
