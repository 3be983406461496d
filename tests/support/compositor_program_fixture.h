// The fixtures of the program's tests on the private headless Wayland desktops (KWin, GNOME
// Shell): the program's own code with the headless toolkit on the desktop's backend, and the
// real program as a user starts it there. The two desktops set up the program the same way;
// each desktop's test file names its desktop (its TestDesktop) and keeps its own tests.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/app.h"
#include "core/test_reset.h"
#include "platform/forms/toolkit.h"
#include "platform/headless/headless_toolkit.h"
#include "platform/os/app_info.h"
#include "platform/winsys/win_constants.h"
#include "settings/ini_file.h"
#include "support/compositor_test_support.h"
#include "support/main_window_list.h"
#include "ui/main/frm_main.h"

namespace wendrix::compositortest {

// The program's own code (Main and its main window) on the desktop's backend, with the headless
// toolkit and a settings folder of the test's own.
template <class Desktop>
class ProgramOnCompositorTest : public ::testing::Test {
protected:
    using Window = typename decltype(std::declval<Desktop&>().windows())::value_type;

    explicit ProgramOnCompositorTest(TestDesktop desktop) : desktop_(desktop) {}

    // How the desktop's record of a window says hidden (by us) and focused.
    virtual bool isHidden(const Window& w) const = 0;
    virtual bool isFocused(const Window& w) const = 0;
    // Waits until the desktop has placed the windows of these titles; true at once where it
    // needs no waiting.
    virtual bool placed(const std::vector<std::string>&) { return true; }

    // The task commands on a native Wayland window and an XWayland one (xterm), the same on
    // every such desktop: hide, the hidden view, unhide at the same place, Task Properties,
    // Bring to Top, Copy, Always on Top.
    void checkTheTaskCommandsOnNativeAndXWaylandWindows() {
        auto native = waylandClientAt(binary(desktop_.binVariable, "wendrix_wayland_client"), {"Native Task"});
        Process xterm({"xterm", "-T", "X Task"});
        ASSERT_TRUE(placed({"Native Task", "X Task"}));
        Main();
        ASSERT_NE(mainWindow(), nullptr);
        ASSERT_TRUE(listedOnce("Native Task"));
        ASSERT_TRUE(listedOnce("X Task"));
        EXPECT_EQ(listedCount("Ketravo Wendrix"), 0);
        const auto before = windowTitledOn<Desktop>("Native Task");
        ASSERT_TRUE(before);

        // Hide, the hidden view, unhide at the same place.
        ASSERT_TRUE(select("Native Task"));
        main().cmdHideTask.userClick();
        EXPECT_EQ(listedCount("Native Task"), 0);
        EXPECT_TRUE(isHidden(*windowTitledOn<Desktop>("Native Task")));
        main().mnuViewHiddenTasks.userClick();
        EXPECT_EQ(listedCount("Native Task"), 1);
        EXPECT_EQ(listedCount("X Task"), 0);
        ASSERT_TRUE(select("Native Task"));
        main().lstTaskList.userKeyDown(45);  // Insert
        EXPECT_EQ(listedCount("Native Task"), 0);
        const auto after = windowTitledOn<Desktop>("Native Task");
        ASSERT_TRUE(after);
        EXPECT_FALSE(isHidden(*after));
        EXPECT_FALSE(after->minimized);
        EXPECT_EQ(after->x, before->x);
        EXPECT_EQ(after->y, before->y);
        main().mnuViewVisibleTasks.userClick();

        // Task Properties names the program behind the XWayland window; Bring to Top activates.
        ASSERT_TRUE(select("X Task"));
        main().mnuViewTaskProperties.userClick();
        ASSERT_EQ(ui_->boxes.size(), 1u);
        EXPECT_EQ(ui_->boxes[0].text, "The path and file name for the selected task is\r\n" +
                                          std::filesystem::canonical("/usr/bin/xterm").string());
        ASSERT_TRUE(select("Native Task"));
        main().mnuViewBringTaskToTop.userClick();
        EXPECT_TRUE(eventually([&] {
            auto w = windowTitledOn<Desktop>("Native Task");
            return w && isFocused(*w);
        }));

        // Copy: the numbered list as shown, each task once (lines end as on Linux).
        main().mnuEditCopyList.userClick();
        const std::string text = ui_->clipboard;
        EXPECT_EQ(text.rfind("Ketravo Wendrix - Visible Task List\n", 0), 0u) << text;
        EXPECT_NE(text.find(". Native Task\n"), std::string::npos) << text;
        EXPECT_NE(text.find(". X Task\n"), std::string::npos) << text;
        EXPECT_EQ(text.find("Native Task"), text.rfind("Native Task"));

        // Always on Top: the main window enters the topmost band and leaves it.
        for (int i = 0; i < 2; ++i) {
            main().mnuOptionsAlwaysOnTop.userClick();
            const bool on = main().mnuOptionsAlwaysOnTop.checked();
            EXPECT_EQ(desk_->GetWindow(0, GW_HWNDFIRST) == main().hWnd(), on);
        }
        EXPECT_EQ(ui_->boxes.size(), 1u);
    }

