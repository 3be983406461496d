// Puts the program's process-wide state back as a new process has it: the main window
// released, the option cache emptied, the taskbar handle forgotten. For the tests, which
// run many starts in one process. resetProcessState (core/process_state.h) puts back all of
// the process-wide state, this part included.
#pragma once

#include "core/process_state.h"

namespace wendrix {

void resetProgramState();

}  // namespace wendrix
