// The list box library: its one-message routines, the routines over the list's properties,
// filling from an array and the sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <random>

#include "controls/lbox.h"
#include "platform/errors/faults.h"
#include "platform/winsys/winapi.h"
#include "support/desktop_fixture.h"
#include "unit/list_test_support.h"

namespace wendrix {
namespace {

using testing::Texts;
using testing::RecordingListBox;

// The stacks of the sort hold at most floor(log2 n) + 1 segments.
int stackBound(size_t n) { return n <= 1 ? 1 : std::bit_width(n); }

// Runs the list box routines on an unsorted and a sorted list on one form, and checks the items,
// the selection and the result that come back. The lists record the messages sent to them in sent,
// which shows whether a routine works by messages or through the list's properties. Failures are
// provoked with faults::arm before a call and show up in boxes(). The sort is also judged by the
// pointer changes and by the stack depth it returns in ListSortStats.
class LBoxLibraryTest : public testing::ListLibraryTest {
protected:
    LBoxLibraryTest() : ListLibraryTest("LBOX") {}
    // Must stay above the two lists: members are initialised in the order of declaration, and both
    // lists come from form.add.
    Form form{"frmTest", "Test", 6000, 4500};
    RecordingListBox& list = form.add<RecordingListBox>("lstTest", 0, 0, 4215, 1815, false);
    RecordingListBox& sorted = form.add<RecordingListBox>("lstSorted", 0, 0, 4215, 1815, true);
};

// Each case names the routine, its call, the message, wParam and text expected, and the answer.
// LBoxReset has to be last because it empties the list the other cases count and search.
TEST_F(LBoxLibraryTest, OneMessageRoutinesSendTheirMessageAndReturnTheAnswer) {
    fill(list, {"Notepad", "Explorer", "Calculator"});
    list.setTopIndex(1);
    // A path that does not exist keeps real file names out of the list. The two routines answer
    // kTrue all the same, so their result does not tell whether anything was added.
    const std::string noSuchDir = "/nonexistent-wendrix-dir/*.*";
    const testing::OneMessageCase cases[] = {
        {"LBoxItemCount", [&] { return LBoxItemCount(list); }, LB_GETCOUNT, 0, nullptr, 3},
        {"LBoxTopIndexGet", [&] { return LBoxTopIndexGet(list); }, LB_GETTOPINDEX, 0, nullptr, 1},
        {"LBoxItemSelect", [&] { return LBoxItemSelect(list, "ex"); }, LB_SELECTSTRING, -1, "ex", 1},
        {"LBoxListDrives", [&] { return LBoxListDrives(list, noSuchDir); }, LB_DIR, 0x4000,
         noSuchDir.c_str(), kTrue},
        {"LBoxListDirectories", [&] { return LBoxListDirectories(list, noSuchDir); }, LB_DIR, 0x10,
         noSuchDir.c_str(), kTrue},
        {"LBoxReset", [&] { return LBoxReset(list); }, LB_RESETCONTENT, 0, nullptr, 0},
    };
    for (const auto& c : cases) testing::expectOneMessage(list, c);
    EXPECT_EQ(list.listCount(), 0);  // LBoxReset emptied it
    EXPECT_TRUE(boxes().empty());
}

// The match is on the beginning of the item and ignores letter case, so "no" finds "Notepad". A
// failed search returns -1 without moving the selection, so listIndex can still be 0 after it.
TEST_F(LBoxLibraryTest, ItemSelectSelectsTheFirstItemBeginningWithTheText) {
    fill(list, {"Notepad", "Explorer"});
    EXPECT_EQ(LBoxItemSelect(list, "no"), 0);
    EXPECT_EQ(list.listIndex(), 0);
    EXPECT_EQ(LBoxItemSelect(list, "xyz"), -1);
    EXPECT_EQ(list.listIndex(), 0);  // the selection stays
    // Drops the earlier searches, so that the check below proves an empty text is turned away
    // before any message is sent.
    list.sent.clear();
    EXPECT_EQ(LBoxItemSelect(list, ""), -1);
    EXPECT_TRUE(list.sent.empty());
}

// The flag word is the sum of the switches that are on: read-only 0x01, hidden 0x02, system 0x04,
// archive 0x20. Hidden and system give 0x06, all four 0x27. Any value but 0 turns a switch on, and
// 5 for read-only still adds just 0x01.
TEST_F(LBoxLibraryTest, ListFilesSendsTheFlagWordOfTheSwitches) {
    struct Case { Flag archive, hidden, readOnly, system; UINT flags; } cases[] = {
        {0, -1, 0, -1, 0x06}, {-1, -1, -1, -1, 0x27}, {0, 0, 0, 0, 0x00},
        {1, 0, 0, 0, 0x20},   {0, 0, 5, 0, 0x01},
    };
    for (const auto& c : cases) {
        list.sent.clear();
        EXPECT_EQ(LBoxListFiles(list, "/nonexistent-wendrix-dir/*.txt", c.archive, c.hidden,
                                c.readOnly, c.system),
                  kTrue);
        ASSERT_EQ(list.sent.size(), 1u);
        EXPECT_EQ(list.sent[0].msg, LB_DIR);
        EXPECT_EQ(list.sent[0].wParam, c.flags);
        EXPECT_EQ(list.sent[0].text, "/nonexistent-wendrix-dir/*.txt");
    }
}

// After a trapped error the directory routines still return kTrue, so only the report shows that
// they failed. The count and the selection give -1, the top index 0 and the array routine kFalse.
TEST_F(LBoxLibraryTest, TrappedErrorsAreReportedAndGiveTheDefaultResult) {
    fill(list, {"a"});
    const VbArray texts({"x"});
    struct Case { const char* routine; std::function<LRESULT()> call; LRESULT result; } cases[] = {
        {"LBoxItemCount", [&] { return LBoxItemCount(list); }, -1},
        {"LBoxTopIndexGet", [&] { return LBoxTopIndexGet(list); }, 0},
        {"LBoxItemSelect", [&] { return LBoxItemSelect(list, "a"); }, -1},
        {"LBoxListDrives", [&] { return LBoxListDrives(list, "*.*"); }, kTrue},
        {"LBoxListDirectories", [&] { return LBoxListDirectories(list, "*.*"); }, kTrue},
        {"LBoxListFiles", [&] { return LBoxListFiles(list, "*.*", -1, 0, 0, 0); }, kTrue},
        {"LBoxArrayAdd", [&] { return LBoxArrayAdd(list, texts); }, kFalse},
    };
    for (const auto& c : cases) {
        clearBoxes();
        // Armed inside the loop so that each routine meets a failing SendMessageA of its own.
        faults::arm("SendMessageA", 5, "Injected fault");
        EXPECT_EQ(c.call(), c.result) << c.routine;
        expectReport(c.routine, 5);
    }
    // LBoxReset has no trap: the error goes to its caller.
    clearBoxes();
    faults::arm("SendMessageA", 5, "Injected fault");
    EXPECT_THROW(LBoxReset(list), RuntimeError);
    EXPECT_TRUE(boxes().empty());
}

// The top index is returned in 16 bits, so 39000 is above 32767 and gives 0 with error 6. The list
// has to be this long for such a top index to exist.
TEST_F(LBoxLibraryTest, TopIndexBeyondSixteenBitsIsAnOverflow) {
    for (int i = 0; i < 40000; ++i) list.addItem("x");
    list.setTopIndex(39000);
    EXPECT_EQ(LBoxTopIndexGet(list), 0);
    expectReport("LBoxTopIndexGet", 6);
    EXPECT_EQ(LBoxItemCount(list), 40000);  // a 32-bit answer
}

// Covers both ways of being selected: marks on several items in a multi-select list, and the list
// index, which goes to -1, in a single-select one. The empty sent shows that the marks are removed
// through properties, not by a message.
TEST_F(LBoxLibraryTest, DeselectAllLeavesNoItemSelected) {
    fill(list, {"a", "b", "c", "d"});
    list.setMultiSelect(1);
    list.setSelected(1, true);
    list.setSelected(3, true);
    LBoxDeselectAll(list);
    for (int i = 0; i < list.listCount(); ++i) EXPECT_FALSE(list.selected(i)) << i;
    fill(sorted, {"a", "b"});
    sorted.setListIndex(1);
    LBoxDeselectAll(sorted);
    EXPECT_EQ(sorted.listIndex(), -1);
    EXPECT_TRUE(list.sent.empty());
}

// The position is in twips. It is rounded to a whole number, divided by the item height in twips
// and added to the top index. With 13 pixels of 15 twips an item is 195 high: 194 / 195 gives 0,
// 196 / 195 gives 1, and 400 / 195 gives 2, which with top index 2 selects item 4. At 12 twips the
// height is 156, so 160 already reaches item 1.
TEST_F(LBoxLibraryTest, ItemSelectAtYSelectsTheItemAtThatPosition) {
    fill(list, {"a", "b", "c", "d", "e"});
    struct Case {
        const char* what;
        int topIndex;
        float y;
        int itemHeightPixels;
        int twipsPerPixel;
        int before;
        int after;
    } cases[] = {
        {"0 is the first visible item", 0, 0, 13, 15, -1, 0},
        {"scrolled", 2, 0, 13, 15, -1, 2},
        {"194.5 rounds to even 194", 0, 194.5f, 13, 15, -1, 0},
        {"195.5 rounds to 196", 0, 195.5f, 13, 15, -1, 1},
        {"third visible", 2, 400, 13, 15, -1, 4},
        {"the height converts at the screen's scale", 0, 160, 13, 12, -1, 1},
        {"below the last item", 0, 975, 13, 15, 1, 1},
        {"item height 0: the index stays 0", 0, 100, 0, 15, 3, 0},
        {"a position beyond a Long: the index stays 0", 0, 1e10f, 13, 15, 3, 0},
        {"one item up: no item", 0, -200, 13, 15, 3, -1},
        {"two items up: the list refuses it", 0, -400, 13, 15, 3, 3},
    };
    for (const auto& c : cases) {
        ui->screenInfo.twipsPerPixelY = c.twipsPerPixel;
        list.setItemHeightPixels(c.itemHeightPixels);
        list.setTopIndex(c.topIndex);
        // The starting selection shows when the list refuses an index: 975 / 195 gives 5, beyond
        // the last item 4, and -400 gives -2, so both leave the selection where it was. An index
        // of -1 is accepted and clears it.
        list.setListIndex(c.before);
        LBoxItemSelectAtY(form, list, c.y);
        EXPECT_EQ(list.listIndex(), c.after) << c.what;
    }
    // LB_GETITEMHEIGHT failing leaves the height 0, so the first item is taken.
    ui->screenInfo.twipsPerPixelY = 15;
    list.setTopIndex(0);
    list.setListIndex(3);
    faults::arm("SendMessageA");
    // With a working height of 13 pixels, 500 would select item 2, so the expected 0 can only come
    // from the failed message.
    LBoxItemSelectAtY(form, list, 500);
    EXPECT_EQ(list.listIndex(), 0);
    EXPECT_TRUE(boxes().empty());  // it reports nothing
}

// Texts go in from index 1, then the array is cut to the number counted. The result depends on
// index 1 holding a text before that cut, which is why a leftover "old" gives kTrue with nothing
// selected. With three selected and room for two, the third store fails with error 9, yet it was
// counted, so the array ends with an empty element 3. Single selection collects nothing.
TEST_F(LBoxLibraryTest, MultiSelectCollectsTheSelectedTextsFromIndexOne) {
    struct Case {
        const char* what;
        int multiSelect;
        std::vector<int> selected;
        VbArray texts;
        Flag result;
        Texts after;  // the array afterwards, from index 0
        int reports;
    } cases[] = {
        {"items 1 and 3 of five", 1, {1, 3}, VbArray(0, 5), kTrue, {"", "b", "d"}, 0},
        {"extended selection", 2, {0}, VbArray(0, 1), kTrue, {"", "a"}, 0},
        {"single selection", 0, {2}, VbArray(0, 5), kFalse, {""}, 0},
        {"more selected than the array holds", 1, {1, 2, 3}, VbArray(0, 2), kFalse,
         {"", "b", "c", ""}, 1},
        {"no item selected, no index 1", 1, {}, VbArray(0, 0), kFalse, {""}, 1},
        {"a text left in index 1 counts", 1, {}, VbArray({"", "old"}), kTrue, {""}, 0},
        {"the final resize fails too", 0, {}, VbArray(1, 2), kFalse, {"", ""}, 1},
    };
    fill(list, {"a", "b", "c", "d", "e"});
    // Not const, because the routine resizes and fills the array inside the case.
    for (auto& c : cases) {
        clearBoxes();
        list.setMultiSelect(c.multiSelect);
        // Comes after the change of mode and removes what the previous case selected, which would
        // otherwise be collected too.
        LBoxDeselectAll(list);
        for (int i : c.selected) {
            if (c.multiSelect == 0) list.setListIndex(i);
            else list.setSelected(i, true);
        }
        EXPECT_EQ(LBoxMultiSelect(list, c.texts), c.result) << c.what;
        EXPECT_EQ(c.texts.elements(), c.after) << c.what;
        EXPECT_EQ(static_cast<int>(boxes().size()), c.reports) << c.what;
        if (c.reports == 1) expectReport("LBoxMultiSelect", 9);
    }
}

TEST_F(LBoxLibraryTest, AlignRightChangesNothing) {
    fill(list, {"a"});
    EXPECT_EQ(LBoxAlignRight(list), kTrue);
    EXPECT_TRUE(list.sent.empty());
}

// An element is added by its own message, between one that turns repainting off and one that turns
// it on again: 1 + 3 + 1 = 5.
TEST_F(LBoxLibraryTest, ArrayAddAddsEveryElementWithRepaintingOffMeanwhile) {
    EXPECT_EQ(LBoxArrayAdd(sorted, VbArray({"b", "", "a"})), kTrue);
    EXPECT_EQ(titles(sorted), (Texts{"", "a", "b"}));  // an empty text is an empty item
    ASSERT_EQ(sorted.sent.size(), 5u);
    EXPECT_EQ(sorted.sent[0].msg, WM_SETREDRAW);
    EXPECT_EQ(sorted.sent[0].wParam, 0u);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(sorted.sent[k].msg, LB_ADDSTRING);
        EXPECT_EQ(sorted.sent[k].wParam, 0u);
    }
    EXPECT_EQ(sorted.sent[2].text, "");
    EXPECT_EQ(sorted.sent[4].msg, WM_SETREDRAW);
    // Repainting is turned on with -1, not 1, so a comparison with 1 would fail here.
    EXPECT_EQ(sorted.sent[4].signedWParam(), -1);
    EXPECT_TRUE(sorted.redrawEnabled());
}

// Reading starts at index 0 whatever the lower bound is, so an array from 1 fails with error 9
// before its first text is added. Repainting is off by then and the error path does not turn it on
// again; after kFalse that is left to the caller.
TEST_F(LBoxLibraryTest, ArrayAddWithoutIndexZeroAddsNothingAndLeavesRepaintingOff) {
    struct Case { const char* what; VbArray texts; } cases[] = {
        {"lower bound 1", VbArray({"x", "y"}, 1)},
        {"no elements", VbArray()},
    };
    for (const auto& c : cases) {
        clearBoxes();
        list.sent.clear();
        // The case before left repainting off. Without turning it on here, the last check of the
        // second case would hold even if the routine did nothing.
        SendMessageA(list.hWnd(), WM_SETREDRAW, 1, 0);
        EXPECT_EQ(LBoxArrayAdd(list, c.texts), kFalse) << c.what;
        expectReport("LBoxArrayAdd", 9);
        EXPECT_EQ(list.listCount(), 0) << c.what;
        EXPECT_FALSE(list.redrawEnabled()) << c.what;
    }
    // A failure in the middle keeps the items added so far.
    clearBoxes();
    // Lets two messages through, the one turning repainting off and the add of "a". The third, the
    // add of "b", fails, and "c" is no longer tried.
    faults::arm("SendMessageA", 5, "Injected fault", 1, 2);
    EXPECT_EQ(LBoxArrayAdd(list, VbArray({"a", "b", "c"})), kFalse);
    EXPECT_EQ(titles(list), (Texts{"a"}));
    EXPECT_FALSE(list.redrawEnabled());
}

// Texts compare byte by byte as unsigned values, so capitals come before small letters and 0xC3
// comes after "z"; signed characters would put it first. The pointer goes to 11 and back to 0 even
// for an empty list.
TEST_F(LBoxLibraryTest, SortOrdersByCharacterCodeWithTheHourglassMeanwhile) {
    struct Case { const char* what; Texts before, after; } cases[] = {
        {"letter case counts", {"b", "A", "a", "B", "ab"}, {"A", "B", "a", "ab", "b"}},
        {"empty", {}, {}},
        {"one item", {"x"}, {"x"}},
        {"already in order", {"A", "B", "C", "a", "b"}, {"A", "B", "C", "a", "b"}},
        {"all equal", {"q", "q", "q", "q"}, {"q", "q", "q", "q"}},
        {"descending", {"e", "d", "c", "b", "a"}, {"a", "b", "c", "d", "e"}},
        {"prefixes first", {"abc", "ab", "", "a"}, {"", "a", "ab", "abc"}},
        {"bytes above 127 after ASCII", {"\xc3\xa9", "z", "Z"}, {"Z", "z", "\xc3\xa9"}},
    };
    for (const auto& c : cases) {
        list.clear();
        fill(list, c.before);
        ui->pointerHistory.clear();
        ListSortStats stats;
        LBoxSort(list, &stats);
        EXPECT_EQ(titles(list), c.after) << c.what;
        EXPECT_EQ(ui->pointerHistory, (std::vector<int>{11, 0})) << c.what;
        // For the five-item cases the bound is 3, since floor(log2 5) is 2.
        EXPECT_LE(stats.maxStackDepth, stackBound(c.before.size())) << c.what;
    }
    EXPECT_TRUE(boxes().empty());
}

// The 7 was set on "b" but is found on "a" afterwards: item data stays at its index while the
// texts move. Code that ties data to a text loses that link when it sorts.
TEST_F(LBoxLibraryTest, SortExchangesTextsOnly) {
    fill(list, {"b", "a"});
    list.setItemData(0, 7);
    LBoxSort(list);
    EXPECT_EQ(titles(list), (Texts{"a", "b"}));
    EXPECT_EQ(list.itemData(0), 7);
}

TEST_F(LBoxLibraryTest, SortAgreesWithStdSortAndKeepsItsStacksLogarithmic) {
    // The fixed seed gives the same texts in each run, so a failure can be repeated.
    std::mt19937 random(20240611);
    for (size_t n : {2u, 3u, 7u, 64u, 1000u}) {
        for (const std::string shape : {"random", "few values", "ascending", "descending"}) {
            // Three letters out of "aAb" make only 27 different texts, so at 1000 items the sort
            // meets many equal ones.
            const std::string alphabet = shape == "few values" ? "aAb" : "AaBbCcXxYyZz019";
            std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
            Texts texts(n);
            for (auto& t : texts)
                for (int k = 0; k < 3; ++k) t += alphabet[pick(random)];
            if (shape == "ascending") std::sort(texts.begin(), texts.end());
            // Sorting through reverse iterators puts the largest text first.
            if (shape == "descending") std::sort(texts.rbegin(), texts.rend());
            list.clear();
            fill(list, texts);
            ListSortStats stats;
            LBoxSort(list, &stats);
            EXPECT_EQ(titles(list), sortedCopy(texts)) << shape << " " << n;
            EXPECT_LE(stats.maxStackDepth, stackBound(n)) << shape << " " << n;
        }
    }
}

// One failing read or write costs one report and the sort carries on, so the order afterwards is
// not checked, only that the same texts are still there. When every read fails it stops after two
// reports rather than one for each item.
TEST_F(LBoxLibraryTest, SortSkipsAFailingStepAndGoesOn) {
    const Texts texts = {"d", "b", "e", "a", "c", "f"};
    struct Case { const char* what; faults::Op op; int count; int skip; size_t reports; } cases[] = {
        {"a read", "List", 1, 3, 1},
        {"the second write of an exchange", "SetList", 1, 1, 1},
        {"the list cannot be read at all: it gives up", "List", 1000000, 0, 2},
    };
    for (const auto& c : cases) {
        clearBoxes();
        list.clear();
        fill(list, texts);
        ui->pointerHistory.clear();
        faults::arm(c.op, 5, "Injected fault", c.count, c.skip);
        LBoxSort(list);
        // The third case still has failures left after the sort; they must be gone before the
        // checks below read the list.
        faults::clear();
        EXPECT_EQ(boxes().size(), c.reports) << c.what;
        for (const auto& box : boxes())
            EXPECT_NE(box.text.find("Procedure: LBoxSort\r"), std::string::npos) << c.what;
        EXPECT_EQ(sortedCopy(titles(list)), sortedCopy(texts)) << c.what << ": no text lost";
        // The pointer is put back to 0 even when the sort gives up.
        EXPECT_EQ(ui->pointerHistory, (std::vector<int>{11, 0})) << c.what;
    }
}

}  // namespace
}  // namespace wendrix
