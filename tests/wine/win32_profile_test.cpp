// The profile backend of the Windows build: the real profile calls, through Win32Profile,
// on a private file and on win.ini. What the settings code relies on of them.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/win32/win32_profile.h"
#include "wine_test_support.h"

namespace {

// Exercises the Windows profile calls through one Win32Profile object, on an INI file in a
// temporary directory and, in one test, on the shared Windows profile. Each test gets a fresh
// fixture, so a section written by one test is never seen by another through that file. The
// helpers reduce a call to a count with its text, or to a bool, and a test writes, reads back and
// compares. Where the stored form matters, contents() looks at the file itself instead of asking
// the profile calls.
class Win32ProfileTest : public testing::Test {
protected:
    wendrix::Win32Profile profile;
    wine_test::TempDir temp;
    // Built from temp, so it has to stay declared after it: members are initialised in declaration
    // order.
    std::string file = temp.file("Test.INI");

    // The call's count and the text it copied (the buffer up to the count).
    std::pair<wendrix::DWORD, std::string> read(const char* section, const char* key,
                                                const char* defaultValue, wendrix::DWORD size = 192) {
        std::string buffer(size, '\0');
        const wendrix::DWORD n =
            profile.GetPrivateProfileStringA(section, key, defaultValue, buffer.data(), size, file.c_str());
        // The returned count leaves out the closing null, so cutting at n gives just the copied
        // text.
        return {n, buffer.substr(0, n)};
    }
    bool write(const char* section, const char* key, const char* value) {
        return profile.WritePrivateProfileStringA(section, key, value, file.c_str()) == 1;
    }
    std::string contents() {
        // Binary mode keeps the line ends as they are on disk, so two snapshots compare byte for
        // byte.
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(Win32ProfileTest, WritesCreateFileSectionAndKeyAndReadsGiveThemBack) {
    ASSERT_TRUE(write("Options", "AlwaysOnTop", "1"));
    EXPECT_EQ(read("Options", "AlwaysOnTop", "0"), std::make_pair(1u, std::string("1")));
    // Section and key names match in any letter case; blanks around a value go.
    ASSERT_TRUE(write("Options", "Title", "  spaced out  "));
    EXPECT_EQ(read("OPTIONS", "title", ""), std::make_pair(10u, std::string("spaced out")));
}

TEST_F(Win32ProfileTest, AMissingKeyOrSectionGivesTheDefault) {
    ASSERT_TRUE(write("Options", "Present", "yes"));
    EXPECT_EQ(read("Options", "Missing", "fallback"), std::make_pair(8u, std::string("fallback")));
    EXPECT_EQ(read("Nowhere", "Missing", "fallback"), std::make_pair(8u, std::string("fallback")));
    EXPECT_EQ(read("Options", "Missing", ""), std::make_pair(0u, std::string()));
}

TEST_F(Win32ProfileTest, ALongValueIsCutToTheBufferLessOne) {
    ASSERT_TRUE(write("S", "Long", std::string(250, 'x').c_str()));
    // Of the 192 bytes one goes to the closing null, so 191 of the 250 characters fit, and the
    // count reports what was copied, not the full length.
    EXPECT_EQ(read("S", "Long", ""), std::make_pair(191u, std::string(191, 'x')));
}

TEST_F(Win32ProfileTest, NoKeyListsTheSectionsKeyNames) {
    ASSERT_TRUE(write("AutoHide", "Program1", "a"));
    ASSERT_TRUE(write("AutoHide", "Program2", "b"));
    // Filled with blanks so that the null checked at buffer[n] must have been put there by the
    // call.
    std::string buffer(255, ' ');
    const wendrix::DWORD n =
        profile.GetPrivateProfileStringA("AutoHide", nullptr, "", buffer.data(), 255, file.c_str());
    // Each name is 8 characters and a null, 2 * 9 = 18. The explicit length is needed because a
    // string made from the bare literal would end at the first null.
    EXPECT_EQ(buffer.substr(0, n), std::string("Program1\0Program2\0", 18));
    EXPECT_EQ(buffer[n], '\0');
}

TEST_F(Win32ProfileTest, NoValueRemovesAKeyAndNoKeyASectionWhileEmptyTextKeepsTheKey) {
    ASSERT_TRUE(write("A", "Keep", "1"));
    ASSERT_TRUE(write("A", "Empty", "x"));
    ASSERT_TRUE(write("A", "Gone", "1"));
    ASSERT_TRUE(write("B", "Key", "1"));
    ASSERT_TRUE(write("A", "Empty", ""));
    ASSERT_TRUE(write("A", "Gone", nullptr));
    // A count of 0, where a missing key would give the 7 characters of "default", tells an empty
    // value from an absent one.
    EXPECT_EQ(read("A", "Empty", "default"), std::make_pair(0u, std::string()));
    EXPECT_EQ(read("A", "Gone", "default").second, "default");
    EXPECT_NE(contents().find("Empty="), std::string::npos);
    EXPECT_EQ(contents().find("Gone"), std::string::npos);
    ASSERT_TRUE(write("B", nullptr, nullptr));
    EXPECT_EQ(contents().find("[B]"), std::string::npos);
    EXPECT_EQ(read("B", "Key", "none").second, "none");
    EXPECT_EQ(read("A", "Keep", "").second, "1");
    // Removing what is not there changes nothing.
    const std::string before = contents();
    write("A", "NeverThere", nullptr);
    write("NoSection", nullptr, nullptr);
    EXPECT_EQ(contents(), before);
}

TEST_F(Win32ProfileTest, TheWindowsProfileReadsWritesAndRemoves) {
    // This section goes into a profile shared with other programs, so its name is unique to this
    // process and call, and the whole section is removed again below.
    const std::string section = wine_test::uniqueTitle("WendrixTest");
    ASSERT_EQ(profile.WriteProfileStringA(section.c_str(), "Number", "42"), 1);
    EXPECT_EQ(profile.GetProfileIntA(section.c_str(), "Number", 7), 42u);
    EXPECT_EQ(profile.GetProfileIntA(section.c_str(), "Missing", 7), 7u);
    char buffer[192];
    EXPECT_EQ(profile.GetProfileStringA(section.c_str(), "Number", "", buffer, 192), 2u);
    EXPECT_STREQ(buffer, "42");
    ASSERT_EQ(profile.WriteProfileStringA(section.c_str(), nullptr, nullptr), 1);
    EXPECT_EQ(profile.GetProfileIntA(section.c_str(), "Number", 7), 7u);
}

TEST(NativeProfileApi, IsTheRealOne) {
    // The cast gives null when the object behind the interface is of another class.
    EXPECT_NE(dynamic_cast<wendrix::Win32Profile*>(wendrix::nativeProfileApi().get()), nullptr);
}

}  // namespace
