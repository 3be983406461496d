// The KWin backend on a headless KWin (tests/desktop/kwin-session.sh): native Wayland windows
// of our Qt client and XWayland windows of our X client.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "kwin_test_support.h"
#include "platform/win_constants.h"

namespace wendrix::kwintest {
namespace {

TEST_F(KWinTest, ListsNativeAndXWaylandWindowsOnceEach) {
    auto native = waylandClient({"KWin Native Probe"});
    auto x = xwaylandClient({"KWin XWayland Probe"});
    std::vector<Walked> walked;
    ASSERT_TRUE(eventually([&] {
        walked = walk(*desk);
        return countTitled(walked, "KWin Native Probe", true) == 1 &&
               countTitled(walked, "KWin XWayland Probe", true) == 1;
    })) << "walked " << walked.size() << " windows";
    EXPECT_EQ(countTitled(walked, "KWin Native Probe", false), 0);
    EXPECT_EQ(countTitled(walked, "KWin XWayland Probe", false), 0);
    const HWND found = desk->FindWindowA(nullptr, "kwin native PROBE");
    ASSERT_NE(found, 0u);
    DWORD pid = 0;
    desk->GetWindowThreadProcessId(found, &pid);
    EXPECT_EQ(pid, static_cast<DWORD>(native->pid()));
}

}  // namespace
}  // namespace wendrix::kwintest
