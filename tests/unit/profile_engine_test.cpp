// The Linux profile engine: how it reads, lists, writes and where its files live.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/profile/profile_engine.h"
#include "settings_test_support.h"
#include "support/desktop_fixture.h"

namespace wendrix {
namespace {

using testing::readBytes;
using testing::showNuls;
using testing::writeBytes;

// Gives each test an engine whose profile folder does not exist yet and the path of a settings
// file that is not made either. The helpers get and put pass that path, so tests of bare names and
// of win.ini call the engine directly.
class ProfileEngineTest : public testing::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        file = (dir / "test.ini").string();
        engine = std::make_unique<ProfileEngine>((dir / "profile").string());
    }

    struct Read {
        // What the call returned: the characters copied, without the NUL that ends them.
        DWORD count;
        std::string text;  // the buffer up to count, plus the NUL(s) the call put after it
    };
    // Reads into a buffer of `size` filled with '#', so that bytes left alone show.
    Read get(const char* section, const char* key, const char* def, DWORD size = 256) {
        // The engine is told size, not the four bytes more that the string really has.
        std::string buf(size + 4, '#');
        const DWORD n = engine->GetPrivateProfileStringA(section, key, def, buf.data(), size,
                                                        file.c_str());
        // Steps over the NULs that follow the counted text and stops at the first '#' or at size.
        // A value "1" gives count 1 and a text of two bytes, a list of names one NUL more than its
        // count.
        size_t end = n;
        while (end < size && buf[end] == '\0') ++end;
        return Read{n, buf.substr(0, end)};
    }
    // A null value removes the key, and a null key removes the whole section.
    BOOL put(const char* section, const char* key, const char* value) {
        return engine->WritePrivateProfileStringA(section, key, value, file.c_str());
    }

    std::unique_ptr<ProfileEngine> engine;
    // Looked up at each call of get and put, so a test may point it at another file halfway.
    std::string file;
};

// One file for the reading and the listing test; a line added here changes the names and counts
// both expect. Some strings are split after \x9F because a hex escape would otherwise take the
// following letter e as another digit.
constexpr const char* kReadFile =
    "; comment=1\r\n"
    "[Options]\r\n"
    "  SaveSettings = 1  \r\n"
    "Quoted=\"  in  \"\r\n"
    "Single='x'\r\n"
    "Mismatch=\"x'\r\n"
    "Empty=\r\n"
    "Blank=  \t \r\n"
    "noeq\r\n"
    "=novalue\r\n"
    "[\xC3\x84\xC3\x96\xC3\x9C]\r\n"                   // [ÄÖÜ]
    "gr\xC3\xB6\xC3\x9F" "e=gro\xC3\x9F\r\n"           // größe=groß
    "[E]x]\r\n"
    "k=v\r\n"
    "  [Trail] junk\r\n"
    "t=1\r\n"
    "[NoClose\r\n"
    "n=2\r\n"
    "[dup]\r\n"
    "a=1\r\n"
    "[DUP]\r\n"
    "b=2\r\n"
    "[Keyless]\r\n"
    "; nothing\r\n";

