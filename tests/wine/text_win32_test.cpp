// Letter case in the ANSI code page (1252 here): every letter of it, not only ASCII.
#include <gtest/gtest.h>

#include "platform/os/text.h"

namespace {

namespace text = wendrix::text;

TEST(TextWin32, ChangesTheCaseOfEveryLetterOfTheCodePage) {
    EXPECT_EQ(text::toUpper("abc \xE4\xF6\xFC xyz"), "ABC \xC4\xD6\xDC XYZ");
    EXPECT_EQ(text::toLower("ABC \xC4\xD6\xDC XYZ"), "abc \xE4\xF6\xFC xyz");
    EXPECT_EQ(text::toUpper(""), "");
    EXPECT_EQ(text::toUpper("1-2_3"), "1-2_3");
}

TEST(TextWin32, ComparesWithLetterCaseIgnored) {
    EXPECT_TRUE(text::equalsIgnoreCase("Notepad", "NOTEPAD"));
    EXPECT_TRUE(text::equalsIgnoreCase("\xC4pfel", "\xE4PFEL"));
    EXPECT_FALSE(text::equalsIgnoreCase("Notepad", "Notepad "));
    EXPECT_TRUE(text::equalsIgnoreCase("", ""));
    EXPECT_FALSE(text::equalsIgnoreCase("", "a"));
    EXPECT_LT(text::compareIgnoreCase("apple", "Banana"), 0);
    EXPECT_GT(text::compareIgnoreCase("banana", "APPLE"), 0);
    EXPECT_LT(text::compareIgnoreCase("Note", "notepad"), 0);
    EXPECT_TRUE(text::startsWithIgnoreCase("Notepad", "NOTE"));
    EXPECT_TRUE(text::startsWithIgnoreCase("Notepad", ""));
    EXPECT_FALSE(text::startsWithIgnoreCase("Note", "Notepad"));
}

TEST(TextWin32, TrimsSpacesOnly) {
    EXPECT_EQ(text::trim("  /autohide  "), "/autohide");
    EXPECT_EQ(text::trim("\t x \t"), "\t x \t");
    EXPECT_EQ(text::trim("   "), "");
}

}  // namespace
