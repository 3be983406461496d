// The directory listing behind LB_DIR, CB_DIR and DlgDirListComboBoxA, on a real folder: our
// POSIX rules. On Windows the platform's own list box makes the listing, so these stay out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "controls/cbox.h"
#include "controls/lbox.h"
#include "platform/os/dir_list.h"
#include "platform/winsys/winapi.h"
#include "support/desktop_fixture.h"

#ifndef _WIN32
namespace wendrix {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

// Files of every kind the listing tells apart: plain ones, a hidden one, a read-only one
// (no write bit at all: the tests may run as root), a subdirectory and a hidden one.
class DirListTest : public testing::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        folder = dir / "listing";
        fs::create_directories(folder / "sub");
        fs::create_directories(folder / ".hdir");
        for (const char* name : {"a.txt", "B.TXT", "noext", "x.y.z", ".hidden", "ro.txt", "sub/in.txt"})
            std::ofstream(folder / name) << "x";
        fs::permissions(folder / "ro.txt",
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        cwd = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(cwd);
        DesktopTest::TearDown();
    }
    std::string spec(const std::string& pattern) const { return (folder / pattern).string(); }

    fs::path folder;
    fs::path cwd;
    Form form{"frmTest", "Test", 6000, 4500};
    ListBox& list = form.add<ListBox>("lstFiles", 0, 0, 3000, 3000, false);
    ListBox& sortedList = form.add<ListBox>("lstSorted", 0, 0, 3000, 3000, true);
    ComboBox& combo = form.add<ComboBox>("cboFiles", 0, 0, 3000, 315, false);
};

