// The command text sent to sway: built from con_ids and our own words only, whatever the
// titles, classes, workspace names or marks that the desktop holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sway/sway_commands.h"

namespace wendrix::sway {
namespace {

// Each of these would end the criterion, begin another command or break the quoting if it were
// copied into the command text. The list also holds an embedded newline and bytes that are not
// UTF-8, so a builder that only escapes quotes would still fail.
const std::vector<std::string> kHostile = {
    "\"", "\"]", "\"]; exec touch /tmp/owned", "; exec xterm", ", kill", "exec rm -rf ~",
    "');", "two\nlines", "[con_id=1] kill", "$var", "\\", "bad \xFF\xFE", "",
};

// The title also goes into appId, so one call puts the same hostile text into both fields that a
// client controls. The rectangle starts at y 25 on purpose: a tiled window's record must show 0_0
// and not this position.
Window tiled(std::uint64_t id, const std::string& title, const std::string& workspace = "1", int number = 1) {
    Window w;
    w.id = id;
    w.title = title;
    w.appId = title;
    w.workspace = workspace;
    w.workspaceNumber = number;
    w.rect = Rect{0, 25, 640, 400};
    return w;
}

TEST(SwayCommands, HidingNamesTheWindowByItsIdAndRecordsItsPlace) {
    for (const std::string& title : kHostile) {
        const Window w = tiled(42, title);
        // The mark carries everything needed to undo the hiding: the id 42, t for tiled, position
        // 0 and 0, workspace number 1, and the workspace name in hex, where "1" is the byte 31.
        // Hex keeps the name free of characters that mean something in a command.
        EXPECT_EQ(hideCommand(w), "[con_id=42] mark --add _wendrix_hidden_42_t_0_0_1_31, move container to scratchpad")
            << title;
    }
    Window floating = tiled(7, "x", "2: mail", 2);
    floating.floating = true;
    floating.rect = Rect{-30, 145, 200, 100};
    // The recorded y is the top of the title bar, not of the content: 145 - 25 = 120. The name "2:
    // mail" becomes 32 3a 20 6d 61 69 6c, and the negative x keeps its sign.
    floating.titleBarHeight = 25;
    EXPECT_EQ(hideCommand(floating),
              "[con_id=7] mark --add _wendrix_hidden_7_f_-30_120_2_323a206d61696c, move container to scratchpad");
}

TEST(SwayCommands, UnhidingGoesBackToTheWorkspaceAndLayout) {
    Window w = tiled(42, "\"]; exec touch /tmp/owned");
    w.inScratchpad = true;
    // A window in the scratchpad has no workspace of its own, so the destination can come only
    // from the mark.
    w.workspace.clear();
    // The user's own mark stands beside ours and must survive: the expected command unmarks our
    // record by its full name and leaves the other alone.
    w.marks = {"_wendrix_hidden_42_t_0_0_1_31", "user mark"};
    EXPECT_EQ(unhideCommand(w),
              "[con_id=42] move --no-auto-back-and-forth container to workspace \"1\", floating disable, "
              "unmark _wendrix_hidden_42_t_0_0_1_31");
    // With f in the record the window stays floating, so the command has a position in place of
    // "floating disable". The y of 120 goes back as it was recorded, with no title bar height
    // added.
    w.marks = {"_wendrix_hidden_42_f_-30_120_2_323a206d61696c"};
    EXPECT_EQ(unhideCommand(w),
              "[con_id=42] move --no-auto-back-and-forth container to workspace \"2: mail\", move absolute "
              "position -30 px 120 px, unmark _wendrix_hidden_42_f_-30_120_2_323a206d61696c");
    // Put there by the user (no mark of ours): shown as sway's own "scratchpad show" does.
    w.marks = {"user mark"};
    EXPECT_EQ(unhideCommand(w), "[con_id=42] scratchpad show");
}

TEST(SwayCommands, WorkspaceNamesThatCannotBeQuotedExactlyGoByNumberOrToTheFocusedOne) {
    // In each case, where is the text expected after "to workspace". A name that can be quoted
    // exactly goes in quotes; otherwise the number is used if there is one, and -1 means there is
    // none, which leaves "current". Names equal to words of the command itself, such as next or
    // number, are not quoted either, and Back_And_Forth shows that case makes no difference.
    const struct {
        std::string name;
        int number;
        std::string where;
    } cases[] = {
        {"web", -1, "\"web\""},
        {"3: chat; more, words [x]", 3, "\"3: chat; more, words [x]\""},
        {"\xE6\x97\xA5\xE6\x9C\xAC", -1, "\"\xE6\x97\xA5\xE6\x9C\xAC\""},
        {"4 \"quoted\"", 4, "number 4"},
        {"say \"]; exec xterm", -1, "current"},
        {"it's", -1, "current"},
        {"back\\slash", 5, "number 5"},
        {"$term", -1, "current"},
        {"line\nbreak", -1, "current"},
        {"next", -1, "current"},
        {"Back_And_Forth", -1, "current"},
        {"number", -1, "current"},
        {"__i3_scratch", -1, "current"},
        {"--no-auto-back-and-forth", -1, "current"},
        {" padded", 6, "number 6"},
        {"bad \xFF", -1, "current"},
    };
    for (const auto& c : cases) {
        Place p;
        p.id = 9;
        p.workspace = c.name;
        p.workspaceNumber = c.number;
        Window w = tiled(9, "t");
        w.inScratchpad = true;
        w.marks = {placeMark(p)};
        // This has to be an ASSERT, because the next line dereferences the optional.
        ASSERT_TRUE(placeOf(w)) << c.name;
        // Falling back to a number or to "current" is a matter of the command text alone. The
        // record still holds the full name, even one with a newline or a stray \xFF byte.
        EXPECT_EQ(placeOf(w)->workspace, c.name) << "the mark keeps the name exactly";
        EXPECT_EQ(unhideCommand(w), "[con_id=9] move --no-auto-back-and-forth container to workspace " + c.where +
                                        ", floating disable, unmark " + placeMark(p))
            << c.name;
    }
}

TEST(SwayCommands, MarksThatAreNotOursOrNotThisWindowsAreIgnored) {
    const std::vector<std::string> forged = {
        "_wendrix_hidden_9_t_0_0_1_31, exec xterm",  // not hex
        "_wendrix_hidden_9_t_0_0_1_3",               // odd hex
        "_wendrix_hidden_8_t_0_0_1_31",              // another window's
        "_wendrix_hidden_9_x_0_0_1_31",              // no such layout
        "_wendrix_hidden_9_t_0_0_1",                 // a field short
        "_wendrix_hidden_9_t_0_0_1_31_32",           // a field more
        "_wendrix_hidden_9_t_+1_0_1_31",
        "_wendrix_hidden_09_t_0_0_1_31",
        "_wendrix_hidden_9_t_0_0_99999999999999999999_31",
        "_wendrix_hidden_9_t_0_0_1_3A",              // upper case: not how we write it
    };
    // A mark counts as a record only in the exact form in which it is written: the right id, the
    // known layout letters, the right number of fields, plain decimal numbers that fit, and
    // lower-case hex in pairs. A leading plus sign or zero is enough to refuse it.
    for (const std::string& mark : forged) {
        Window w = tiled(9, "t");
        w.inScratchpad = true;
        w.marks = {mark};
        EXPECT_FALSE(placeOf(w)) << mark;
        EXPECT_EQ(unhideCommand(w), "[con_id=9] scratchpad show") << mark;
        // The same window, now outside the scratchpad, is hidden with the forged mark still on it.
        // The command holds a new record made from the window's state and no unmark, since an
        // unmark would have to repeat the forged text.
        w.inScratchpad = false;
        EXPECT_EQ(hideCommand(w), "[con_id=9] mark --add _wendrix_hidden_9_t_0_0_1_31, move container to scratchpad")
            << "a forged mark is never echoed: " << mark;
    }
}

TEST(SwayCommands, HidingAgainReplacesTheEarlierRecord) {
    Window w = tiled(9, "t");
    // The old record says floating at 5, 5 on workspace "2", while the window is now tiled on "1".
    // The new record must follow the present state, and the old one is removed first so that only
    // one record is left to read back.
    w.marks = {"_wendrix_hidden_9_f_5_5_2_32"};
    EXPECT_EQ(hideCommand(w), "[con_id=9] unmark _wendrix_hidden_9_f_5_5_2_32, mark --add "
                              "_wendrix_hidden_9_t_0_0_1_31, move container to scratchpad");
}

TEST(SwayCommands, AlwaysOnTopIsFloatingAndStickyAndComesBackOff) {
    Window w = tiled(5, "\"]; exec xterm");
    // The last field of the mark remembers the state before: t for tiled, f for floating, fs for
    // floating and sticky. Turning the mode off reads it to know what to undo.
    EXPECT_EQ(topmostCommand(w, true), "[con_id=5] mark --add _wendrix_ontop_5_t, floating enable, sticky enable");
    w.floating = true;
    w.sticky = true;
    w.marks = {"_wendrix_ontop_5_t"};
    // No second mark is made. One taken now would record fs, and turning the mode off would then
    // leave the window floating and sticky instead of tiled.
    EXPECT_EQ(topmostCommand(w, true), "[con_id=5] floating enable, sticky enable") << "already on top";
    EXPECT_EQ(topmostCommand(w, false), "[con_id=5] sticky disable, floating disable, unmark _wendrix_ontop_5_t");
    w.marks = {"_wendrix_ontop_5_fs"};
    // The window was floating and sticky before, so both stay and only the mark goes.
    EXPECT_EQ(topmostCommand(w, false), "[con_id=5] sticky enable, unmark _wendrix_ontop_5_fs");
    w.marks = {};
    w.sticky = false;
    EXPECT_EQ(topmostCommand(w, true), "[con_id=5] mark --add _wendrix_ontop_5_f, floating enable, sticky enable");
    // Without a mark the earlier layout is unknown, so stickiness ends and the window is left
    // floating.
    EXPECT_EQ(topmostCommand(w, false), "[con_id=5] sticky disable");
    // Text after a valid beginning spoils the whole mark: it is treated as absent and does not
    // appear in the command.
    w.marks = {"_wendrix_ontop_5_t; exec xterm"};
    EXPECT_EQ(topmostCommand(w, false), "[con_id=5] sticky disable");
}

TEST(SwayCommands, FocusAndClose) {
    EXPECT_EQ(focusCommand(12), "[con_id=12] focus");
    EXPECT_EQ(closeCommand(12), "[con_id=12] kill");
}

}  // namespace
}  // namespace wendrix::sway
