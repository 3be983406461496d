// The task commands of the main window against real client windows on the test desktop
// (Xvfb, openbox, tint2). The forms are headless; their windows are real ones.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "core/app.h"
#include "core/test_reset.h"
#include "platform/os/app_info.h"
#include "platform/errors/faults.h"
#include "platform/headless/headless_toolkit.h"
#include "platform/forms/toolkit.h"
#include "platform/winsys/window_system.h"
#include "platform/x11/x11_desktop.h"
#include "support/main_window_list.h"
#include "ui/main/frm_main.h"
#include "x11_test_support.h"

namespace wendrix::x11test {
namespace {

namespace fs = std::filesystem;

// Works the main window's own controls and checks the result twice: in the program's task list and
// in what the window manager reports to the observer. SetUp starts a client with two titled
// windows and waits until both are managed before Main() opens the window, so the tests can select
// a title without refreshing first. TearDown runs the other way round: program state goes first,
// then the client, then the desktop fixture. Handles in client_->windows follow the order of the
// --title options.
class TaskCommandsX11Test : public ProgramOnDesktopTest {
protected:
    void SetUp() override {
        ProgramOnDesktopTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested for here before the desktop is used.
        if (IsSkipped() || HasFatalFailure()) return;
        client_ = std::make_unique<Client>(std::vector<std::string>{"--title", "Ärger – 日本語", "--title", "Plain Client"});
        ASSERT_EQ(client_->windows.size(), 2u);
        for (HWND h : client_->windows) ASSERT_TRUE(eventually([&] { return observer_->managed(h); }));
        Main();
        ASSERT_NE(mainWindow(), nullptr);
    }

    void TearDown() override {
        resetProgramState();
        client_.reset();
        ProgramOnDesktopTest::TearDown();
    }

    FrmMain& main() { return *mainWindow(); }
    std::vector<std::string> listed() { return testsupport::listedTitles(); }
    bool listedNow(const std::string& title) {
        const auto items = listed();
        return std::find(items.begin(), items.end(), title) != items.end();
    }
    bool select(const std::string& title) { return testsupport::selectListed(title); }

    std::unique_ptr<Client> client_;
};

TEST_F(TaskCommandsX11Test, HideAndUnhideARealWindowFromTheMainWindow) {
    const HWND window = client_->windows[0];
    // The visible list holds the clients, not our own window.
    EXPECT_TRUE(listedNow("Ärger – 日本語"));
    EXPECT_FALSE(listedNow("Ketravo Wendrix"));

    ASSERT_TRUE(select("Ärger – 日本語"));
    main().cmdHideTask.userClick();
    // The window manager lets go of the window in its own time, so this is polled; the program's
    // own list is checked below without waiting.
    EXPECT_TRUE(eventually([&] { return !observer_->managed(window); }));
    EXPECT_TRUE(client_->running());
    EXPECT_FALSE(listedNow("Ärger – 日本語"));

    main().mnuViewHiddenTasks.userClick();
    ASSERT_TRUE(select("Ärger – 日本語"));
    main().lstTaskList.userKeyDown(45);  // Insert
    EXPECT_TRUE(eventually([&] { return observer_->managed(window); }));
    // The list still shows hidden tasks, so a window that is visible again must have left it.
    EXPECT_FALSE(listedNow("Ärger – 日本語"));
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(TaskCommandsX11Test, PropertiesNameTheClientsProgramAndBringToTopActivates) {
    ASSERT_TRUE(select("Plain Client"));
    main().mnuViewTaskProperties.userClick();
    // Fatal on a wrong count, because boxes[0] is read next.
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, "The path and file name for the selected task is\r\n" +
                                      fs::canonical(Client::path()).string());
    EXPECT_EQ(ui_->boxes[0].caption, "Task Properties");

    main().mnuViewBringTaskToTop.userClick();
    EXPECT_TRUE(eventually([&] { return observer_->activeWindow() == client_->windows[1]; }));
}

TEST_F(TaskCommandsX11Test, HiddenViewListsWithdrawnApplicationWindowsNotToolkitHelpers) {
    // An application's withdrawn window carries WM_CLASS; a toolkit's helper window (a
    // client leader, a selection owner) has a title but none.
    Client withdrawn({"--withdraws-itself", "--title", "Withdrawn App"});
    // The helper window belongs to this second connection, and the X server destroys it when the
    // connection closes at the end of the test.
    Observer helperOwner;
    xcb_connection_t* c = helperOwner.xcb();
    const xcb_window_t helper = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, helper, helperOwner.root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    helperOwner.setTitle(helper, "Selection Owner Helper");
    // xcb queues requests on the client side; without the flush the server might not see the
    // window while the test waits for it.
    xcb_flush(c);
    ASSERT_TRUE(eventually([&] { return helperOwner.exists(helper); }));

    main().mnuViewHiddenTasks.userClick();
    // The client withdraws its window at its own pace, so each attempt refreshes the list before
    // looking. The helper already exists by then, which gives its absence below a meaning.
    EXPECT_TRUE(eventually([&] {
        main().mnuViewRefresh.userClick();
        return listedNow("Withdrawn App");
    }));
    EXPECT_FALSE(listedNow("Selection Owner Helper"));
}

}  // namespace
}  // namespace wendrix::x11test
