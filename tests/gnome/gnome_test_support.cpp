/*
 * Polls the named windows until they hold still, and tells the shared compositor test code which
 * desktop it runs on.
 */
#include "gnome_test_support.h"

namespace wendrix::gnometest {

bool settled(const std::vector<std::string>& titles) {
    std::vector<std::optional<gnome::Window>> last;
    int same = 0;
    return eventually([&] {
        std::vector<std::optional<gnome::Window>> now;
        for (const std::string& t : titles) now.push_back(windowTitled(t));
        bool stable = now.size() == last.size();
        for (size_t i = 0; i < now.size(); ++i) {
            if (!now[i] || now[i]->width <= 0) return last = now, same = 0, false;
            if (stable && (!last[i] || last[i]->x != now[i]->x || last[i]->y != now[i]->y ||
                           last[i]->width != now[i]->width || last[i]->height != now[i]->height)) {
                stable = false;
            }
        }
        // The first complete snapshot has no equal before it and counts 0, so success takes five
        // matching snapshots in a row; a missing or zero-width window restarts the count.
        same = stable ? same + 1 : 0;
        last = now;
        return same >= 4;  // unchanged over 200 ms
    }, 15s);
}

}  // namespace wendrix::gnometest

namespace wendrix::compositortest {

const TestDesktop& testDesktop() { return gnometest::kGnome; }

}  // namespace wendrix::compositortest
