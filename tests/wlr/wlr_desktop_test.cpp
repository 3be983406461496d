// The wlr backend when things fail under it: a state file that cannot be written, and a
// compositor that goes away (a second headless labwc of the test's own, killed while the
// backend is connected).
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/errors/runtime_error.h"
#include "platform/winsys/win_constants.h"
#include "wlr_test_support.h"

namespace wendrix::wlrtest {
namespace {

TEST(WlrDesktopTest, ACompositorThatGoesIsReportedAndTheCallRaises) {
    if (!inTestDesktop()) GTEST_SKIP() << "runs on " << kLabwc.where;
    // Its startup command says the name of its socket.
    Process compositor({"labwc", "-s", "sh -c 'echo \"$WAYLAND_DISPLAY\"'"},
                       {"WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman",
                        "-WAYLAND_DISPLAY", "-DISPLAY"});
    const std::string socket = compositor.readLine(15s);
    ASSERT_EQ(socket.rfind("wayland-", 0), 0u) << socket;
    std::vector<std::string> said;
    setWlrConnectionLostHandler([&](const std::string& message) { said.push_back(message); });
    {
        WlrDesktop desk(socket.c_str());
        EXPECT_EQ(desk.GetWindow(0, GW_HWNDFIRST), 0u) << "no windows there yet";
        compositor.kill(SIGKILL);
        ASSERT_TRUE(compositor.waitExit(5s));
        EXPECT_THROW(desk.GetWindow(0, GW_HWNDFIRST), RuntimeError);
    }
    setWlrConnectionLostHandler(nullptr);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("lost the Wayland compositor"), std::string::npos) << said[0];
}

TEST(WlrDesktopTest, AWindowWhoseStateCannotBeKeptIsNotHiddenAndTheHideRaises) {
    if (!inTestDesktop()) GTEST_SKIP() << "runs on " << kLabwc.where;
    auto x = compositortest::xwaylandClientAt(binary("wendrix_x11_client"), {"Unkept"});
    ASSERT_TRUE(listed({"Unkept"}));
    WlrDesktop desk;
    namespace fs = std::filesystem;
    const fs::path file = desk.memoryPath();
    std::error_code ec;
    fs::rename(file, file.string() + ".aside", ec);
    fs::create_directory(file);  // where the file is to be written in its place
    EXPECT_THROW(desk.ShowWindow(desk.FindWindowA(nullptr, "Unkept"), SW_HIDE), RuntimeError);
    fs::remove(file);
    fs::rename(file.string() + ".aside", file, ec);
    EXPECT_FALSE(windowTitled("Unkept")->minimized);
    EXPECT_NE(desk.IsWindowVisible(desk.FindWindowA(nullptr, "Unkept")), 0);
}

}  // namespace
}  // namespace wendrix::wlrtest
