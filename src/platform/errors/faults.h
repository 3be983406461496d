// Fault injection for tests: make a named platform operation raise a run-time error, so
// that every error path of the program can be reached. Production code never arms it.
#pragma once

#include <string>

#include "platform/winsys/win_types.h"

namespace wendrix::faults {

// The operation `op` (a Win32 name such as "IsWindowVisible", or a toolkit operation such
// as "MsgBox") raises RuntimeError(number, description) on its calls number skip+1 to
// skip+count.
void arm(const std::string& op, LONG number = 5, const std::string& description = "Injected fault",
         int count = 1, int skip = 0);
void clear();
// Raises when `op` is armed and due; called at the start of every operation.
void check(const char* op);

}  // namespace wendrix::faults
