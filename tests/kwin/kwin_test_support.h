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
// Process, eventually, walk, inTestDesktop, binary, our test clients: what every compositor
// suite shares, for the desktop named here (compositortest::testDesktop()).
using namespace compositortest;

// The desktop these tests run on.
inline constexpr TestDesktop kKWin{"WENDRIX_TEST_KWIN", "WENDRIX_KWIN_BIN", "kwin",
                                 "the headless KWin desktop (tests/desktop/kwin-session.sh)"};

// What the desktop shows of a window now (through a backend of its own).
std::optional<kwin::Window> windowTitled(const std::string& title);
std::vector<kwin::Window> windowsTitled(const std::string& title);

class KWinTest : public ::testing::Test {
protected:
    void SetUp() override;
    std::shared_ptr<KWinDesktop> desk;
};

}  // namespace wendrix::kwintest
