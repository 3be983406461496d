// The window-system contract on the headless KWin desktop: the foreign windows are XWayland
// windows of wendrix_x11_client, one client process for each window; a window "never shown"
// is one hidden the KWin way (minimized, out of the taskbar, the switcher and the pager) before
// the case sees it, for KWin knows no windows it does not show.
#include "kwin_test_support.h"
#include "support/compositor_contract_driver.h"

namespace wendrix::contract {
namespace {

Backend makeKWin() {
    if (!kwintest::inTestDesktop()) return Backend{};  // only on the test desktop
    Backend b = compositorBackend<KWinDesktop>(kwintest::binary("wendrix_x11_client"), "KWin");
    // No panel on the test desktop, and KWin lets no script hide Plasma's; icons are the
    // panel's business; no module of another program is loaded in ours.
    b.can.taskbar = false;
    b.can.arrangeIcons = false;
    b.can.moduleOfOwnWindow = false;
    return b;
}

INSTANTIATE_TEST_SUITE_P(KWin, WindowSystemContract, ::testing::Values(BackendFactory{"kwin", makeKWin}),
                         BackendFactory::testName);

}  // namespace
}  // namespace wendrix::contract