// Each row asks for one key and compares the count and the exact bytes left in the buffer, so a
// missing NUL or a wrong cut shows as well as a wrong value.
TEST_F(ProfileEngineTest, ReadsValuesAsWindowsDoes) {
    writeBytes(file, kReadFile);
    struct Case {
        const char* section;
        const char* key;
        // Null stands for an empty default.
        const char* def;
        DWORD size;
        DWORD count;
        // Built with an explicit length, since a plain literal would end at its first NUL. With
        // size 4, the six characters of Quoted are cut to two blanks and an i: count 3, text of 4
        // bytes.
        std::string text;
    } cases[] = {
        {"Options", "SaveSettings", "d", 256, 1, std::string("1\0", 2)},
        {"options", "SAVESETTINGS", "d", 256, 1, std::string("1\0", 2)},
        {" Options ", " SaveSettings\t", "d", 256, 1, std::string("1\0", 2)},
        {"Options", "Quoted", "d", 256, 6, std::string("  in  \0", 7)},
        {"Options", "Single", "d", 256, 1, std::string("x\0", 2)},
        {"Options", "Mismatch", "d", 256, 3, std::string("\"x'\0", 4)},
        // A key present with an empty value gives no characters, not the default.
        {"Options", "Empty", "d", 256, 0, std::string("\0", 1)},
        {"Options", "Blank", "d", 256, 0, std::string("\0", 1)},
        // Lines without "=", with an empty name, or commented out are no keys.
        {"Options", "noeq", "d", 256, 1, std::string("d\0", 2)},
        {"Options", "; comment", "d", 256, 1, std::string("d\0", 2)},
        // The default: copied when the key is missing, its trailing blanks dropped.
        {"Options", "Missing", "dflt \t ", 256, 4, std::string("dflt\0", 5)},
        {"Options", "Missing", "  lead", 256, 6, std::string("  lead\0", 7)},
        {"Options", "Missing", nullptr, 256, 0, std::string("\0", 1)},
        {"NoSuchSection", "SaveSettings", "def", 256, 3, std::string("def\0", 4)},
        // Letter case ignored beyond ASCII: ÄÖÜ / GRÖßE.
        {"\xC3\xA4\xC3\xB6\xC3\xBC", "GR\xC3\x96\xC3\x9F" "E", "d", 256, 5,
         std::string("gro\xC3\x9F\0", 6)},
        {"E]x", "k", "d", 256, 1, std::string("v\0", 2)},
        {"Trail", "t", "d", 256, 1, std::string("1\0", 2)},
        // A "[" line without "]" is no header: its keys stay in the section before.
        {"Trail", "n", "d", 256, 1, std::string("2\0", 2)},
        // Only the first section of a name counts.
        {"dup", "a", "d", 256, 1, std::string("1\0", 2)},
        {"DUP", "b", "d", 256, 1, std::string("d\0", 2)},
        // Cut to the buffer's size minus 1.
        {"Options", "Quoted", "d", 4, 3, std::string("  i\0", 4)},
        {"Options", "Missing", "abcdef", 3, 2, std::string("ab\0", 3)},
        {"Options", "SaveSettings", "d", 1, 0, std::string("\0", 1)},
    };
    for (const Case& c : cases) {
        const Read r = get(c.section, c.key, c.def ? c.def : nullptr, c.size);
        EXPECT_EQ(r.count, c.count) << c.section << "/" << c.key;
        // showNuls turns each NUL into a visible bar, so a failure message shows where the texts
        // differ.
        EXPECT_EQ(showNuls(r.text), showNuls(c.text)) << c.section << "/" << c.key;
    }
    // With size 0 not even a NUL may be written, while size 1 in the table above still gets one.
    std::string untouched(8, '#');
    EXPECT_EQ(engine->GetPrivateProfileStringA("Options", "SaveSettings", "", untouched.data(), 0,
                                              file.c_str()),
              0u);
    EXPECT_EQ(untouched, std::string(8, '#'));
}

