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

// The desktop these tests run on.
inline constexpr compositortest::TestDesktop kGnome{"WENDRIX_TEST_GNOME", "WENDRIX_GNOME_BIN", "gnome",
                                                 "the headless GNOME desktop (tests/desktop/gnome-session.sh)"};

using compositortest::countTitled;
using compositortest::eventually;
using compositortest::Process;
using compositortest::walk;
using compositortest::Walked;

// True inside the test desktop; the tests never touch another desktop or session bus.
bool inTestDesktop();
// A program of the test desktop's bin folder (copied there by the suite).
std::string binary(const std::string& name);

// Our Qt 6 Wayland client with windows of these titles (bytes, as Qt reads them as UTF-8).
std::unique_ptr<Process> waylandClient(const std::vector<std::string>& titles);
// Our X client on XWayland with windows of these titles (_NET_WM_NAME, UTF-8).
std::unique_ptr<Process> xwaylandClient(const std::vector<std::string>& titles);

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
