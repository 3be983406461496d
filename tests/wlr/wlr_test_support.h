// Helpers for the tests on the private headless labwc desktop (tests/desktop/labwc-session.sh).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/wlr/wlr_desktop.h"
#include "support/compositor_test_support.h"

namespace wendrix::wlrtest {

using namespace std::chrono_literals;

// The desktop these tests run on.
inline constexpr compositortest::TestDesktop kLabwc{"WENDRIX_TEST_LABWC", "WENDRIX_TEST_BIN", "labwc",
                                                  "the headless labwc desktop (tests/desktop/labwc-session.sh)"};

using compositortest::eventually;
using compositortest::Process;

inline bool inTestDesktop() { return compositortest::inTestDesktop(kLabwc.flagVariable); }
inline std::string binary(const std::string& name) { return compositortest::binary(kLabwc.binVariable, name); }

// What the compositor shows of a window now (through a backend of its own).
inline std::optional<wlr::Window> windowTitled(const std::string& title) {
    return compositortest::windowTitledOn<WlrDesktop>(title);
}
// Waits until the compositor lists one window of each title.
inline bool listed(const std::vector<std::string>& titles) {
    return eventually([&] {
        for (const std::string& t : titles) {
            if (!windowTitled(t)) return false;
        }
        return true;
    }, 15s);
}

}  // namespace wendrix::wlrtest
