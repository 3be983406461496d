// The file that keeps the hidden windows' earlier state for the wlr backend, without a
// compositor: what one instance keeps another finds, the marks grow, windows are named by
// their identifier or else by app id and title, and damaged lines are skipped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/wlr/wlr_memory.h"

namespace wendrix::wlr {
namespace {

class WlrMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/wendrix-wlr-memory.XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        dir_ = folder;
        file_ = (dir_ / "wlr-hidden").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
    std::string file_;
};

TEST_F(WlrMemoryTest, WhatOneRunKeepsTheNextFindsWithGrowingMarks) {
    const Names a{"id-a", "foot", "Shell"}, b{"id-b", "wendrix_x11_client", "Tab\there\nand \\ line"};
    const std::uint64_t first = Memory(file_).remember(a, false, {a, b});
    const std::uint64_t second = Memory(file_).remember(b, true, {a, b});
    EXPECT_GT(second, first);
    const std::vector<Hidden> kept = Memory(file_).entries();  // as a new run reads it
    ASSERT_EQ(kept.size(), 2u);
    const Hidden* hb = Memory::find(kept, b);
    ASSERT_NE(hb, nullptr);
    EXPECT_EQ(hb->title, b.title) << "tabs, line breaks and backslashes survive";
    EXPECT_TRUE(hb->minimized);
    EXPECT_EQ(hb->mark, second);
    EXPECT_FALSE(Memory::find(kept, a)->minimized);

    Memory(file_).forget(b);
    EXPECT_EQ(Memory::find(Memory(file_).entries(), b), nullptr);
    // A mark once given is never given again, even when its entry is gone.
    EXPECT_GT(Memory(file_).remember(b, false, {a, b}), second);
}

TEST_F(WlrMemoryTest, AWindowIsNamedByItsIdentifierElseByAppIdAndTitle) {
    const struct {
        const char* what;
        Names kept, now;
        bool same;
    } cases[] = {
        {"same identifier, retitled", {"id-1", "foot", "Old"}, {"id-1", "foot", "New"}, true},
        {"another identifier, same names", {"id-1", "foot", "T"}, {"id-2", "foot", "T"}, false},
        {"no identifier kept", {"", "foot", "T"}, {"id-2", "foot", "T"}, true},
        {"no identifier now", {"id-1", "foot", "T"}, {"", "foot", "T"}, true},
        {"no identifiers, another app", {"", "foot", "T"}, {"", "xterm", "T"}, false},
        {"no identifiers, another title", {"", "foot", "T"}, {"", "foot", "U"}, false},
    };
    for (const auto& c : cases) {
        const Hidden entry{c.kept.identifier, c.kept.appId, c.kept.title, false, 1};
        EXPECT_EQ(Memory::matches(entry, c.now), c.same) << c.what;
    }
}

TEST_F(WlrMemoryTest, WindowsThatAreGoneAreDroppedAndDamagedLinesSkipped) {
    const Names gone{"id-gone", "foot", "Gone"}, live{"id-live", "foot", "Live"};
    Memory(file_).remember(gone, false, {gone});
    std::ofstream(file_, std::ios::app) << "not a line\nid-x\t2\t5\tfoot\tBad flag\nid-y\t1\tmany\tfoot\tBad mark\n";
    EXPECT_EQ(Memory(file_).entries().size(), 1u);
    Memory(file_).remember(live, false, {live});
    const std::vector<Hidden> kept = Memory(file_).entries();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].identifier, "id-live");
}

TEST_F(WlrMemoryTest, AFileThatCannotBeWrittenIsReported) {
    const Names a{"id-a", "foot", "Shell"};
    EXPECT_THROW(Memory((dir_ / "no-such-folder" / "wlr-hidden").string()).remember(a, false, {a}), std::runtime_error);
}

}  // namespace
}  // namespace wendrix::wlr
