// AutoHide end to end on the test desktop: real client windows, a settings file naming some
// of them, the AutoHide pass, then the main window's hidden view and Unhide.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/test_reset.h"
#include "platform/os/app_info.h"
#include "platform/headless/headless_toolkit.h"
#include "platform/forms/toolkit.h"
#include "platform/winsys/window_system.h"
#include "platform/x11/x11_desktop.h"
#include "ui/main/frm_main.h"
#include "x11_test_support.h"

namespace wendrix::x11test {
namespace {

// Four client windows; the settings file names three of them, in other letter cases and
// with a gap in the numbering.
const std::vector<std::string> kTitles = {"Mail - Inbox", "Editor", "Music Player", "Terminal"};
const std::vector<std::string> kListed = {"Editor", "Music Player", "Terminal"};
constexpr const char* kIni =
    "[AutoHide]\r\nProgram1=Editor\r\nProgram2=music player\r\nProgram4=TERMINAL\r\n";

class AutoHideDesktopTest : public testing::Test {
protected:
    void SetUp() override {
        if (!testDisplay()) GTEST_SKIP() << "runs on the test desktop (tests/desktop/x11-session.sh)";
        observer_ = std::make_unique<Observer>();
        ASSERT_TRUE(observer_->onlyThePanelIsManaged());
        std::vector<std::string> options;
        for (const auto& t : kTitles) options.insert(options.end(), {"--title", t});
        client_ = std::make_unique<Client>(options);
        ASSERT_EQ(client_->windows.size(), kTitles.size());
        ASSERT_TRUE(eventually([&] { return managedTitles() == kTitles; }));
        folder_ = std::filesystem::temp_directory_path() / ("wendrix-autohide-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder_);
        std::ofstream(folder_ / "wendrix.INI", std::ios::binary) << kIni;
    }
    void TearDown() override {
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }
    HWND window(const std::string& title) {
        return client_->windows[static_cast<size_t>(std::find(kTitles.begin(), kTitles.end(), title) - kTitles.begin())];
    }
    // The client's titles whose windows the window manager has on screen, in kTitles order.
    std::vector<std::string> managedTitles() {
        std::vector<std::string> out;
        for (const auto& t : kTitles)
            if (observer_->managed(window(t)) && observer_->viewable(window(t))) out.push_back(t);
        return out;
    }
    std::vector<std::string> unlisted() {
        std::vector<std::string> out;
        for (const auto& t : kTitles)
            if (std::find(kListed.begin(), kListed.end(), t) == kListed.end()) out.push_back(t);
        return out;
    }

    std::unique_ptr<Observer> observer_;
    std::unique_ptr<Client> client_;
    std::filesystem::path folder_;
};

// Counts the windows mapped on the root window (a client's frame, or a window of its own)
// from its creation on.
class MapWatch {
public:
    MapWatch() : c_(xcb_connect(testDisplay(), nullptr)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, root, XCB_CW_EVENT_MASK, &mask);
        sync();
    }
    ~MapWatch() { xcb_disconnect(c_); }
    int count() {
        sync();
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            if ((e->response_type & 0x7F) == XCB_MAP_NOTIFY) ++maps_;
            std::free(e);
        }
        return maps_;
    }

private:
    // A round trip: every event the server sent before it has arrived.
    void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }
    xcb_connection_t* c_;
    int maps_ = 0;
};

// The program's own code in this process, on the real desktop, with the headless toolkit.
class InProcess {
public:
    explicit InProcess(const std::filesystem::path& folder) {
        setWindowSystem(makeX11Desktop(testDisplay()));
        setToolkit(ui);
        App() = AppInfo{};
        App().path = folder.string();
        App().exeName = "wendrix";
        savedEnd_ = endProcess;
        endProcess = [this](int code) { exitCodes.push_back(code); };
        resetProgramState();
    }
    ~InProcess() {
        resetProgramState();
        endProcess = savedEnd_;
        setToolkit(nullptr);
        setWindowSystem(nullptr);
    }
    void start(const std::string& commandLine) {
        App().commandLine = commandLine;
        Main();
    }

    std::shared_ptr<HeadlessToolkit> ui = std::make_shared<HeadlessToolkit>();
    std::vector<int> exitCodes;

private:
    std::function<void(int)> savedEnd_;
};

TEST_F(AutoHideDesktopTest, ThePassHidesTheListedWindowsAndTheHiddenViewBringsThemBack) {
    InProcess program(folder_);
    program.start("/autohide");
    EXPECT_EQ(program.exitCodes, std::vector<int>{0});
    EXPECT_EQ(mainWindow(), nullptr);
    EXPECT_TRUE(program.ui->boxes.empty());
    EXPECT_TRUE(eventually([&] { return managedTitles() == unlisted(); }));
    // Unmapped at once; out of the window manager's list once it has taken note.
    for (const auto& t : kListed) EXPECT_TRUE(eventually([&] { return !observer_->managed(window(t)); })) << t;
    EXPECT_TRUE(client_->running()) << "hidden windows' program goes on";

    resetProgramState();
    program.start("");
    FrmMain& main = *mainWindow();
    main.mnuViewHiddenTasks.userClick();
    const auto listed = [&] {
        std::vector<std::string> out;
        for (const auto& item : main.lstTaskList.items()) out.push_back(item.text);
        return out;
    };
    EXPECT_EQ(listed(), kListed);  // in the list's sorted order
    for (const auto& t : kListed) {
        const auto items = listed();
        const auto at = std::find(items.begin(), items.end(), t);
        ASSERT_NE(at, items.end()) << t;
        main.lstTaskList.userSelect(static_cast<int>(at - items.begin()));
        main.cmdUnhideTask.userClick();
        EXPECT_TRUE(eventually([&] { return observer_->managed(window(t)) && observer_->viewable(window(t)); })) << t;
    }
    EXPECT_EQ(main.lstTaskList.listCount(), 0);
    EXPECT_TRUE(program.ui->boxes.empty());
    EXPECT_EQ(managedTitles(), kTitles);
}

#ifdef WENDRIX_PROGRAM
TEST_F(AutoHideDesktopTest, TheProgramHidesTheListedWindowsAndEndsWithoutAWindow) {
    // A copy of the program beside its own settings file.
    const auto program = folder_ / "wendrix";
    std::filesystem::copy_file(WENDRIX_PROGRAM, program);
    MapWatch maps;
    Process run({program.string(), "/autohide"});
    int status = -1;
    ASSERT_TRUE(run.waitExit(20s, &status));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(eventually([&] { return managedTitles() == unlisted(); }));
    for (const auto& t : kListed) EXPECT_FALSE(observer_->viewable(window(t))) << t;
    EXPECT_EQ(maps.count(), 0) << "nothing was mapped: the program opened no window";
}
#endif

}  // namespace
}  // namespace wendrix::x11test
