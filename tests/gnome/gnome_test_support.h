// Helpers for the tests on the private headless GNOME desktop (tests/desktop/gnome-session.sh).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gnome/gnome_desktop.h"
#include "support/compositor_test_support.h"

namespace wendrix::gnometest {

using namespace std::chrono_literals;
// Process, eventually, walk, inTestDesktop, binary, our test clients: what every compositor
// suite shares, for the desktop named here (compositortest::testDesktop()).
using namespace compositortest;

// The desktop these tests run on.
inline constexpr TestDesktop kGnome{"WENDRIX_TEST_GNOME", "WENDRIX_GNOME_BIN", "gnome",
                                 "the headless GNOME desktop (tests/desktop/gnome-session.sh)"};

// What the desktop shows of a window now (through a backend of its own).
std::optional<gnome::Window> windowTitled(const std::string& title);
std::vector<gnome::Window> windowsTitled(const std::string& title);
// Waits until a window of each title is there, and the Shell has placed it (its place and size
// stay the same for a moment): Mutter places and focuses a new window only once it is drawn.
bool settled(const std::vector<std::string>& titles);

class GnomeTest : public ::testing::Test {
protected:
    void SetUp() override;
    std::shared_ptr<GnomeDesktop> desk;
};

}  // namespace wendrix::gnometest
