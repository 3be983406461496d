// The AutoHide pass: hides every window on the saved AutoHide list.
#pragma once

namespace wendrix {

// Reads Program1 to Program50 of the AutoHide section and hides each window named there,
// quietly (no main window), in key order. Traps nothing: an error passes to the caller.
void AutoHideRun();

// The same pass, telling whether every entry's window was hidden (false: a title not found
// or left alone, or a key that could not be read), for the pass's exit status.
bool AutoHidePass();

}  // namespace wendrix
