// The sway commands the backend sends, built only from numbers and our own fixed words.
//
// Nothing of a window's title, class or any other text from outside ever becomes command
// text: windows are named by con_id alone. The one outside text a command needs, the name
// of the workspace a window goes back to, is written only when it is plain (no quotes,
// backslashes, variables, control characters or keywords) and quoted; any other name is
// reached by its number, or the window comes back on the focused workspace.
//
// What a hidden window needs to come back to its place is kept on the window itself, in a
// sway mark that starts with an underscore (so sway does not draw it): it survives our
// program's end, and a later run unhides the window where it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/sway/sway_tree.h"

namespace wendrix::sway {

// Where a window was when we hid it.
struct Place {
    std::uint64_t id = 0;
    bool floating = false;
    int x = 0, y = 0;           // a floating window's position, its title bar included
    int workspaceNumber = -1;
    std::string workspace;      // its name, as it was
};

// The mark that records a place, and the place a mark records (nullopt for any other
// mark, ours of another window included).
std::string placeMark(const Place& place);
std::optional<Place> parsePlaceMark(const std::string& mark, std::uint64_t id);
std::optional<Place> placeOf(const Window& w);

// Whether a workspace name can be written, quoted, into a command and mean exactly itself.
bool plainWorkspaceName(const std::string& name);

// "[con_id=N] " and the rest.
std::string hideCommand(const Window& w);
// What gives the focus back to where the user was before a command that moves it (sway
// follows a window on another workspace that is moved to the scratchpad): "; [con_id=F]
// focus" for the focused window, the focused workspace when no window has the focus, or
// nothing when neither can be named safely.
// focusedWindowLeaves: the focused window is one of those going away, so the workspace is
// focused instead.
std::string focusBackCommand(const Tree& before, bool focusedWindowLeaves = false);
// Unhiding: back to the recorded place, or shown on the focused workspace as sway's own
// "scratchpad show" does for a window someone else put in the scratchpad.
std::string unhideCommand(const Window& w);
std::string focusCommand(std::uint64_t id);
std::string closeCommand(std::uint64_t id);

// Always on top: sway keeps floating windows above tiled ones, and a sticky one on every
// workspace; the earlier state is marked on the window to be restored.
std::string topmostCommand(const Window& w, bool topmost);

}  // namespace wendrix::sway
