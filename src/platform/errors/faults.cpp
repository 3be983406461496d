#include "platform/errors/faults.h"

#include <map>

#include "platform/errors/runtime_error.h"

namespace wendrix::faults {
namespace {

struct Armed {
    LONG number;
    std::string description;
    int count;
    int skip;
};

std::map<std::string, Armed>& armed() {
    static std::map<std::string, Armed> table;
    return table;
}

}  // namespace

void arm(const std::string& op, LONG number, const std::string& description, int count,
         int skip) {
    armed()[op] = Armed{number, description, count, skip};
}

void clear() { armed().clear(); }

void check(const char* op) {
    auto& table = armed();
    if (table.empty()) return;
    auto it = table.find(op);
    if (it == table.end()) return;
    Armed& a = it->second;
    if (a.skip > 0) {
        --a.skip;
        return;
    }
    if (a.count <= 0) return;
    --a.count;
    RuntimeError error(a.number, a.description);
    if (a.count == 0) table.erase(it);
    throw error;
}

}  // namespace wendrix::faults
