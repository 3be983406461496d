// Helpers for the tests on the private headless KWin desktop (tests/desktop/kwin-session.sh).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kwin/kwin_desktop.h"
#include "support/compositor_test_support.h"

namespace wendrix::kwintest {

using namespace std::chrono_literals;
// What every compositor suite shares (Process, eventually, walk, inTestDesktop, binary, our
// test clients), for the desktop that compositortest::testDesktop() names: kKWin.
using namespace compositortest;

inline constexpr TestDesktop kKWin{"WENDRIX_TEST_KWIN", "WENDRIX_KWIN_BIN", "kwin",
                                   "the headless KWin desktop (tests/desktop/kwin-session.sh)"};
using KWinTest = CompositorTest<KWinDesktop>;

// What the desktop shows of a window now (through a backend of its own).
inline auto windowTitled(const std::string& title) { return windowTitledOn<KWinDesktop>(title); }
inline auto windowsTitled(const std::string& title) { return windowsTitledOn<KWinDesktop>(title); }

}  // namespace wendrix::kwintest
