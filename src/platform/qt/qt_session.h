// Ending the program from outside on Linux: the signals a session manager or a terminal
// sends, and the X display going away under Qt.
#pragma once

#include <functional>
#include <string>

namespace wendrix::qt {

// SIGTERM, SIGHUP and SIGINT each run `end` on the event loop's thread, from the event loop
// (a modal one too), never inside the signal handler; `end` runs at most once.
void watchEndSignals(std::function<void()> end);

// Whether Qt's connection to the X server has broken (false on other Qt platforms).
bool displayConnectionBroken();

// A watchdog for a display that no longer answers Qt (a client holding the X server grabbed):
// when the event loop (a modal one too) has not turned for `seconds` (each turn of the
// watchdog's timer waits for a reply from the X server on Qt's connection), a thread prints
// "wendrix: <message>" on stderr and ends the process with status 1. Call once, after the
// application object is made.
void watchEventLoop(int seconds, const std::string& message);

// Qt and Xlib end the process with exit() when the X connection breaks. From then on this
// runs `ended` first (once), before any static destructor; `ended` must end the process
// itself (the program's own end never goes through exit()).
void onToolkitExit(std::function<void()> ended);

// Qt's Wayland platform ends the process itself when its connection to the compositor breaks:
// its message ("The Wayland connection broke ...") and then _exit (or abort), never exit(), so
// no exit handler runs. That message is the one moment left: from now on it runs `lost` instead
// (once, on the event loop's thread, given Qt's message), and `lost` must end the process.
void onWaylandConnectionLost(std::function<void(const std::string& message)> lost);

}  // namespace wendrix::qt
