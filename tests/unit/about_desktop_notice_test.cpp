// The About box's line about a desktop whose own windows the program cannot reach.
#include <gtest/gtest.h>

#include "core/app.h"
#include "platform/os/app_info.h"
#include "support/desktop_fixture.h"
#include "ui/about/frm_about.h"

namespace wendrix {
namespace {

class AboutDesktopNoticeTest : public testing::DesktopTest {
protected:
    // Whether the line was shown, and its text, while the box was open.
    std::pair<bool, std::string> seen() {
        std::pair<bool, std::string> out;
        ui->modalScripts["frmAboutApp"] = [&](Form& form) {
            auto& box = dynamic_cast<FrmAboutApp&>(form);
            out = {box.lblDesktop.visible(), box.lblDesktop.caption()};
        };
        ShowAboutBox();
        return out;
    }
};

TEST_F(AboutDesktopNoticeTest, ShownOnlyWhenThereIsANotice) {
    start();
    EXPECT_EQ(seen(), (std::pair<bool, std::string>{false, ""}));
    App().desktopNotice = "Only X11 (XWayland) windows are reachable here.";
    EXPECT_EQ(seen(), (std::pair<bool, std::string>{true, "Only X11 (XWayland) windows are reachable here."}));
    App().desktopNotice.clear();
    EXPECT_EQ(seen(), (std::pair<bool, std::string>{false, ""}));
}

}  // namespace
}  // namespace wendrix
