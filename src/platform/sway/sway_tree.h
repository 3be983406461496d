// The windows of sway's layout tree (GET_TREE), as the window-system calls need them.
//
// A window is a view: a node that has a "shell" (xdg_shell for native Wayland clients,
// xwayland for X11 ones), so XWayland windows are listed once, like the others. Titles are
// the bytes the client gave, invalid UTF-8 included.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wendrix::sway {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct Window {
    std::uint64_t id = 0;        // con_id
    std::string title;           // "name"; empty when the client set none
    std::string appId;           // app_id, or the X11 class of an XWayland window
    std::string shell;           // "xdg_shell", "xwayland"
    std::uint32_t pid = 0;
    bool inScratchpad = false;   // hidden: on no workspace
    bool floating = false;
    bool sticky = false;
    bool focused = false;
    std::string workspace;       // the workspace's name; empty in the scratchpad
    int workspaceNumber = -1;    // its number, -1 for a name without one
    Rect rect;             // the window below its title bar
    int titleBarHeight = 0;  // the title bar above it (0 without one)
    std::vector<std::string> marks;
};

struct Tree {
    std::uint64_t rootId = 0;
    std::string focusedWorkspace;
    // Topmost first: the focused workspace's windows in focus order (the most recently
    // focused first), then the other workspaces' by the same rule, the scratchpad last.
    std::vector<Window> windows;
};

// Parses GET_TREE's reply. Throws std::runtime_error on a reply that is not a tree.
Tree parseTree(const std::string& json);

// Replaces every byte that is not part of valid UTF-8 by a private-use code point
// (U+10FF80 + byte - 0x80), so that a strict JSON reader takes the text; restoreBytes turns
// those code points back into the bytes. Text that is valid UTF-8 comes back unchanged.
std::string protectInvalidUtf8(const std::string& bytes, bool* changed = nullptr);
std::string restoreBytes(const std::string& utf8);

// GET_VERSION's reply as "sway 1.7"; none for a reply that is not sway's.
std::optional<std::string> parseVersion(const std::string& json);
// GET_BAR_CONFIG without a bar: the bars' ids. With one: that bar's mode ("dock" when unsaid).
std::vector<std::string> parseBarIds(const std::string& json);
std::string parseBarMode(const std::string& json);

// The reply of RUN_COMMAND: true when every command succeeded; the first error otherwise.
bool commandsSucceeded(const std::string& json, std::string* error = nullptr);

}  // namespace wendrix::sway