// A null key asks for the names of the keys in a section, a null section for the names of all
// sections. Each name ends in a NUL and one more NUL ends the list.
TEST_F(ProfileEngineTest, ListsKeysAndSections) {
    writeBytes(file, kReadFile);
    struct Case {
        const char* section;
        const char* def;
        // A list needs one byte more than its full length. The keys of Options take 49 bytes with
        // the last NUL, yet size 49 counts as too small and gives size - 2 = 47.
        DWORD size;
        // Counts each name with its NUL but not the list's final one: 13 + 7 + 7 + 9 + 6 + 6 = 48
        // for Options. Bytes are counted, not letters, so the section of three umlauts adds 6 + 1.
        DWORD count;
        std::string text;
    } cases[] = {
        {"Options", "", 256, 48,
         std::string("SaveSettings\0Quoted\0Single\0Mismatch\0Empty\0Blank\0\0", 49)},
        // A missing or keyless section gives the default as it is.
        {"Missing", "dflt ", 256, 5, std::string("dflt \0", 6)},
        {"Keyless", "dflt", 256, 4, std::string("dflt\0", 5)},
        {"DUP", "", 256, 2, std::string("a\0\0", 3)},  // the first section of the name
        {nullptr, "", 256, 41,
         std::string("Options\0\xC3\x84\xC3\x96\xC3\x9C\0E]x\0Trail\0dup\0DUP\0Keyless\0\0", 42)},
        // Too small: the last name that starts is cut and followed by one NUL, the buffer's
        // last byte is left alone, and the count is size - 2.
        {"Options", "", 18, 16, std::string("SaveSettings\0Quo\0", 17)},
        {"Options", "", 15, 13, std::string("SaveSettings\0\0", 14)},
        {"Options", "", 14, 12, std::string("SaveSettings\0", 13)},
        {nullptr, "", 2, 0, std::string("\0", 1)},
        {nullptr, "", 1, 0, std::string("\0", 1)},
        // A list that would fill the buffer exactly, its last NUL in the last byte, is too
        // small as well.
        {"Options", "", 49, 47,
         std::string("SaveSettings\0Quoted\0Single\0Mismatch\0Empty\0Blank\0", 48)},
        {nullptr, "", 42, 40,
         std::string("Options\0\xC3\x84\xC3\x96\xC3\x9C\0E]x\0Trail\0dup\0DUP\0Keyless\0", 41)},
    };
    for (const Case& c : cases) {
        const Read r = get(c.section, nullptr, c.def, c.size);
        const std::string label = c.section ? c.section : "(sections)";
        EXPECT_EQ(r.count, c.count) << label << " size " << c.size;
        EXPECT_EQ(showNuls(r.text), showNuls(c.text)) << label << " size " << c.size;
    }
    // With no file at all, the list of sections is empty and the default x is not used, unlike the
    // list of keys in a missing section.
    file = (dir / "missing.ini").string();
    EXPECT_EQ(showNuls(get(nullptr, nullptr, "x").text), "|");  // an empty list: one NUL
    EXPECT_EQ(get("A", "k", "dflt").text, std::string("dflt\0", 5));
}

