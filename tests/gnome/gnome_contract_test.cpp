// The window-system contract on the headless GNOME desktop: the foreign windows are XWayland
// windows of wendrix_x11_client, one client process for each window; a window "never shown"
// is one hidden through the extension before the case sees it, for the Shell lists no windows
// it does not show.
#include "gnome_test_support.h"
#include "support/compositor_contract_driver.h"

namespace wendrix::contract {
namespace {

Backend makeGnome() {
    if (!gnometest::inTestDesktop()) return Backend{};  // only on the test desktop
    Backend b = compositorBackend<GnomeDesktop>(gnometest::binary("wendrix_x11_client"), "GNOME Shell");
    // GNOME has no taskbar window (its top bar is the Shell's own); no icons to arrange; no
    // module of another program is loaded in ours.
    b.can.taskbar = false;
    b.can.arrangeIcons = false;
    b.can.moduleOfOwnWindow = false;
    return b;
}

INSTANTIATE_TEST_SUITE_P(Gnome, WindowSystemContract, ::testing::Values(BackendFactory{"gnome", makeGnome}),
                         BackendFactory::testName);

}  // namespace
}  // namespace wendrix::contract
