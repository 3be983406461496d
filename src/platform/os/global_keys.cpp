#include "platform/os/global_keys.h"

namespace wendrix {
namespace {
std::shared_ptr<GlobalKeys>& current() {
    static std::shared_ptr<GlobalKeys> keys;
    return keys;
}
}  // namespace

GlobalKeys* globalKeys() { return current().get(); }
void setGlobalKeys(std::shared_ptr<GlobalKeys> keys) {
    if (current()) current()->releaseAll();
    current() = std::move(keys);
}

}  // namespace wendrix
