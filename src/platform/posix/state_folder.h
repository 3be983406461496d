// The folder of the program's own state on Linux that outlives one run but not the session:
// what the Wayland backends keep of the windows they hid (their earlier state, the hide's
// mark), and KWin's helper script. $XDG_RUNTIME_DIR/wendrix, else wendrix-UID in the
// temporary folder; made with mode 700, and refused when it is not a folder of ours.
#pragma once

#include <string>

namespace wendrix {

// Throws std::runtime_error when the folder cannot be made or is not ours.
std::string runtimeStateFolder();

}  // namespace wendrix