TEST_F(ProfileEngineTest, ReadsIntegersFromTheWindowsProfile) {
    // The engine makes its folder on the first write that needs it, and this test writes the file
    // past the engine.
    std::filesystem::create_directories(dir / "profile");
    writeBytes(engine->winIniPath(),
               "[i]\r\nseven= 7 \r\nabc=abc\r\nempty=\r\nneg=  -12x\r\nplus=+7\r\nhex=0x10\r\n"
               "spaced=- 5\r\nhuge=99999999999\r\nquoted=\"5\"\r\n");
    struct Case {
        const char* key;
        // Digits count up to the first character that is none, so "-12x" gives -12, and text
        // without a leading number gives 0. The default 42 is for a missing or empty value. The
        // huge number wraps at 32 bits: 99999999999 - 23 * 4294967296 = 1215752191.
        INT expected;
    } cases[] = {
        {"seven", 7}, {"abc", 0},   {"empty", 42},   {"missing", 42},         {"neg", -12},
        {"plus", 7},  {"hex", 16},  {"spaced", 0},   {"huge", 1215752191},    {"quoted", 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<INT>(engine->GetProfileIntA("i", c.key, 42)), c.expected) << c.key;
    // The default passes through an unsigned result, so a negative one comes back whole after the
    // cast.
    EXPECT_EQ(static_cast<INT>(engine->GetProfileIntA("nosection", "seven", -3)), -3);
    EXPECT_EQ(profileInteger("0b101"), 5u);
    EXPECT_EQ(profileInteger("0o17"), 15u);
    // A leading zero alone does not mean octal; that takes the prefix 0o.
    EXPECT_EQ(profileInteger("017"), 17u);
    // The sign may stand before a prefix, and the result wraps to its unsigned form.
    EXPECT_EQ(profileInteger("-0x10"), static_cast<UINT>(-16));
}

// Each row writes a whole file, makes one change through put and compares all bytes, so anything
// changed beyond the one line shows.
TEST_F(ProfileEngineTest, WritesChangeOnlyWhatTheyMust) {
    struct Case {
        const char* what;
        // Line ends are part of the test. A new line takes the end of the file's first line,
        // whatever its neighbours use.
        std::string before;
        const char* section;
        // Removing a key goes on to later sections of the same name when the first lacks it,
        // whereas reading stops at the first one. Removing a section takes just the first.
        const char* key;
        // Blanks around a value are written as given, as in "k= v ", although reading drops them
        // again.
        const char* value;
        // Where a line ending in a lone CR would come to stand before a blank LF line, the two
        // bytes would read as one CRLF and the blank line would vanish. The line therefore gets
        // CRLF: "y=2\r\n\n" after an insertion, "x=1\r\n\n" after a removal.
        std::string after;
    } cases[] = {
        {"value replaced, spacing and name kept", "[A]\r\n  x = 1 \r\n", "a", "X", "2",
         "[A]\r\n  x = 2\r\n"},
        {"new key after the section's last line that is not blank, a comment too",
         "; top\r\n[A]\r\nx=1\r\n; note\r\n\r\n[B]\r\ny=2\r\n", "A", "n", "3",
         "; top\r\n[A]\r\nx=1\r\n; note\r\nn=3\r\n\r\n[B]\r\ny=2\r\n"},
        {"new key in a keyless section", "[A]\r\n\r\n[B]\r\n", "A", "k", "v",
         "[A]\r\nk=v\r\n\r\n[B]\r\n"},
        {"new section at the end, last line ended", "[A]\r\nx=1", "B", "k", "v",
         "[A]\r\nx=1\r\n[B]\r\nk=v\r\n"},
        {"LF file stays LF", "[A]\nx=1\n", "A", "y", "2", "[A]\nx=1\ny=2\n"},
        {"lone CR ends a line too", "[A]\rx=1\r", "A", "y", "2", "[A]\rx=1\ry=2\r"},
        {"a new lone-CR line before a blank LF line keeps it", "[A]\rx=1\n\n[B]\r", "A", "y", "2",
         "[A]\rx=1\ny=2\r\n\n[B]\r"},
        {"mixed ends kept, new lines as the first", "[A]\nx=1\r\n[B]\r\n", "B", "y", "2",
         "[A]\nx=1\r\n[B]\r\ny=2\n"},
        {"byte-order mark kept", "\xEF\xBB\xBF[A]\r\nx=1\r\n", "A", "x", "2",
         "\xEF\xBB\xBF[A]\r\nx=2\r\n"},
        {"empty text keeps the key", "[A]\r\nx=1\r\n", "A", "x", "", "[A]\r\nx=\r\n"},
        {"letter case beyond ASCII", "[Gr\xC3\xB6\xC3\x9F" "e]\r\n\xC3\x84=1\r\n",
         "GR\xC3\x96\xC3\x9F" "E", "\xC3\xA4", "2", "[Gr\xC3\xB6\xC3\x9F" "e]\r\n\xC3\x84=2\r\n"},
        {"blanks around names dropped", "", " A ", " k\t", " v ", "[A]\r\nk= v \r\n"},
        {"key removed", "[A]\r\nx=1\r\ny=2\r\n", "A", "X", nullptr, "[A]\r\ny=2\r\n"},
        {"a key removed between a lone CR and a blank LF line", "[A]\rx=1\rk=2\n\n", "A", "k", nullptr,
         "[A]\rx=1\r\n\n"},
        {"section removed with its lines", "; top\r\n[A]\r\nx=1\r\n; in A\r\n[B]\r\ny=2\r\n",
         "a", nullptr, nullptr, "; top\r\n[B]\r\ny=2\r\n"},
        {"only the first section of the name removed", "[A]\r\nx=1\r\n[B]\r\n[a]\r\nz=3\r\n", "A",
         nullptr, nullptr, "[B]\r\n[a]\r\nz=3\r\n"},
        {"only the first copy of a key removed", "[A]\r\nk=1\r\nk=2\r\n", "A", "k", nullptr,
         "[A]\r\nk=2\r\n"},
        {"a key the first section of its name lacks removed from a later one",
         "[A]\r\nx=1\r\n[a]\r\nk=2\r\n", "A", "k", nullptr, "[A]\r\nx=1\r\n[a]\r\n"},
        {"missing key: nothing", "[A]\r\nx=1\r\n", "A", "nope", nullptr, "[A]\r\nx=1\r\n"},
        {"missing section: nothing", "[A]\r\nx=1\r\n", "B", nullptr, nullptr, "[A]\r\nx=1\r\n"},
    };
    for (const Case& c : cases) {
        writeBytes(file, c.before);
        // Removing what is not there counts as success too.
        EXPECT_EQ(put(c.section, c.key, c.value), 1) << c.what;
        EXPECT_EQ(readBytes(file), c.after) << c.what;
    }
}

TEST_F(ProfileEngineTest, RefusesTextsThatWouldReadBackAsOtherLines) {
    const std::string before = "[A]\r\nx=1\r\n";
    // A line end in any of the three texts would start a new line. A key a=b would read back as
    // key a with the value b=1, a leading semicolon makes a comment, and a leading bracket could
    // make a header once the value holds the closing one. A blank key has no name left after
    // trimming, and a key without a section has no place.
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"A", "x", "a\r\n[Z]\r\nq=1"}, {"A", "x", "a\nb"}, {"A\nB", "x", "1"},
        {"A", "a=b", "1"},             {"A", ";c", "1"},   {"A", "[x", "1"},
        {"A", " ", "1"},               {nullptr, "x", "1"},
    };
    for (const Case& c : cases) {
        // Written anew for each row, so a row that did damage does not spoil the next.
        writeBytes(file, before);
        EXPECT_EQ(put(c.section, c.key, c.value), 0) << (c.key ? c.key : "");
        EXPECT_EQ(readBytes(file), before);
    }
}

