// One walk of the top-level windows as the task list makes it, for the tests on a desktop.
#pragma once

#include <string>
#include <vector>

#include "platform/winsys/window_system.h"

namespace wendrix::testsupport {

struct Walked {
    HWND hwnd;
    std::string title;
    bool visible;
};

// From GW_HWNDFIRST below the desktop window along GW_HWNDNEXT; a walk that never ends stops
// after 100000 windows (and fails its test).
std::vector<Walked> walk(WindowSystem& ws);

}  // namespace wendrix::testsupport
