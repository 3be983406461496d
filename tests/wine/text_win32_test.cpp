// Letter case by the system's rules on UTF-8 texts: every letter, not only ASCII, in every
// script.
#include <gtest/gtest.h>

#include "platform/os/text.h"

namespace {

namespace text = wendrix::text;

// Checks case conversion, comparison without regard to case, and trimming on UTF-8 strings, whose
// letters beyond ASCII are written as byte escapes so that the source file's encoding plays no
// part.
TEST(TextWin32, ChangesTheCaseOfEveryLetterOfTheCodePage) {
    EXPECT_EQ(text::toUpper("abc \xC3\xA4\xC3\xB6\xC3\xBC xyz"), "ABC \xC3\x84\xC3\x96\xC3\x9C XYZ");
    EXPECT_EQ(text::toLower("ABC \xC3\x84\xC3\x96\xC3\x9C XYZ"), "abc \xC3\xA4\xC3\xB6\xC3\xBC xyz");
    EXPECT_EQ(text::toUpper("\xD0\xB4\xCE\xB1"), "\xD0\x94\xCE\x91");  // Cyrillic and Greek
    EXPECT_EQ(text::toUpper(""), "");
    EXPECT_EQ(text::toUpper("1-2_3"), "1-2_3");
}

TEST(TextWin32, ComparesWithLetterCaseIgnored) {
    EXPECT_TRUE(text::equalsIgnoreCase("Notepad", "NOTEPAD"));
    EXPECT_TRUE(text::equalsIgnoreCase("\xC3\x84pfel", "\xC3\xA4PFEL"));
    EXPECT_TRUE(text::equalsIgnoreCase("\xD0\x94\xCE\x91", "\xD0\xB4\xCE\xB1"));
    // A lone surrogate half equals itself only.
    EXPECT_TRUE(text::equalsIgnoreCase("a\xED\xA0\xBC", "A\xED\xA0\xBC"));
    // These are the halves D83C and D83D. A conversion that replaced both with the same substitute
    // character would wrongly make them equal.
    EXPECT_FALSE(text::equalsIgnoreCase("a\xED\xA0\xBC", "a\xED\xA0\xBD"));
    EXPECT_FALSE(text::equalsIgnoreCase("Notepad", "Notepad "));
    EXPECT_TRUE(text::equalsIgnoreCase("", ""));
    EXPECT_FALSE(text::equalsIgnoreCase("", "a"));
    // By plain byte values "B" (0x42) would come before "a" (0x61), so this order holds only when
    // case is ignored.
    EXPECT_LT(text::compareIgnoreCase("apple", "Banana"), 0);
    EXPECT_GT(text::compareIgnoreCase("banana", "APPLE"), 0);
    // A text that is the beginning of another sorts before it.
    EXPECT_LT(text::compareIgnoreCase("Note", "notepad"), 0);
    EXPECT_TRUE(text::startsWithIgnoreCase("Notepad", "NOTE"));
    EXPECT_TRUE(text::startsWithIgnoreCase("Notepad", ""));
    EXPECT_FALSE(text::startsWithIgnoreCase("Note", "Notepad"));
}

TEST(TextWin32, TrimsSpacesOnly) {
    EXPECT_EQ(text::trim("  /autohide  "), "/autohide");
    // The tabs stay, and so do the spaces between them and the letter.
    EXPECT_EQ(text::trim("\t x \t"), "\t x \t");
    EXPECT_EQ(text::trim("   "), "");
}

}  // namespace
