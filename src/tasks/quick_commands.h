// The one-window commands that a key or a command line gives without naming a title: hide
// the window in use, and bring back the windows the program hid, the last hidden first.
//
// Unhide-last reads the program's own mark on each hidden window (WindowSystem::HiddenMark),
// which grows with every hide and holds across runs: the largest is the last hidden. A window
// shown again loses its mark, so the next call takes the one hidden before it.
#pragma once

#include <string>
#include <vector>

#include "platform/winsys/win_types.h"

namespace wendrix {

struct QuickOutcome {
    enum class Result {
        Done,
        Nothing,  // no window to act on
        Refused,  // the window in use is one the program leaves alone
    };
    Result result = Result::Nothing;
    HWND window = 0;      // the window acted on, or the one refused
    std::string title;    // its title
    std::string message;  // why nothing was done; empty when done
};

// Hides the window that has the keyboard focus. Never the desktop, its panels or docks, nor
// one of this program's own windows (any copy of it).
QuickOutcome HideActiveWindow();

// Shows again the hidden window with the largest mark of the program.
QuickOutcome UnhideLastHidden();

// The hidden windows a user may bring back: those of the main window's hidden view
// (tasks/task_walk.h) but the program's own; the last hidden first, then the others in Z
// order.
struct HiddenWindow {
    HWND hwnd = 0;
    std::string title;
};
std::vector<HiddenWindow> HiddenWindows();
// Shows each of them again; how many were shown.
int UnhideAllHidden();

}  // namespace wendrix
