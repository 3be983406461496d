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

// The desktop these tests run on.
inline constexpr compositortest::TestDesktop kKWin{"WENDRIX_TEST_KWIN", "WENDRIX_KWIN_BIN", "kwin",
                                                 "the headless KWin desktop (tests/desktop/kwin-session.sh)"};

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
std::optional<kwin::Window> windowTitled(const std::string& title);
std::vector<kwin::Window> windowsTitled(const std::string& title);

class KWinTest : public ::testing::Test {
protected:
    void SetUp() override;
    std::shared_ptr<KWinDesktop> desk;
};

}  // namespace wendrix::kwintest
