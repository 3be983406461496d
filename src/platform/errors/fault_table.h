// The fault table that check() reads and the tests' arm() and clear() write. Shared by
// faults.cpp (in the platform) and faults_arm.cpp (test-only) alone.
#pragma once

#include <map>
#include <string>

#include "platform/winsys/win_types.h"

namespace wendrix::faults::detail {

struct Armed {
    LONG number;
    std::string description;
    int count;
    int skip;
};

// By the operation's index in kOperations.
std::map<int, Armed>& armed();

}  // namespace wendrix::faults::detail