TEST_F(DirListTest, NamesAndAttributesAsTheWin32ListingSelectsThem) {
    const Texts plain = {"a.txt", "B.TXT", "noext", "x.y.z"};
    auto with = [&](Texts extra) {
        Texts all = plain;
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    };
    struct Case { const char* pattern; UINT flags; Texts names; } cases[] = {
        {"*.*", 0, plain},  // names without a dot too
        {"*", 0, plain},
        {"*.txt", 0, {"a.txt", "B.TXT"}},
        {"*.TXT", 0, {"a.txt", "B.TXT"}},  // letter case ignored
        {"*.", 0, {"noext"}},              // only names without a dot
        {"a.tx?", 0, {"a.txt"}},
        {"?????", 0, {"noext"}},  // a ? does not pass a dot
        {"x.*", 0, {"x.y.z"}},
        {"*.z", 0, {"x.y.z"}},
        {"*.y", 0, {}},  // the extension is what follows the last dot
        {"nomatch*", 0, {}},
        {"*.*", DDL_READONLY, {"a.txt", "B.TXT", "noext", "ro.txt", "x.y.z"}},
        {"*.*", DDL_HIDDEN, {".hidden", "a.txt", "B.TXT", "noext", "x.y.z"}},
        {"*.*", DDL_SYSTEM, plain},
        {"*.*", DDL_ARCHIVE, plain},
        {"*.*", DDL_DIRECTORY, with({"[..]", "[sub]"})},
        {"*.*", DDL_DIRECTORY | DDL_HIDDEN,
         {".hidden", "a.txt", "B.TXT", "noext", "x.y.z", "[..]", "[.hdir]", "[sub]"}},
        {"s*", DDL_DIRECTORY, {"[sub]"}},
        {"*.*", DDL_EXCLUSIVE | DDL_DIRECTORY, {"[..]", "[sub]"}},
        {"*.*", DDL_EXCLUSIVE | DDL_READONLY, {"ro.txt"}},
        {"*.*", DDL_EXCLUSIVE | DDL_ARCHIVE, plain},
        {"*.*", DDL_DRIVES, with({"[-/-]"})},
        {"*.*", DDL_EXCLUSIVE | DDL_DRIVES, {"[-/-]"}},
        {"*.*", 0x27, {".hidden", "a.txt", "B.TXT", "noext", "ro.txt", "x.y.z"}},
        {"missing/*.*", DDL_DRIVES, {}},  // a directory that cannot be read gives nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(DirectoryListing(spec(c.pattern), c.flags), c.names)
            << c.pattern << " 0x" << std::hex << c.flags;
}

TEST_F(DirListTest, TheRootHasNoParentEntry) {
    const Texts names = DirectoryListing("/*", DDL_EXCLUSIVE | DDL_DIRECTORY);
    EXPECT_FALSE(names.empty());
    EXPECT_EQ(std::count(names.begin(), names.end(), "[..]"), 0);
}

TEST_F(DirListTest, RelativeSpecsAndEnteringTheSpecsDirectory) {
    fs::current_path(folder);
    EXPECT_EQ(DirectoryListing("*.txt", 0), (Texts{"a.txt", "B.TXT"}));
    EXPECT_EQ(DirectoryListing("sub/*", 0), (Texts{"in.txt"}));
    EXPECT_FALSE(EnterSpecDirectory("*.txt"));  // no directory part
    EXPECT_FALSE(EnterSpecDirectory("missing/*.*"));
    EXPECT_TRUE(EnterSpecDirectory("sub/*.*"));
    EXPECT_EQ(fs::current_path(), folder / "sub");
}

TEST_F(DirListTest, ListDirAnswersTheIndexOfTheLastNameAdded) {
    // The names go to their places, files before directories before drives, in a sorted
    // list or not; the answer is where the last one went.
    struct Case { ListBox* target; const char* pattern; UINT flags; LRESULT answer; Texts after; } cases[] = {
        {&sortedList, "*.txt", 0, 1, {"a.txt", "B.TXT", "zzz"}},
        {&list, "*.*", DDL_DIRECTORY | DDL_DRIVES, 7,
         {"a.txt", "B.TXT", "noext", "x.y.z", "zzz", "[..]", "[sub]", "[-/-]"}},
        {&list, "nomatch*", 0, LB_ERR, {"zzz"}},
    };
    for (const auto& c : cases) {
        c.target->clear();
        c.target->addItem("zzz");
        const std::string s = spec(c.pattern);
        EXPECT_EQ(SendMessageA(c.target->hWnd(), LB_DIR, c.flags, reinterpret_cast<LPARAM>(s.c_str())),
                  c.answer)
            << c.pattern;
        EXPECT_EQ(titles(*c.target), c.after) << c.pattern;
    }
}

TEST_F(DirListTest, TheListRoutinesAddWithoutEmptyingFirst) {
    list.addItem("kept");
    EXPECT_EQ(LBoxListFiles(list, spec("*.*"), 0, -1, 0, -1), kTrue);  // hidden and system
    EXPECT_EQ(titles(list), (Texts{".hidden", "a.txt", "B.TXT", "kept", "noext", "x.y.z"}));
    list.clear();
    EXPECT_EQ(LBoxListDirectories(list, spec("*.*")), kTrue);
    EXPECT_EQ(titles(list), (Texts{"a.txt", "B.TXT", "noext", "x.y.z", "[..]", "[sub]"}));
    EXPECT_EQ(CBoxListDrives(combo, spec("*.z")), kTrue);
    EXPECT_EQ(titles(combo), (Texts{"x.y.z", "[-/-]"}));
}

TEST_F(DirListTest, ListDirectoriesRefillsTheComboBoxAndEntersTheDirectory) {
    form.load();
    combo.addItem("old");
    EXPECT_EQ(CBoxListDirectories(form, combo, spec("*.*")), kTrue);
    EXPECT_EQ(titles(combo), (Texts{"a.txt", "B.TXT", "noext", "x.y.z", "[..]", "[sub]"}));
    EXPECT_EQ(fs::current_path(), folder);
    EXPECT_TRUE(boxes().empty());
}

}  // namespace
}  // namespace wendrix
#endif  // _WIN32
