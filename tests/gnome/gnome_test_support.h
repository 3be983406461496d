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
// What every compositor suite shares (Process, eventually, walk, inTestDesktop, binary, our
// test clients), for the desktop that compositortest::testDesktop() names: kGnome.
using namespace compositortest;

inline constexpr TestDesktop kGnome{"WENDRIX_TEST_GNOME", "WENDRIX_GNOME_BIN", "gnome",
                                    "the headless GNOME desktop (tests/desktop/gnome-session.sh)"};
using GnomeTest = CompositorTest<GnomeDesktop>;

// What the desktop shows of a window now (through a backend of its own).
inline auto windowTitled(const std::string& title) { return windowTitledOn<GnomeDesktop>(title); }
inline auto windowsTitled(const std::string& title) { return windowsTitledOn<GnomeDesktop>(title); }
// Waits until a window of each title is there, and the Shell has placed it (its place and size
// stay the same for a moment): Mutter places and focuses a new window only once it is drawn.
bool settled(const std::vector<std::string>& titles);

}  // namespace wendrix::gnometest
