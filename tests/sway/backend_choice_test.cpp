// The desktop backend chosen at start-up, from the session's facts.
#include <gtest/gtest.h>

#include <string>

#include "app/linux/backend_choice.h"

namespace wendrix {
namespace {

// Table-driven checks of chooseBackend, which turns a session's facts into a backend plus the
// texts that go with it: why, notice, hint and error. Each table pairs facts with the expected
// outcome, and each loop copies the facts and plugs in callbacks that stand in for the bus or the
// display, so no live desktop is asked. Two of the loops also record whether their callback ran,
// because asking is allowed only where the answer can decide. Expectations for KWin and GNOME
// depend on which backends this build contains.
TEST(BackendChoice, BySession) {
    const struct {
        const char* what;
        SessionFacts facts;
        // The answer the fake bus gives if asked. The sway row sets it to true and still expects
        // Sway, so the socket outranks KWin.
        bool kwinOnBus;
        // nullopt marks a forced name that must be refused; the loop then requires an error text.
        std::optional<Backend> backend;
        bool notice;
    } cases[] = {
        {"X11 session", {.display = ":0"}, false, Backend::X11, false},
        {"X11 session with KWin on the bus (kwin_x11)", {.display = ":0"}, true, Backend::X11, false},
        {"i3 on X11: the EWMH path", {.display = ":0", .swaySocket = ""}, false, Backend::X11, false},
        {"sway", {.waylandDisplay = "wayland-1", .display = ":0", .swaySocket = "/run/sway.sock"}, true, Backend::Sway, false},
        {"KWin on Wayland", {.waylandDisplay = "wayland-0", .display = ":1"}, true,
         kwinBackendBuilt() ? Backend::KWin : Backend::X11, !kwinBackendBuilt()},
        {"GNOME", {.waylandDisplay = "wayland-0", .sessionType = "wayland", .display = ":0"}, false, Backend::X11, true},
        {"Wayland session type without a display name", {.sessionType = "wayland", .display = ":0"}, false, Backend::X11, true},
        {"forced sim", {.forced = "sim", .waylandDisplay = "wayland-0"}, false, Backend::Sim, false},
        {"forced x11 on sway", {.forced = "x11", .waylandDisplay = "w", .swaySocket = "/s"}, false, Backend::X11, false},
        {"forced sway on X11", {.forced = "sway", .display = ":0"}, false, Backend::Sway, false},
        {"forced kwin", {.forced = "kwin"}, false, Backend::KWin, false},
        {"--demo", {.display = ":0", .demo = true}, false, Backend::Sim, false},
        {"nothing at all", {}, false, Backend::X11, false},
        {"unknown name", {.forced = "wayfire"}, false, std::nullopt, false},
        {"names are exact", {.forced = "X11"}, false, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SessionFacts facts = c.facts;
        bool asked = false;
        const bool onBus = c.kwinOnBus;
        // The flag is captured by reference and outlives the callback, which runs, if at all,
        // inside chooseBackend below.
        facts.kwinOnBus = [&asked, onBus] {
            asked = true;
            return onBus;
        };
        const BackendChoice choice = chooseBackend(facts);
        EXPECT_EQ(choice.backend, c.backend) << c.what;
        EXPECT_EQ(!choice.notice.empty(), c.notice) << c.what;
        // Error and backend exclude each other: "wayfire" gives no backend and a non-empty error,
        // "sim" a backend and an empty one.
        EXPECT_EQ(choice.error.empty(), c.backend.has_value()) << c.what;
        if (c.backend) {
            EXPECT_FALSE(choice.why.empty()) << c.what;
        }
        // Either fact makes a Wayland session, so the row with only sessionType "wayland" counts
        // although its display name is empty.
        const bool wayland = !c.facts.waylandDisplay.empty() || c.facts.sessionType == "wayland";
        // For "forced sim" wayland is true, but forced is set, so the bus must stay unasked. For
        // plain "KWin on Wayland" the condition is false and asking is allowed.
        if (!wayland || !c.facts.swaySocket.empty() || !c.facts.forced.empty() || c.facts.demo) {
            EXPECT_FALSE(asked) << c.what << ": the bus is asked only when it decides";
        }
    }
}

TEST(BackendChoice, OnGnome) {
    const struct {
        const char* what;
        SessionFacts facts;
        // Whether the extension answers on the bus. It matters only on a Wayland GNOME session:
        // the X11 row has it and still gets X11 without a hint.
        bool extension;
        std::optional<Backend> backend;
        // Also expected when the extension is there but this build lacks the GNOME backend, since
        // the choice then falls back to X11.
        bool hint;
    } cases[] = {
        {"GNOME with the extension", {.waylandDisplay = "wayland-0", .currentDesktop = "GNOME"}, true,
         gnomeBackendBuilt() ? Backend::Gnome : Backend::X11, !gnomeBackendBuilt()},
        {"a GNOME flavour", {.waylandDisplay = "wayland-0", .currentDesktop = "ubuntu:GNOME"}, true,
         gnomeBackendBuilt() ? Backend::Gnome : Backend::X11, !gnomeBackendBuilt()},
        {"GNOME without the extension", {.waylandDisplay = "wayland-0", .currentDesktop = "GNOME"}, false, Backend::X11, true},
        {"GNOME on X11: the EWMH path", {.display = ":0", .currentDesktop = "GNOME"}, true, Backend::X11, false},
        {"not GNOME, name alike", {.waylandDisplay = "wayland-0", .currentDesktop = "GNOME-Flashback-X"}, true, Backend::X11, false},
        {"forced gnome", {.forced = "gnome", .display = ":0"}, false, Backend::Gnome, false},
    };
    for (const auto& c : cases) {
        SessionFacts facts = c.facts;
        const bool extension = c.extension;
        // KWin is ruled out, so that the desktop name and the extension decide.
        facts.kwinOnBus = [] { return false; };
        facts.gnomeExtensionOnBus = [extension] { return extension; };
        const BackendChoice choice = chooseBackend(facts);
        EXPECT_EQ(choice.backend, c.backend) << c.what;
        // "ubuntu:GNOME" must match as one entry of a colon-separated list, while
        // "GNOME-Flashback-X" must not match by its prefix: that row expects no hint.
        EXPECT_EQ(!choice.hint.empty(), c.hint) << c.what;
        // Without the extension, the XWayland notice stays as it is, and the hint follows it.
        EXPECT_EQ(choice.notice.empty(), choice.backend != Backend::X11 || c.facts.waylandDisplay.empty()) << c.what;
    }
    // Pins the command inside the hint, which users are meant to copy; a changed extension id has
    // to be changed here too.
    EXPECT_NE(std::string(kGnomeExtensionHint).find("gnome-extensions enable wendrix@ketravo"), std::string::npos);
}

TEST(BackendChoice, ByTheForeignToplevelGlobalsOffered) {
    // labwc, wayfire, Hyprland, niri ... offer the foreign-toplevel protocols; sway does too,
    // but its own interface is richer; GNOME and KWin offer neither.
    const struct {
        const char* what;
        SessionFacts facts;
        bool offered;
        // Not optional here, as every row ends in a backend.
        Backend backend;
        bool notice;
    } cases[] = {
        {"labwc", {.waylandDisplay = "wayland-0", .display = ":0"}, true, Backend::Wlr, false},
        {"a compositor without them", {.waylandDisplay = "wayland-0", .display = ":0"}, false, Backend::X11, true},
        {"sway keeps its own", {.waylandDisplay = "wayland-1", .swaySocket = "/run/sway.sock"}, true, Backend::Sway, false},
        {"an X11 session", {.display = ":0"}, true, Backend::X11, false},
        {"forced wlr", {.forced = "wlr", .display = ":0"}, false, Backend::Wlr, false},
        {"forced x11 on labwc", {.forced = "x11", .waylandDisplay = "wayland-0"}, true, Backend::X11, false},
    };
    for (const auto& c : cases) {
        SessionFacts facts = c.facts;
        bool asked = false;
        const bool offered = c.offered;
        facts.kwinOnBus = [] { return false; };
        // Same recording as for the bus: the sway row offers the protocols, yet the callback must
        // not run there.
        facts.foreignToplevelsOffered = [&asked, offered] {
            asked = true;
            return offered;
        };
        const BackendChoice choice = chooseBackend(facts);
        EXPECT_EQ(choice.backend, c.backend) << c.what;
        EXPECT_EQ(!choice.notice.empty(), c.notice) << c.what;
        // No row names GNOME as its desktop, so the extension hint must not appear.
        EXPECT_TRUE(choice.hint.empty()) << c.what;
        // A forced wlr is left out, because its reason need not mention the protocols.
        if (c.backend == Backend::Wlr && c.facts.forced.empty()) {
            EXPECT_NE(choice.why.find("foreign-toplevel"), std::string::npos) << c.what;
        }
        // The display name alone is enough here, as no row sets sessionType.
        const bool wayland = !c.facts.waylandDisplay.empty();
        if (!wayland || !c.facts.swaySocket.empty() || !c.facts.forced.empty()) {
            EXPECT_FALSE(asked) << c.what << ": the display is asked only when it decides";
        }
    }
}

TEST(BackendChoice, TheNoticeSaysOnlyX11WindowsAreReachable) {
    // Only a Wayland display is known and KWin is absent, which leads to the X11 fallback with its
    // notice.
    const BackendChoice choice = chooseBackend({.waylandDisplay = "wayland-0", .kwinOnBus = [] { return false; }});
    EXPECT_EQ(choice.notice, kXWaylandOnlyNotice);
    EXPECT_NE(std::string(kXWaylandOnlyNotice).find("only its X11 (XWayland) windows"), std::string::npos);
    // A line break would split the notice when it is printed as a single message line.
    EXPECT_EQ(std::string(kXWaylandOnlyNotice).find('\n'), std::string::npos) << "one line";
}

}  // namespace
}  // namespace wendrix