TEST_F(ProfileEngineTest, CreatesTheFileOnTheFirstWriteOnly) {
    // Removals from a file that does not exist succeed without making it.
    EXPECT_EQ(put("A", "k", nullptr), 1);
    EXPECT_EQ(put("A", nullptr, nullptr), 1);
    EXPECT_EQ(put(nullptr, nullptr, nullptr), 1);  // flush: nothing is cached
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(put("A", "k", "v"), 1);
    EXPECT_EQ(put("B", "k", "v"), 1);
    // A new file has no first line to copy the line end from and gets CRLF.
    EXPECT_EQ(readBytes(file), "[A]\r\nk=v\r\n[B]\r\nk=v\r\n");
    EXPECT_EQ(get("a", "K", "d").text, std::string("v\0", 2));
}

TEST_F(ProfileEngineTest, ReplacesTheFileKeepingItsModeAndLinks) {
    writeBytes(file, "[A]\r\nx=1\r\n");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    EXPECT_EQ(put("A", "x", "1"), 1);  // same value: the file is left alone
    struct stat same {};
    ASSERT_EQ(::stat(file.c_str(), &same), 0);
    // The same inode means no new file was renamed into place, so saving unchanged settings costs
    // no rewrite.
    EXPECT_EQ(same.st_ino, before.st_ino);

    EXPECT_EQ(put("A", "x", "2"), 1);
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);  // a new file renamed over the old one
    // The mask leaves out the file type, which st_mode also holds. The new file has to be given
    // the old mode, as it would otherwise take that of a fresh file.
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(testing::hiddenFiles(dir), 0);

    const std::string link = (dir / "link.ini").string();
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    EXPECT_EQ(engine->WritePrivateProfileStringA("A", "x", "3", link.c_str()), 1);
    struct stat l {};
    // lstat looks at the link itself; stat would follow it and report the regular file, even with
    // the link intact.
    ASSERT_EQ(::lstat(link.c_str(), &l), 0);
    EXPECT_TRUE(S_ISLNK(l.st_mode));
    EXPECT_EQ(readBytes(file), "[A]\r\nx=3\r\n");

    // A link whose target does not exist yet, absolute or relative (and through a second
    // link): the write creates the target and the links stay links.
    std::filesystem::create_directories(dir / "real");
    const struct {
        // The text stored in the link. A relative one counts from the folder of the link, not from
        // the working directory, so the engine has to resolve it that way.
        std::string target;
        std::string created;
    } dangling[] = {
        {(dir / "real" / "absolute.ini").string(), (dir / "real" / "absolute.ini").string()},
        {"real/relative.ini", (dir / "real" / "relative.ini").string()},
        {"second-link.ini", (dir / "real" / "through.ini").string()},
    };
    // Made once, outside the loop. The last row then goes from dangling.ini over second-link.ini
    // to real/through.ini, which does not exist until the write.
    ASSERT_EQ(::symlink("real/through.ini", (dir / "second-link.ini").c_str()), 0);
    for (const auto& d : dangling) {
        SCOPED_TRACE(d.target);
        // The same name is used for each row, so the link of the row before is removed first; on
        // the first row there is none and the failure is ignored.
        const std::string dlink = (dir / "dangling.ini").string();
        ::unlink(dlink.c_str());
        ASSERT_EQ(::symlink(d.target.c_str(), dlink.c_str()), 0);
        EXPECT_EQ(engine->WritePrivateProfileStringA("B", "y", "4", dlink.c_str()), 1);
        ASSERT_EQ(::lstat(dlink.c_str(), &l), 0);
        EXPECT_TRUE(S_ISLNK(l.st_mode));
        EXPECT_EQ(readBytes(d.created), "[B]\r\ny=4\r\n");
    }
}

