/*
 * Lets a checked operation pass or raises the error armed for it, using up skips before failures.
 */
#include "platform/errors/faults.h"

#include "platform/errors/fault_table.h"
#include "platform/errors/runtime_error.h"

namespace wendrix::faults {

std::map<int, detail::Armed>& detail::armed() {
    static std::map<int, Armed> table;
    return table;
}

void check(Op op) {
    auto& table = detail::armed();
    if (table.empty()) return;
    auto it = table.find(op.index());
    if (it == table.end()) return;
    detail::Armed& a = it->second;
    // With skip 2 and count 1, two calls pass and the third throws.
    if (a.skip > 0) {
        --a.skip;
        return;
    }
    if (a.count <= 0) return;
    --a.count;
    RuntimeError error(a.number, a.description);
    // The error already holds its own copies; `a` dangles from here.
    if (a.count == 0) table.erase(it);
    throw error;
}

}  // namespace wendrix::faults
