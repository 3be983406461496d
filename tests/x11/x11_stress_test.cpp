// Walks rebuilt again and again while other programs create, rename and destroy windows.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <set>

#include "platform/winsys/win_constants.h"
#include "platform/x11/x11_desktop.h"
#include "x11_test_support.h"

namespace wendrix::x11test {
namespace {

TEST(X11Stress, WalksStayConsistentWhileWindowsComeAndGo) {
    if (!testDisplay()) GTEST_SKIP() << "runs on the test desktop (tests/desktop/x11-session.sh)";
    StderrCapture errors;
    X11Desktop ws(testDisplay());
    std::vector<std::unique_ptr<Client>> churners;
    for (int i = 0; i < 3; ++i) churners.push_back(std::make_unique<Client>(std::vector<std::string>{"--churn", "8000"}));

    std::mt19937 random(7);
    int walks = 0, acted = 0;
    size_t longest = 0;
    auto anyRunning = [&] {
        return std::any_of(churners.begin(), churners.end(), [](auto& c) { return c->running(); });
    };
    // Until enough has happened, or the churn is over on a slow machine.
    while (anyRunning() && (walks < 80 || acted < 60)) {
        const auto walked = walk(ws);
        ++walks;
        longest = std::max(longest, walked.size());
        std::set<HWND> seen;
        std::vector<const Walked*> churned;
        for (const auto& w : walked) {
            ASSERT_TRUE(seen.insert(w.hwnd).second) << "window listed twice in one walk";
            ASSERT_TRUE(w.title.empty() || w.title == "tint2" || w.title.rfind("churn ", 0) == 0) << w.title;
            if (!w.title.empty() && w.title != "tint2") churned.push_back(&w);
        }
        if (churned.empty()) continue;
        // Act on windows that may be gone by now.
        const Walked& target = *churned[random() % churned.size()];
        ++acted;
        switch (random() % 6) {
            case 0: ws.ShowWindow(target.hwnd, SW_HIDE); break;
            case 1: ws.ShowWindow(target.hwnd, SW_SHOW); break;
            case 2: ws.FindWindowA(nullptr, target.title.c_str()); break;
            case 3: ws.SetWindowPos(target.hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); break;
            case 4: ws.BringWindowToTop(target.hwnd); break;
            default: {
                RECT r;
                ws.GetWindowRect(target.hwnd, &r);
                ws.MoveWindow(target.hwnd, 10, 10, 120, 80, 1);
            }
        }
    }
    for (auto& c : churners) {
        kill(c->pid(), SIGTERM);
        int status = -1;
        EXPECT_TRUE(c->waitExit(10s, &status));
        EXPECT_TRUE(status == 0 || status == 128 + SIGTERM) << status;  // ended or stopped, not crashed
    }
    EXPECT_GT(walks, 20);
    EXPECT_GT(acted, 10);
    // Once the churn is over the desktop holds the panel's window again, and nothing else; the
    // window manager has caught up when it takes a new window.
    EXPECT_TRUE(eventually([&] { return titles(walk(ws), true) == std::vector<std::string>{"tint2"}; }, 30s));
    Client after({"--title", "after the churn"});
    Observer observer;
    EXPECT_TRUE(eventually([&] { return observer.managed(after.windows[0]); }, 30s));
    EXPECT_EQ(errors.text(), "");
    std::printf("%d walks of up to %zu windows, %d actions on vanishing windows\n", walks, longest, acted);
}

}  // namespace
}  // namespace wendrix::x11test
