// The reference side of bench/autohide_bench.sh: connects to $DISPLAY, makes one walk and
// one batch of withdraws for the titles given, and ends.
//
//   wendrix_x11_reference_hide TITLE...
#include <cstdio>
#include <string>
#include <vector>

#include "x11_reference.h"

int main(int argc, char** argv) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "wendrix_x11_reference_hide: cannot open the display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::vector<std::string> titles(argv + 1, argv + argc);
    const int withdrawn = reference::hide(c, root, reference::internAtoms(c), titles);
    xcb_disconnect(c);
    return withdrawn == static_cast<int>(titles.size()) ? 0 : 1;
}
