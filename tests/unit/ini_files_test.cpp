// basINI on real files: through our engine on Linux, the Windows calls on Windows.
#include <gtest/gtest.h>

#include "platform/errors/runtime_error.h"
#include "settings/ini.h"
#include "settings_test_support.h"

namespace wendrix {
namespace {

using testing::readBytes;
using testing::writeBytes;
using Reports = std::vector<std::pair<std::string, LONG>>;

using IniFilesTest = testing::ProfileFilesTest;

// Runs the INI routines on real files and on the Windows profile, and compares their results, the
// exact bytes left on disk and the errors reported. Most tests write a file with writeBytes, call
// one routine and then look at boxes() or reports(). Those records build up during a test, so a
// loop that checks reports case by case calls clearBoxes first. k250 is longer than the 191
// characters the string readers return, so it shows the cut in both the private file and the
// Windows profile.
const std::string k250(250, 'v');

// Section and key names match in either letter case. The default replaces a missing key, section
// or file, and also a value that is empty once its blanks are trimmed, so a caller cannot tell
// "empty=" from a key that is absent.
TEST_F(IniFilesTest, ReadStrGivesTheValueOrTheDefault) {
    // "  padded  " comes back as "padded", while the three blanks of "blank" trim to nothing and
    // give the default. The 250 characters of "long" are cut to 191.
    writeBytes(file, "[S]\r\npresent=value\r\nempty=\r\nblank=   \r\nspaced=  padded  \r\nlong=" +
                         k250 + "\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* def;
        std::string expected;
    } cases[] = {
        {"S", "present", "d", "value"},
        {"s", "PRESENT", "d", "value"},
        {"S", "spaced", "d", "padded"},
        {"S", "missing", "d", "d"},
        {"S", "missing", "", ""},
        {"S", "empty", "d", "d"},
        {"S", "blank", "d", "d"},
        {"Nowhere", "present", "d", "d"},
        {"S", "long", "", std::string(191, 'v')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IniPrivateReadStr(file, c.section, c.key, c.def), c.expected) << c.key;
    EXPECT_EQ(IniPrivateReadStr((dir / "none.ini").string(), "S", "present", "d"), "d");
    // Nothing clears the boxes in this test, so this covers the whole loop and the absent file:
    // falling back to the default is not an error.
    EXPECT_TRUE(boxes().empty());
}

// The default 9 stands in only for a missing or empty value. A text that does not convert gives 0
// and a report instead: 13 for "abc", 6 for 40000, which is above the 32767 a short holds.
TEST_F(IniFilesTest, ReadIntConvertsOrReports) {
    writeBytes(file, "[S]\r\nseven= 7 \r\nneg=-5\r\nhalf=2.5\r\nabc=abc\r\nbig=40000\r\nempty=\r\n");
    struct Case {
        const char* key;
        short expected;
        Reports reports;
    } cases[] = {
        {"seven", 7, {}},
        {"neg", -5, {}},
        {"half", 2, {}},
        {"missing", 9, {}},
        {"empty", 9, {}},
        {"abc", 0, {{"IniPrivateReadInt", 13}}},
        {"big", 0, {{"IniPrivateReadInt", 6}}},
    };
    for (const Case& c : cases) {
        // Without this, the report of "abc" would still be counted when "big" is checked.
        clearBoxes();
        EXPECT_EQ(IniPrivateReadInt(file, "S", c.key, 9), c.expected) << c.key;
        EXPECT_EQ(reports(), c.reports) << c.key;
    }
}

TEST_F(IniFilesTest, TextToIntegerRoundsHalfToEvenAndChecksTheRange) {
    struct Case {
        const char* text;
        short value;
        LONG error;  // 0: none
    } cases[] = {
        {"0", 0, 0},          {"1", 1, 0},          {" 7 ", 7, 0},       {"\t7", 7, 0},
        {"+3", 3, 0},         {"-5", -5, 0},        {"007", 7, 0},       {"32767", 32767, 0},
        {"-32768", -32768, 0}, {"2.5", 2, 0},        {"3.5", 4, 0},       {"-2.5", -2, 0},
        {"0.51", 1, 0},       {"2.4999", 2, 0},     {".5", 0, 0},        {"1.", 1, 0},
        {"-32768.5", -32768, 0}, {"32767.5", 0, 6},  {"32768", 0, 6},     {"-32769", 0, 6},
        {"99999999999999999999", 0, 6},             {"", 0, 13},         {"abc", 0, 13},
        {"7 8", 0, 13},       {"1e3", 0, 13},       {"0x10", 0, 13},     {"-", 0, 13},
        {".", 0, 13},         {"1,5", 0, 13},
    };
    for (const Case& c : cases) {
        if (c.error == 0) {
            EXPECT_EQ(IniTextToInteger(c.text), c.value) << c.text;
            continue;
        }
        // The expectations sit in the handler, so a text that converts unexpectedly would pass
        // silently if ADD_FAILURE did not follow the call.
        try {
            IniTextToInteger(c.text);
            ADD_FAILURE() << c.text << " converted";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), c.error) << c.text;
            EXPECT_EQ(e.description(), c.error == 6 ? "Overflow" : "Type mismatch");
        }
    }
}

// Each step works on the bytes the step before it left, so the calls cannot be reordered without
// changing the expected texts.
TEST_F(IniFilesTest, WriteClearAndRemove) {
    EXPECT_EQ(IniPrivateWrite(file, "S", "a", "1"), kTrue);  // creates the file
    EXPECT_EQ(IniPrivateWrite(file, "S", "b", "2"), kTrue);
    EXPECT_EQ(IniPrivateWrite(file, "T", "c", "3"), kTrue);
    // A new key goes to the end of its section and a new section to the end of the file, with CR
    // LF line ends and no blank line between sections.
    EXPECT_EQ(readBytes(file), "[S]\r\na=1\r\nb=2\r\n[T]\r\nc=3\r\n");

    EXPECT_EQ(IniKeyClearValue(file, "S", "a"), kTrue);  // the key stays, its value empty
    EXPECT_EQ(readBytes(file), "[S]\r\na=\r\nb=2\r\n[T]\r\nc=3\r\n");
    EXPECT_EQ(IniPrivateReadStr(file, "S", "a", "default"), "default");

    EXPECT_EQ(IniKeyRemove(file, "S", "a"), kTrue);
    EXPECT_EQ(readBytes(file), "[S]\r\nb=2\r\n[T]\r\nc=3\r\n");
    // Takes the header together with the key b still under it.
    EXPECT_EQ(IniSectionRemove(file, "S"), kTrue);
    EXPECT_EQ(readBytes(file), "[T]\r\nc=3\r\n");

    // Removing what is not there changes nothing.
    EXPECT_EQ(IniKeyRemove(file, "T", "missing"), kTrue);
    EXPECT_EQ(IniSectionRemove(file, "Missing"), kTrue);
    EXPECT_EQ(readBytes(file), "[T]\r\nc=3\r\n");
    EXPECT_TRUE(boxes().empty());
}

// A directory standing where the file should be makes the write fail. The caller learns of it only
// from kFalse, as no box appears.
TEST_F(IniFilesTest, ARefusedWriteIsFalseAndNotReported) {
    std::filesystem::create_directory(dir / "folder.ini");
    const std::string folder = (dir / "folder.ini").string();
    EXPECT_EQ(IniPrivateWrite(folder, "S", "k", "v"), kFalse);
    EXPECT_EQ(IniKeyClearValue(folder, "S", "k"), kFalse);
    EXPECT_TRUE(boxes().empty());
}

#ifndef _WIN32
TEST_F(IniFilesTest, FlushingHasNothingToDo) {
    // Our engine caches nothing; the Windows call documents 0 after a flush.
    EXPECT_EQ(IniPrivateFlushCache(file), kTrue);
    EXPECT_EQ(IniWinFlushCache(), kTrue);
    // The test writes no file, so this shows that flushing does not create one.
    EXPECT_FALSE(std::filesystem::exists(file));
}
#endif

// Each name ends in a NUL and the comment line is left out. The expected text needs its explicit
// length 4, because a plain literal would stop at the first NUL. A section without keys and a
// missing section give the same empty result.
TEST_F(IniFilesTest, KeyNamesGetListsTheSectionsKeys) {
    std::string many = "[Many]\r\n";
    // Starting at 10 keeps every name at five characters, Key10 to Key69.
    for (int i = 0; i < 60; ++i) many += "Key" + std::to_string(10 + i) + "=" + std::to_string(i) + "\r\n";
    writeBytes(file, "[S]\r\na=1\r\n; note\r\nb=2\r\n[Empty]\r\n" + many);
    EXPECT_EQ(IniKeyNamesGet(file, "S"), std::string("a\0b\0", 4));
    EXPECT_EQ(IniKeyNamesGet(file, "Empty"), "");
    EXPECT_EQ(IniKeyNamesGet(file, "Missing"), "");
    // 60 names of 5 characters do not fit 255: cut to the buffer less its two NULs.
    const std::string cut = IniKeyNamesGet(file, "Many");
    // With its NUL a name takes 6 bytes, 360 for all sixty. 253 bytes hold 42 whole names (252)
    // and one byte more, so the last name in a full result may be incomplete.
    EXPECT_EQ(cut.size(), 253u);
    EXPECT_EQ(cut.substr(0, 12), std::string("Key10\0Key11\0", 12));
}

// The result is each name with its NUL, then one more NUL. A header must start with [ at the first
// character and end with ] at the last, with no other ] between, so " [Before]", "[After] " and
// "[E]x]" are skipped. Duplicates and letter case are kept.
TEST_F(IniFilesTest, SectionNamesGetReadsHeaderLinesAsTheyAre) {
    struct Case {
        const char* what;
        std::string text;
        std::string names;
    } cases[] = {
        {"two headers", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n", std::string("A\0B\0\0", 5)},
        {"no headers", "x=1\r\ny=2\r\n", std::string("\0\0", 2)},
        {"empty file", "", std::string("\0\0", 2)},
        {"blanks and text around brackets", " [Before]\r\n[After] \r\n[E]x]\r\n[ok]\r\n",
         std::string("ok\0\0", 4)},
        {"empty name", "[]\r\n[B]\r\n", std::string("\0B\0\0", 4)},
        {"further opening brackets", "[[A]\r\n", std::string("[A\0\0", 4)},
        {"duplicates kept", "[A]\r\n[a]\r\n[A]\r\n", std::string("A\0a\0A\0\0", 7)},
        {"LF and lone CR line ends", "[A]\n[B]\r[C]", std::string("A\0B\0C\0\0", 7)},
        {"byte-order mark", "\xEF\xBB\xBF[A]\r\n", std::string("A\0\0", 3)},
    };
    for (const Case& c : cases) {
        writeBytes(file, c.text);
        EXPECT_EQ(testing::showNuls(IniSectionNamesGet(file)), testing::showNuls(c.names)) << c.what;
    }
    EXPECT_TRUE(boxes().empty());
}

// An unreadable file gives a truly empty string, unlike the two NULs of a readable file without
// headers. The missing file is reported as error 53, the directory as 75.
TEST_F(IniFilesTest, SectionNamesGetReportsAFileItCannotRead) {
    EXPECT_EQ(IniSectionNamesGet((dir / "missing.ini").string()), "");
    std::filesystem::create_directory(dir / "folder.ini");
    EXPECT_EQ(IniSectionNamesGet((dir / "folder.ini").string()), "");
    EXPECT_EQ(reports(), (Reports{{"IniSectionNamesGet", 53}, {"IniSectionNamesGet", 75}}));
}

// The array is resized to the names found, smaller or larger than before, but stays untouched when
// the count is 0. An empty name ends the list, so B after [] is not returned.
TEST_F(IniFilesTest, SectionNamesFillsTheArrayUpToTheFirstEmptyName) {
    struct Case {
        const char* what;
        std::string text;
        short count;
        std::vector<std::string> names;  // after the call, from {"x", "y", "z"}
    } cases[] = {
        {"[A], [] and [B]", "[A]\r\n[]\r\n[B]\r\n", 1, {"A"}},
        {"two names", "[A]\r\nk=1\r\n[B]\r\n", 2, {"A", "B"}},
        {"four names", "[A]\r\n[B]\r\n[C]\r\n[D]\r\n", 4, {"A", "B", "C", "D"}},
        {"no headers: array kept", "k=1\r\n", 0, {"x", "y", "z"}},
        {"first name empty: array kept", "[]\r\n[A]\r\n", 0, {"x", "y", "z"}},
    };
    for (const Case& c : cases) {
        writeBytes(file, c.text);
        // Three old elements in each case make both shrinking to 1 and growing to 4 visible.
        std::vector<std::string> names{"x", "y", "z"};
        EXPECT_EQ(IniSectionNames(file, names), c.count) << c.what;
        EXPECT_EQ(names, c.names) << c.what;
    }
    std::vector<std::string> names{"keep"};
    EXPECT_EQ(IniSectionNames((dir / "missing.ini").string(), names), 0);
    EXPECT_EQ(names, std::vector<std::string>{"keep"});
    // The only report carries the name of IniSectionNamesGet: the failure is reported there and
    // not a second time by IniSectionNames.
    EXPECT_EQ(reports(), (Reports{{"IniSectionNamesGet", 53}}));
}

// The last argument of IniWinWrite decides whether a message is sent: the first seven writes pass
// kFalse and send none, the final one passes kTrue and sends one.
TEST_F(IniFilesTest, TheWindowsProfile) {
    const char* s = kWinSection;
    EXPECT_EQ(IniWinWrite(s, "text", "  hello  ", kFalse), kTrue);
    EXPECT_EQ(IniWinWrite(s, "long", k250, kFalse), kTrue);
    EXPECT_EQ(IniWinWrite(s, "empty", "", kFalse), kTrue);
    EXPECT_EQ(IniWinWrite(s, "seven", " 7 ", kFalse), kTrue);
    EXPECT_EQ(IniWinWrite(s, "abc", "abc", kFalse), kTrue);
    EXPECT_EQ(IniWinWrite(s, "neg", "-5", kFalse), kTrue);
    EXPECT_EQ(IniWinWrite(s, "big", "40000", kFalse), kTrue);
    EXPECT_EQ(desk->sentMessages().size(), 0u);

    EXPECT_EQ(IniWinReadStr(s, "TEXT", "d"), "hello");
    EXPECT_EQ(IniWinReadStr(s, "long", "d"), std::string(191, 'v'));
    EXPECT_EQ(IniWinReadStr(s, "empty", "d"), "d");
    EXPECT_EQ(IniWinReadStr(s, "missing", "d"), "d");
    EXPECT_EQ(IniWinReadInt(s, "seven", 3), 7);
    EXPECT_EQ(IniWinReadInt(s, "abc", 3), 0);  // not a number: 0, not the default
    EXPECT_EQ(IniWinReadInt(s, "neg", 3), -5);
    EXPECT_EQ(IniWinReadInt(s, "empty", 3), 3);
    EXPECT_EQ(IniWinReadInt(s, "missing", 3), 3);
    // "abc" has been read by now, so here a text that is no number stays unreported, whereas
    // IniPrivateReadInt reports error 13 for it. Only the overflow of 40000 below is reported.
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(IniWinReadInt(s, "big", 3), 0);
    EXPECT_EQ(reports(), (Reports{{"IniWinReadInt", 6}}));

    EXPECT_EQ(IniWinWrite(s, "text", "x", kTrue), kTrue);
    EXPECT_EQ(desk->sentMessages().size(), 1u);
}

}  // namespace
}  // namespace wendrix
