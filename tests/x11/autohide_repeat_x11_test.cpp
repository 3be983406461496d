// The AutoHide pass again and again on a desktop of three hundred windows: each time after
// another program has mapped the listed windows again and the window manager has taken them
// back, the pass hides every one of them. (The pass ends right after its last hide; the X
// server may drop the last requests of a client that has gone, so the program waits until
// its changes are handled.) On a desktop of its own: see tests/suites.d/20-x11.sh.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "x11_test_support.h"

namespace wendrix::x11test {
namespace {

#ifdef WENDRIX_PROGRAM
TEST(X11AutoHideRepeat, TwentyPassesEachHideAllFiftyAfterTheyWereMappedAgain) {
    if (!testDisplay()) GTEST_SKIP() << "runs on the test desktop (tests/desktop/x11-session.sh)";
    constexpr int kWindows = 300, kListed = 50, kPasses = 20;
    Observer observer;
    Client client({"--count", std::to_string(kWindows), "--prefix", "Repeat Window"});
    ASSERT_EQ(client.windows.size(), static_cast<size_t>(kWindows));
    std::vector<xcb_window_t> listed;
    const auto folder = std::filesystem::temp_directory_path() /
                        ("wendrix-autohide-repeat-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    {
        std::ofstream ini(folder / "wendrix.INI", std::ios::binary);
        ini << "[AutoHide]\r\n";
        for (int i = 1; i <= kListed; ++i) {
            const int n = i * (kWindows / kListed);
            ini << "Program" << i << "=Repeat Window " << n << "\r\n";
            listed.push_back(client.windows[static_cast<size_t>(n - 1)]);
        }
    }
    const auto program = folder / "wendrix";
    std::filesystem::copy_file(WENDRIX_PROGRAM, program);
    auto allShown = [&] {  // one read of the client list for all of them
        const auto clients = observer.clientList();
        const std::set<xcb_window_t> managed(clients.begin(), clients.end());
        for (xcb_window_t w : listed)
            if (!managed.count(w) || !observer.viewable(w)) return false;
        return true;
    };
    auto shownCount = [&] {
        int n = 0;
        for (xcb_window_t w : listed) n += observer.viewable(w) ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(eventually([&] { return observer.clientList().size() >= static_cast<size_t>(kWindows) && allShown(); }, 120s));

    for (int pass = 1; pass <= kPasses; ++pass) {
        Process run({program.string(), "/autohide"});
        int status = -1;
        ASSERT_TRUE(run.waitExit(30s, &status)) << "pass " << pass;
        EXPECT_EQ(status, 0) << "pass " << pass;
        // Once the window manager has taken note, none of them is on the screen.
        EXPECT_TRUE(eventually([&] { return shownCount() == 0; }, 3s))
            << "pass " << pass << ": " << shownCount() << " of the " << kListed << " still shown";
        if (HasFailure()) break;
        // Another program maps them again; the window manager takes them back.
        for (xcb_window_t w : listed) xcb_map_window(observer.xcb(), w);
        xcb_flush(observer.xcb());
        ASSERT_TRUE(eventually(allShown, 30s)) << "pass " << pass << ": not all mapped again";
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
#endif

}  // namespace
}  // namespace wendrix::x11test
