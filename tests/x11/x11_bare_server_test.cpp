// The backend on an X server without a window manager or panel: top-level windows are the
// root's children themselves, and nothing answers EWMH requests.
#include <gtest/gtest.h>

#include <memory>

#include "platform/winsys/win_constants.h"
#include "platform/x11/x11_desktop.h"
#include "x11_test_support.h"

namespace wendrix::x11test {
namespace {

class X11BareServerTest : public testing::Test {
protected:
    void SetUp() override {
        if (!testDisplay()) GTEST_SKIP() << "runs on the test desktop (tests/desktop/x11-session.sh)";
        server_ = std::make_unique<Process>(std::vector<std::string>{"Xvfb", "-displayfd", "1", "-nolisten", "tcp"});
        display_ = ":" + server_->readLine();
        ASSERT_GT(display_.size(), 1u);
        desktop_ = std::make_unique<X11Desktop>(display_.c_str());
        observer_ = std::make_unique<Observer>(display_.c_str());
    }
    void TearDown() override {
        desktop_.reset();
        observer_.reset();
        server_.reset();
    }
    Client start(const std::vector<std::string>& options) { return Client(options, display_.c_str()); }

    std::unique_ptr<Process> server_;
    std::string display_;
    std::unique_ptr<X11Desktop> desktop_;
    std::unique_ptr<Observer> observer_;
};

TEST_F(X11BareServerTest, MappedWindowsAreVisibleAndHideAndShowDirectly) {
    Client shown({"--title", "first", "--title", "second"}, display_.c_str());
    Client never({"--withdrawn", "--title", "never mapped"}, display_.c_str());
    X11Desktop& ws = *desktop_;
    EXPECT_EQ(titles(walk(ws), true), (std::vector<std::string>{"first", "second"}));
    // A window never mapped was never a task: not offered as hidden, and never mapped.
    EXPECT_EQ(titles(walk(ws), false), std::vector<std::string>{});
    EXPECT_FALSE(ws.CanBeTask(never.windows[0]));
    EXPECT_EQ(ws.ShowWindow(never.windows[0], SW_SHOW), 0);

    const HWND first = shown.windows[0];
    EXPECT_TRUE(ws.BringWindowToTop(first));  // nothing redirects the raise
    EXPECT_TRUE(eventually([&] { return walk(ws).front().hwnd == first; }));

    EXPECT_NE(ws.ShowWindow(first, SW_HIDE), 0);
    // Another connection sees the unmap once the server has handled it.
    EXPECT_TRUE(eventually([&] { return !observer_->viewable(first); }));
    EXPECT_EQ(titles(walk(ws), false), (std::vector<std::string>{"first"}));
    EXPECT_NE(ws.HiddenMark(first), 0u);
    EXPECT_EQ(ws.ShowWindow(first, SW_SHOW), 0);
    EXPECT_TRUE(eventually([&] { return observer_->viewable(first); }));
    EXPECT_EQ(ws.HiddenMark(first), 0u);
    EXPECT_FALSE(observer_->viewable(never.windows[0]));

    // A window manager that ignores the raise and the activation (xmonad without EWMH):
    // nothing was raised, and Bring to Top says so.
    {
        Client ignoring({"--title", "window manager", "--redirect-root"}, display_.c_str());
        EXPECT_EQ(ws.BringWindowToTop(shown.windows[1]), 0);
    }

    // No panel: no taskbar, and hiding "it" does nothing.
    EXPECT_EQ(ws.FindWindowA("Shell_Traywnd", ""), 0u);
    EXPECT_EQ(ws.SetWindowPos(0, HWND_TOP, 0, 0, 0, 0, SWP_HIDEWINDOW), 0);

    // Topmost is kept on the window for a window manager to come.
    EXPECT_TRUE(ws.SetWindowPos(first, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_TRUE(eventually([&] { return observer_->hasState(first, "_NET_WM_STATE_ABOVE"); }));
}

TEST_F(X11BareServerTest, CloseAsksTheWindowItselfWithoutAWindowManager) {
    Client client({"--title", "close me"}, display_.c_str());
    Client stubborn({"--no-delete", "--title", "no close protocol"}, display_.c_str());
    desktop_->SendMessageA(client.windows[0], WM_SYSCOMMAND, SC_CLOSE, 0);
    int status = -1;
    EXPECT_TRUE(client.waitExit(5s, &status));
    EXPECT_EQ(status, 0);

    // A window that does not take the request is left alone.
    desktop_->SendMessageA(stubborn.windows[0], WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(stubborn.waitExit(300ms));
    EXPECT_TRUE(desktop_->IsWindow(stubborn.windows[0]));
}

}  // namespace
}  // namespace wendrix::x11test