TEST_F(ProfileEngineTest, NewFilesTakeTheUmask) {
    // The umask belongs to the whole process, so it is put back right after the write, before any
    // check. 0666 without the bits of 027 leaves 0640.
    const mode_t old = ::umask(027);
    EXPECT_EQ(put("A", "k", "v"), 1);
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(ProfileEngineTest, KeepsTheWindowsProfileAndBareNamesInItsFolder) {
    const std::string folder = (dir / "profile").string();
    EXPECT_EQ(engine->winIniPath(), folder + "/win.ini");
    // A bare name goes to the profile folder, as Windows sends it to its own folder, while a name
    // with a slash is used as it stands. A null name means win.ini.
    EXPECT_EQ(engine->resolve("other.ini"), folder + "/other.ini");
    EXPECT_EQ(engine->resolve("./other.ini"), "./other.ini");
    EXPECT_EQ(engine->resolve(nullptr), folder + "/win.ini");

    EXPECT_EQ(engine->WriteProfileStringA("Desktop", "Wallpaper", nullptr), 1);
    EXPECT_FALSE(std::filesystem::exists(folder));  // removing creates nothing
    // This first write that has something to store makes the folder as well as the file.
    EXPECT_EQ(engine->WriteProfileStringA("Desktop", "Wallpaper", "none"), 1);
    EXPECT_EQ(readBytes(folder + "/win.ini"), "[Desktop]\r\nWallpaper=none\r\n");
    char buf[16];
    EXPECT_EQ(engine->GetProfileStringA("desktop", "wallpaper", "", buf, sizeof buf), 4u);
    EXPECT_STREQ(buf, "none");
    EXPECT_EQ(engine->WriteProfileStringA(nullptr, nullptr, nullptr), 1);
}

TEST_F(ProfileEngineTest, FindsTheUsersConfigurationFolder) {
    struct Env {
        const char* name;
        // Empty optional means the variable was not set, which differs from set to empty text when
        // it is restored.
        std::optional<std::string> saved;
    } env[] = {{"XDG_CONFIG_HOME", std::nullopt}, {"HOME", std::nullopt}};
    // The value is copied into a string because setenv may make the pointer from getenv invalid.
    for (Env& e : env)
        if (const char* v = std::getenv(e.name)) e.saved = v;

    ::setenv("XDG_CONFIG_HOME", "/xdg/config", 1);
    // Each check makes a new engine after changing the environment. An absolute XDG_CONFIG_HOME
    // wins; a relative one is ignored, as if it were not set, and HOME with .config takes its
    // place.
    EXPECT_EQ(ProfileEngine().winIniPath(), "/xdg/config/wendrix/win.ini");
    ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(ProfileEngine().winIniPath(), "/home/someone/.config/wendrix/win.ini");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(ProfileEngine().winIniPath(), "/home/someone/.config/wendrix/win.ini");

    // The checks above are EXPECTs, which do not leave the function on failure, so the variables
    // are restored for the tests that follow.
    for (const Env& e : env) {
        if (e.saved)
            ::setenv(e.name, e.saved->c_str(), 1);
        else
            ::unsetenv(e.name);
    }
}

}  // namespace
}  // namespace wendrix

#endif  // _WIN32
