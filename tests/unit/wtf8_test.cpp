// UTF-8 and UTF-16 at the seam to the Windows wide calls: every UTF-16 text, a lone
// surrogate half included, comes back exactly.
#include <gtest/gtest.h>

#include "platform/os/wtf8.h"

namespace {

using wendrix::text::characterBoundary;
using wendrix::text::fromUtf16;
using wendrix::text::toUtf16;

struct Case {
    std::u16string utf16;
    std::string utf8;
};

TEST(Wtf8, EveryUtf16TextComesBackExactly) {
    const Case cases[] = {
        {u"", ""},
        {u"Caf\u00e9", "Caf\xC3\xA9"},
        {u"\u00c4rger \u2013 \u65e5\u672c\u8a9e", "\xC3\x84rger \xE2\x80\x93 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
        {u"\u05e9\u05dc\u05d5\u05dd", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},
        {u"\U0001F389 Party", "\xF0\x9F\x8E\x89 Party"},
        // Lone halves: a high one at the end, a low one at the start, a high one before text.
        {std::u16string{u'A', char16_t(0xD83C)}, "A\xED\xA0\xBC"},
        {std::u16string{char16_t(0xDF89), u'B'}, "\xED\xBE\x89" "B"},
        {std::u16string{char16_t(0xD800), u'x', char16_t(0xDBFF)}, "\xED\xA0\x80x\xED\xAF\xBF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fromUtf16(c.utf16), c.utf8);
        EXPECT_EQ(toUtf16(c.utf8), c.utf16);
    }
}

TEST(Wtf8, BytesThatAreNoCharacterBecomeTheReplacementCharacter) {
    EXPECT_EQ(toUtf16("a\xFF" "b"), (std::u16string{u'a', char16_t(0xFFFD), u'b'}));
    EXPECT_EQ(toUtf16("\xC3"), std::u16string(1, char16_t(0xFFFD)));      // cut short
    EXPECT_EQ(toUtf16("\xC0\xAF"), std::u16string(2, char16_t(0xFFFD)));  // overlong
}

TEST(Wtf8, ABoundaryNeverCutsACharacter) {
    const std::string s = "ab\xC3\xA9\xF0\x9F\x8E\x89";  // a b é 🎉
    EXPECT_EQ(characterBoundary(s, 2), 2u);
    EXPECT_EQ(characterBoundary(s, 3), 2u);
    EXPECT_EQ(characterBoundary(s, 4), 4u);
    EXPECT_EQ(characterBoundary(s, 7), 4u);
    EXPECT_EQ(characterBoundary(s, 8), 8u);
    EXPECT_EQ(characterBoundary(s, 100), 8u);
}

}  // namespace
