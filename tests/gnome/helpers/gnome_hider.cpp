// The program's part in the kill test on headless GNOME: the program's own code (the headless
// toolkit, the GNOME backend) hides each title given, from the main window as a user would,
// prints "hidden" and waits to be killed (tests/support/compositor_hider.h).
//
//   wendrix_gnome_hider TITLE...
#include <memory>

#include "platform/gnome/gnome_desktop.h"
#include "support/compositor_hider.h"

int main(int argc, char** argv) {
    return wendrix::compositortest::hideTitlesAndWait("wendrix_gnome_hider", std::make_shared<wendrix::GnomeDesktop>(), argc, argv);
}