    void SetUp() override {
        if (!inTestDesktop(desktop_.flagVariable)) GTEST_SKIP() << "runs on " << desktop_.where;
        resetProcessState();
        desk_ = std::make_shared<Desktop>();
        ui_ = std::make_shared<HeadlessToolkit>();
        setWindowSystem(desk_);
        setToolkit(ui_);
        std::string folder = std::string("/tmp/wendrix-") + desktop_.name + "-program.XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        dir_ = folder;
        App() = AppInfo{};
        App().title = "Ketravo Wendrix";
        App().path = dir_.string();
        App().exeName = "wendrix";
        endProcess = [](int) {};
        gIniFile = IniFilePath(App().path, App().exeName);
    }
    void TearDown() override {
        if (!desk_) return;
        resetProcessState();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    FrmMain& main() { return *mainWindow(); }
    std::vector<std::string> listed() { return testsupport::listedTitles(); }
    int listedCount(const std::string& title) {
        const auto items = listed();
        return static_cast<int>(std::count(items.begin(), items.end(), title));
    }
    bool select(const std::string& title) { return testsupport::selectListed(title); }
    // Refreshes the view until the title is listed there once.
    bool listedOnce(const std::string& title) {
        return eventually([&] {
            main().mnuViewRefresh.userClick();
            return listedCount(title) == 1;
        });
    }

    TestDesktop desktop_;
    std::shared_ptr<Desktop> desk_;
    std::shared_ptr<HeadlessToolkit> ui_;
    std::filesystem::path dir_;
};

// The program itself (wendrix, with its Qt widgets), a copy of it in a folder of the test's own,
// beside its settings file.
class WendrixOnCompositorTest : public ::testing::Test {
protected:
    explicit WendrixOnCompositorTest(TestDesktop desktop) : desktop_(desktop) {}

    void SetUp() override {
        if (!inTestDesktop(desktop_.flagVariable)) GTEST_SKIP() << "runs on " << desktop_.where;
        const std::string program = binary(desktop_.binVariable, "wendrix");
        if (!std::filesystem::exists(program)) GTEST_SKIP() << "the program was not built with its toolkit";
        std::string folder = tempFolder() + "/wendrix-" + desktop_.name + "-run.XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        dir_ = folder;
        std::filesystem::copy_file(program, dir_ / "wendrix");
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    void writeIni(const std::string& text) { std::ofstream(dir_ / "wendrix.INI", std::ios::binary) << text; }
    // Runs the program to its end: its standard output, and its exit status in *status.
    std::string run(const std::vector<std::string>& args, int* status, const std::vector<std::string>& env = {}) {
        std::vector<std::string> argv{(dir_ / "wendrix").string()};
        argv.insert(argv.end(), args.begin(), args.end());
        Process p(argv, env);
        std::string out = p.readAll(20s);
        *status = -1;
        p.waitExit(20s, status);
        return out;
    }

    TestDesktop desktop_;
    std::filesystem::path dir_;
};

}  // namespace wendrix::compositortest
