// The AutoHide pass: hides every window on the saved AutoHide list.
#pragma once

namespace wendrix {

// Reads Program1 to Program50 of the AutoHide section and hides each window named there,
// quietly (no main window), in key order. Traps nothing: an error passes to the caller.
void AutoHideRun();

}  // namespace wendrix
