// Where the AutoHide list is kept in the settings file: section "AutoHide", keys
// "Program1" to "Program50", one window title each.
#pragma once

#include <string>

namespace wendrix {

inline constexpr const char* kAutoHideSection = "AutoHide";
inline constexpr int kAutoHideEntries = 50;

// The key of entry `number` (1 to 50): "Program" and the number without leading zeros.
inline std::string AutoHideKey(int number) { return "Program" + std::to_string(number); }

}  // namespace wendrix
