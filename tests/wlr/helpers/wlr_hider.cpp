// The program's part in the kill test on headless labwc: the program's own code (the headless
// toolkit, the wlr backend) hides each title given, from the main window as a user would,
// prints "hidden" and waits to be killed (tests/support/compositor_hider.h).
//
//   wendrix_wlr_hider TITLE...
#include <memory>

#include "platform/wlr/wlr_desktop.h"
#include "support/compositor_hider.h"

int main(int argc, char** argv) {
    return wendrix::compositortest::hideTitlesAndWait("wendrix_wlr_hider", std::make_shared<wendrix::WlrDesktop>(), argc, argv);
}
