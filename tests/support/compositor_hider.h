// The program's part in the kill tests on the compositor desktops (KWin, GNOME): the program's
// own code (the headless toolkit and the given backend) hides each title given, from the main
// window as a user would, prints "hidden" and waits to be killed. Each desktop's helper program
// is one call to this, with its backend.
#pragma once

#include <memory>

#include "platform/winsys/window_system.h"

namespace wendrix::compositortest {

// program: the helper's name, in its messages and in its settings folder's name. Answers 1
// when a title is not listed or the program reported a problem; otherwise never returns.
int hideTitlesAndWait(const char* program, std::shared_ptr<WindowSystem> desktop, int argc, char** argv);

}  // namespace wendrix::compositortest
