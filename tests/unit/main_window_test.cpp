// The main window: its design, the two views, the enabling rule, Refresh and the layout.
#include <gtest/gtest.h>

#include "core/app.h"
#include "support/desktop_fixture.h"
#include "ui/main/frm_main.h"

namespace wendrix {
namespace {

class MainWindowTest : public testing::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        desk->addWindow("Notepad");
        desk->addWindow("Hidden Tool", false);
        start();
        ASSERT_NE(mainWindow(), nullptr);
    }
    FrmMain& main() { return *mainWindow(); }
    struct Enabled {
        bool hideButton, hideMenu, unhideButton, unhideMenu, bringToTop, properties;
        bool operator==(const Enabled&) const = default;
    };
    Enabled enabled() {
        return {main().cmdHideTask.enabled(), main().mnuEditHideTask.enabled(),
                main().cmdUnhideTask.enabled(), main().mnuEditUnhideTask.enabled(),
                main().mnuViewBringTaskToTop.enabled(), main().mnuViewTaskProperties.enabled()};
    }
};

TEST_F(MainWindowTest, OpensInTheVisibleViewWithCommandsDisabled) {
    EXPECT_EQ(main().caption(), "Ketravo Wendrix");
    EXPECT_EQ(main().lblTaskList.caption(), "Visible &Task List:");
    EXPECT_EQ(main().mnuEditCopyList.caption(), "&Copy Visible Task List");
    EXPECT_EQ(main().mnuEditUnhideTask.caption(), "&Unhide Task\tIns");
    EXPECT_TRUE(main().mnuViewVisibleTasks.checked());
    EXPECT_FALSE(main().mnuViewHiddenTasks.checked());
    EXPECT_EQ(titles(main().lstTaskList), std::vector<std::string>{"Notepad"});
    EXPECT_EQ(enabled(), (Enabled{false, false, false, false, false, false}));
    EXPECT_EQ(main().mnuEditCopyList.shortcut(), Shortcut::CtrlC);
    EXPECT_EQ(main().mnuEditHideTask.shortcut(), Shortcut::Del);
    EXPECT_EQ(main().mnuViewRefresh.shortcut(), Shortcut::F5);
    // Our own window is a top-level window of the desktop, visible, with the caption.
    EXPECT_NE(main().hWnd(), 0u);
    EXPECT_TRUE(desk->IsWindowVisible(main().hWnd()));
}

TEST_F(MainWindowTest, EnablingRuleFollowsTheView) {
    main().lstTaskList.userSelect(0);
    EXPECT_EQ(enabled(), (Enabled{true, true, false, false, true, true}));
    main().mnuViewHiddenTasks.userClick();
    EXPECT_EQ(main().lblTaskList.caption(), "Hidden &Task List:");
    EXPECT_EQ(main().mnuEditCopyList.caption(), "&Copy Hidden Task List");
    EXPECT_TRUE(main().mnuViewHiddenTasks.checked());
    EXPECT_FALSE(main().mnuViewVisibleTasks.checked());
    EXPECT_EQ(enabled(), (Enabled{false, false, false, false, false, false}));
    main().lstTaskList.userSelect(0);
    EXPECT_EQ(enabled(), (Enabled{false, false, true, true, false, true}));
}

TEST_F(MainWindowTest, RefreshRebuildsTheViewShown) {
    main().mnuViewHiddenTasks.userClick();
    desk->addWindow("Another Hidden", false);
    main().lstTaskList.userSelect(0);
    EXPECT_TRUE(main().userKey(kKeyF5));
    EXPECT_EQ(titles(main().lstTaskList), (std::vector<std::string>{"Another Hidden", "Hidden Tool"}));
    EXPECT_TRUE(main().mnuViewHiddenTasks.checked());
    EXPECT_EQ(main().lblTaskList.caption(), "Hidden &Task List:");
    EXPECT_EQ(enabled(), (Enabled{false, false, false, false, false, false}));
    // Choosing the view already shown rebuilds it all the same.
    desk->addWindow("Third Hidden", false);
    main().mnuViewHiddenTasks.userClick();
    EXPECT_EQ(main().lstTaskList.listCount(), 3);
}

TEST_F(MainWindowTest, LayoutFollowsTheOuterSize) {
    FrmMain& m = main();
    const int listW = m.lstTaskList.width(), listH = m.lstTaskList.height();
    const int labelLeft = m.lblTasks.left(), buttonTop = m.cmdHideTask.top();
    m.userResize(m.width() + 600, m.height());
    EXPECT_EQ(m.lstTaskList.width(), listW + 600);
    EXPECT_EQ(m.lblTasks.left(), labelLeft + 600);
    m.userResize(m.width(), m.height() + 600);
    EXPECT_EQ(m.lstTaskList.height(), listH + 600);
    EXPECT_EQ(m.cmdHideTask.top(), buttonTop + 600);
    EXPECT_EQ(m.cmdUnhideTask.top(), buttonTop + 600);
    EXPECT_EQ(m.lstTaskList.left(), 120);
    EXPECT_EQ(m.lblTaskList.left(), 120);
    // Shrinking below the margins, and minimizing, never fail and never give negative sizes.
    m.userResize(100, 100);
    EXPECT_EQ(m.lstTaskList.width(), 0);
    EXPECT_EQ(m.lstTaskList.height(), 0);
    m.setWindowState(Form::State::Minimized);
    m.setWindowState(Form::State::Normal);
}

// The design's margins inside the client area, whatever frame the window has (none
// offscreen, thin or thick ones on desktops): the list and the count label end as far from
// the right edge as the list begins from the left one, the buttons as far from the bottom as
// the labels from the top, and the list keeps the design's band for the buttons below it.
// When a shown window learns its frame late, the layout follows.
TEST_F(MainWindowTest, TheMarginsAreTheDesignsWhateverTheFrame) {
    FrmMain& m = main();
    const FrmMain design;
    const int below = design.clientHeight() - (design.lstTaskList.top() + design.lstTaskList.height());
    for (const int frame : {0, 60, 120, 240}) {
        SCOPED_TRACE(frame);
        m.setFrame(frame, frame + 600);
        for (const int grow : {0, 1000}) {
            m.userResize(m.width() + grow, m.height() + grow);
            const int listRight = m.lstTaskList.left() + m.lstTaskList.width();
            EXPECT_EQ(m.clientWidth() - listRight, m.lstTaskList.left());
            EXPECT_EQ(m.lblTasks.left() + m.lblTasks.width(), listRight);
            EXPECT_EQ(m.clientHeight() - (m.cmdHideTask.top() + m.cmdHideTask.height()), m.lblTaskList.top());
            EXPECT_EQ(m.cmdUnhideTask.top(), m.cmdHideTask.top());
            EXPECT_EQ(m.clientHeight() - (m.lstTaskList.top() + m.lstTaskList.height()), below);
        }
    }
}

}  // namespace
}  // namespace wendrix
