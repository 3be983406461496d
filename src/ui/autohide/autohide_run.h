// The AutoHide pass: hides every window on the saved AutoHide list.
#pragma once

namespace wendrix {

// Reads Program1 to Program50 of the AutoHide section and hides each window named there,
// quietly (no main window), in key order. Traps nothing: an error passes to the caller.
void AutoHideRun();

// How the pass runs, as its command line says (/autohide --wait SECONDS): how long it waits
// for the windows of titles not yet open, hiding each as it comes; the not-found message
// is shown once the time is up, for what never came. 0: as before, no wait.
struct AutoHideOptions {
    int waitSeconds = 0;
};
AutoHideOptions& autoHideOptions();

// The same pass, telling whether every entry's window was hidden (false: a title not found
// or left alone, or a key that could not be read), for the pass's exit status.
bool AutoHidePass();

}  // namespace wendrix
