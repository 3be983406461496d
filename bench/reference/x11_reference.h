// The reference the X11 benchmarks measure the program against: the least any X11 client
// must do for the same list. It reads _NET_CLIENT_LIST_STACKING, then for every window its
// two name properties, WM_STATE, its attributes and its window type, every request of the
// round sent before the first reply is read: two round trips. It lists the managed clients
// only (no withdrawn windows) and keeps nothing of a window it hides.
#pragma once

#include <xcb/xcb.h>

#include <string>
#include <vector>

namespace reference {

struct Atoms {
    xcb_atom_t stacking, netWmName, wmState, windowType;
};
Atoms internAtoms(xcb_connection_t* c);

struct Listed {
    xcb_window_t id;
    std::string title;  // _NET_WM_NAME, else WM_NAME, as bytes
    bool viewable;
};

// Topmost first.
std::vector<Listed> walk(xcb_connection_t* c, xcb_window_t root, const Atoms& atoms);

// One walk, then one batch of withdraws (an unmap and the synthetic UnmapNotify of ICCCM
// for each window), for the first window found with each title (exact bytes; one window
// per entry, so a title listed twice takes two windows); then one round trip, after which
// the server has handled them. Returns the number of windows withdrawn.
int hide(xcb_connection_t* c, xcb_window_t root, const Atoms& atoms, const std::vector<std::string>& titles);

}  // namespace reference
