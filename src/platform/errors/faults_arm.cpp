// Arming the fault table: test-only, never linked into the shipped programs.
#include "platform/errors/fault_table.h"
#include "platform/errors/faults.h"

namespace wendrix::faults {

void arm(Op op, LONG number, const std::string& description, int count, int skip) {
    detail::armed()[op.index()] = detail::Armed{number, description, count, skip};
}

void clear() { detail::armed().clear(); }

}  // namespace wendrix::faults
