// Puts the program's process-wide state back as a new process has it: the main window
// released, the option cache emptied, the taskbar handle forgotten. For the tests, which
// run many starts in one process.
#pragma once

namespace wendrix {

void resetProgramState();

}  // namespace wendrix
