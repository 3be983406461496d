// The combo box library: its one-message routines, item data, resizing, filling from an
// array and the sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "controls/cbox.h"
#include "platform/errors/faults.h"
#include "platform/winsys/winapi.h"
#include "support/desktop_fixture.h"
#include "unit/list_test_support.h"

namespace wendrix {
namespace {

using testing::Texts;
using testing::RecordingComboBox;

// The tests call the library's routines on two combo boxes, one sorted and one not, that record
// the messages sent to them. They then compare the recorded messages, the answers and the
// resulting list. Failures are produced by arming a fault for a named operation; the routine traps
// it, reports it in a box and returns its default. Because records, boxes and list contents build
// up within a test, the loops clear what they check before each call.
class CBoxLibraryTest : public testing::ListLibraryTest {
protected:
    CBoxLibraryTest() : ListLibraryTest("cbox") {}
    // A client area of 300 x 300 pixels; the combo box at 10, 20 pixels, 200 pixels wide.
    Form form{"frmTest", "Test", 300 * 15, 300 * 15};
    // The references come from form.add(), so `form` has to be declared before them: members are
    // initialised in the order of their declaration. The last argument makes this box sorted and
    // the next one unsorted.
    RecordingComboBox& combo = form.add<RecordingComboBox>("cboSorted", 150, 300, 3000, 315, true);
    RecordingComboBox& plain = form.add<RecordingComboBox>("cboPlain", 150, 900, 3000, 315, false);
};

TEST_F(CBoxLibraryTest, OneMessageRoutinesSendTheirMessageAndReturnTheAnswer) {
    fill(combo, {"b", "Apple", "cherry"});
    const std::string noSuchDir = "/nonexistent-wendrix-dir/*.*";
    // The rows run in order on the same box, so the count comes first and CBoxReset, which empties
    // the list, last. Sorting gives Apple, b, cherry; "AP" finds Apple at 0 because the search
    // compares beginnings without regard to case, and -1 makes it cover the whole list.
    const testing::OneMessageCase cases[] = {
        {"CBoxItemCount", [&] { return CBoxItemCount(combo); }, CB_GETCOUNT, 0, nullptr, 3},
        {"CBoxItemSelect", [&] { return CBoxItemSelect(combo, "AP"); }, CB_SELECTSTRING, -1, "AP", 0},
        {"CBoxListDrives", [&] { return CBoxListDrives(combo, noSuchDir); }, CB_DIR, 0x4000,
         noSuchDir.c_str(), kTrue},
        {"CBoxAlignRight", [&] { return CBoxAlignRight(combo); }, 0x426, 0x4000, nullptr, kTrue},
        {"CBoxReset", [&] { return CBoxReset(combo); }, CB_RESETCONTENT, 0, nullptr, 0},
    };
    for (const auto& c : cases) {
        testing::expectOneMessage(combo, c);
        if (std::string(c.routine) == "CBoxItemSelect") {
            EXPECT_EQ(combo.text(), "Apple");  // the edit field shows the item
        }
    }
    EXPECT_EQ(combo.listCount(), 0);  // CBoxReset emptied the list and the edit field
    EXPECT_EQ(combo.text(), "");
    EXPECT_TRUE(boxes().empty());
}

TEST_F(CBoxLibraryTest, ItemSelectWithoutAMatchOrText) {
    fill(combo, {"Notepad", "Explorer"});
    combo.setListIndex(1);
    EXPECT_EQ(CBoxItemSelect(combo, "xyz"), -1);
    EXPECT_EQ(combo.listIndex(), 1);
    // Clearing the record lets the check below show that an empty text is answered with -1 without
    // a message being sent.
    combo.sent.clear();
    EXPECT_EQ(CBoxItemSelect(combo, ""), -1);
    EXPECT_TRUE(combo.sent.empty());
}

// A switch of -1 adds its bit and 0 leaves it out. Read-only alone gives 0x01, hidden with system
// 0x06, and the four together 0x27, which leaves 0x20 for archive.
TEST_F(CBoxLibraryTest, ListFilesSendsTheFlagWordOfTheSwitches) {
    struct Case { Flag archive, hidden, readOnly, system; UINT flags; } cases[] = {
        {-1, -1, -1, -1, 0x27}, {0, -1, 0, -1, 0x06}, {0, 0, 0, 0, 0x00}, {0, 0, -1, 0, 0x01},
    };
    for (const auto& c : cases) {
        combo.sent.clear();
        EXPECT_EQ(CBoxListFiles(combo, "/nonexistent-wendrix-dir/*", c.archive, c.hidden,
                                c.readOnly, c.system),
                  kTrue);
        ASSERT_EQ(combo.sent.size(), 1u);
        EXPECT_EQ(combo.sent[0].msg, CB_DIR);
        EXPECT_EQ(combo.sent[0].wParam, c.flags);
    }
}

TEST_F(CBoxLibraryTest, TrappedErrorsAreReportedAndGiveTheDefaultResult) {
    form.load();
    fill(combo, {"a"});
    const VbArray texts({"x"});
    // The result after an error depends on the routine: -1 where a position or count is expected,
    // kFalse for aligning and array filling, but kTrue for the three listing routines, which thus
    // return the same value as after a success.
    struct Case {
        const char* routine;
        faults::Op op;
        std::function<LRESULT()> call;
        LRESULT result;
    } cases[] = {
        {"CBoxReset", "SendMessageA", [&] { return CBoxReset(combo); }, -1},
        {"CBoxItemCount", "SendMessageA", [&] { return CBoxItemCount(combo); }, -1},
        {"CBoxItemSelect", "SendMessageA", [&] { return CBoxItemSelect(combo, "a"); }, -1},
        {"CBoxListDrives", "SendMessageA", [&] { return CBoxListDrives(combo, "*"); }, kTrue},
        {"CBoxListFiles", "SendMessageA", [&] { return CBoxListFiles(combo, "*", -1, 0, 0, 0); }, kTrue},
        {"CBoxListDirectories", "DlgDirListComboBoxA",
         [&] { return CBoxListDirectories(form, combo, "*"); }, kTrue},
        {"CBoxAlignRight", "SendMessageA", [&] { return CBoxAlignRight(combo); }, kFalse},
        {"CBoxArrayAdd", "SendMessageA", [&] { return CBoxArrayAdd(combo, texts); }, kFalse},
    };
    for (const auto& c : cases) {
        clearBoxes();
        faults::arm(c.op, 5, "Injected fault");
        EXPECT_EQ(c.call(), c.result) << c.routine;
        expectReport(c.routine, 5);
    }
}

// The number has to lie between 0 and the current item count: 2 is accepted with two items, 1 is
// refused on an empty box. It does not decide the place: "a" with number 2 goes to position 0 in
// the sorted box, and 2 is stored as its item data.
TEST_F(CBoxLibraryTest, ItemAddChecksTheNumberAsAPositionButStoresItAsData) {
    struct Case {
        const char* what;
        Texts before;
        bool sorted;
        LONG number;
        Flag result;
        Texts after;
        int newItem;  // where the text went, -1 when it was not added
    } cases[] = {
        {"0 on an empty combo box", {}, true, 0, kTrue, {"x"}, 0},
        {"1 on an empty combo box", {}, true, 1, kFalse, {}, -1},
        {"below 0", {"b"}, true, -1, kFalse, {"b"}, -1},
        {"sorted: the text's own place", {"b", "c"}, true, 2, kTrue, {"a", "b", "c"}, 0},
        {"unsorted: at the end", {"b", "c"}, false, 1, kTrue, {"b", "c", "a"}, 2},
    };
    for (const auto& c : cases) {
        RecordingComboBox& target = c.sorted ? combo : plain;
        target.clear();
        fill(target, c.before);
        const std::string text = c.before.empty() ? "x" : "a";
        EXPECT_EQ(CBoxItemAdd(target, text, c.number), c.result) << c.what;
        EXPECT_EQ(titles(target), c.after) << c.what;
        if (c.newItem >= 0) {
            EXPECT_EQ(target.itemData(c.newItem), c.number) << c.what;
        }
    }
    EXPECT_TRUE(boxes().empty());
}

TEST_F(CBoxLibraryTest, ItemDataGetGivesTheSelectedItemsData) {
    fill(plain, {"none", "answer", "minus"});
    plain.setItemData(1, 42);
    plain.setItemData(2, -1);
    // Without a selection the result is -1, the same as for the third item, whose data is -1; a
    // caller cannot tell these apart by the result.
    struct Case { int selected; LONG data; } cases[] = {{-1, -1}, {1, 42}, {2, -1}};
    for (const auto& c : cases) {
        plain.setListIndex(c.selected);
        EXPECT_EQ(CBoxItemDataGet(plain), c.data) << c.selected;
    }
}

TEST_F(CBoxLibraryTest, ResizeMakesTheListEndFivePixelsAboveTheFormsBottom) {
    form.load();
    for (Form::ScaleMode mode : {Form::ScaleMode::Twips, Form::ScaleMode::Pixels}) {
        form.setScaleMode(mode);
        CBoxResize(form, combo);
        // The client area is 300 pixels high and the box starts at 20, so ending 5 above the
        // bottom leaves 300 - 20 - 5 = 275. The result must not depend on the scale mode the form
        // had before.
        EXPECT_EQ(combo.windowHeightPixels(), 275);
        EXPECT_EQ(combo.left(), 150);  // its place and width stay
        EXPECT_EQ(combo.top(), 300);
        EXPECT_EQ(combo.width(), 3000);
        EXPECT_EQ(form.scaleMode(), mode);  // the scale mode is set back
    }
    EXPECT_TRUE(boxes().empty());
}

TEST_F(CBoxLibraryTest, ResizeAfterAnErrorLeavesTheComboBoxWhereItIs) {
    form.load();
    // An error after the measuring: the scale mode is back, nothing moved.
    faults::arm("GetWindowRect");
    CBoxResize(form, combo);
    expectReport("CBoxResize", 5);
    // Still 0, so the box was not resized before the error.
    EXPECT_EQ(combo.windowHeightPixels(), 0);
    EXPECT_EQ(form.scaleMode(), Form::ScaleMode::Twips);
    // A width beyond 16 bits fails while measuring: the form stays in pixels.
    clearBoxes();
    // 40000 pixels in twips. A signed 16-bit number ends at 32767, so the width overflows with
    // error 6 while the form is switched to pixels, before its scale mode is set back.
    combo.setWidth(40000 * 15);
    CBoxResize(form, combo);
    expectReport("CBoxResize", 6);
    EXPECT_EQ(combo.windowHeightPixels(), 0);
    EXPECT_EQ(form.scaleMode(), Form::ScaleMode::Pixels);
}

TEST_F(CBoxLibraryTest, ArrayAddAddsEveryElementWithRepaintingOffMeanwhile) {
    EXPECT_EQ(CBoxArrayAdd(combo, VbArray({"b", "a"})), kTrue);
    EXPECT_EQ(titles(combo), (Texts{"a", "b"}));
    std::vector<UINT> messages;
    for (const auto& m : combo.sent) messages.push_back(m.msg);
    // Repainting is turned off before the first text and on again after the last, so the box is
    // not redrawn for each addition.
    EXPECT_EQ(messages, (std::vector<UINT>{WM_SETREDRAW, CB_ADDSTRING, CB_ADDSTRING, WM_SETREDRAW}));
    EXPECT_EQ(combo.sent.front().wParam, 0u);
    EXPECT_EQ(combo.sent.back().signedWParam(), -1);
    EXPECT_TRUE(combo.redrawEnabled());

    combo.sent.clear();
    // The same texts with 1 as the second argument end in error 9 before one is added. The error
    // comes after repainting was turned off and ends the routine there, so it stays off.
    EXPECT_EQ(CBoxArrayAdd(plain, VbArray({"x", "y"}, 1)), kFalse);
    expectReport("CBoxArrayAdd", 9);
    EXPECT_EQ(plain.listCount(), 0);
    EXPECT_FALSE(plain.redrawEnabled());
}

TEST_F(CBoxLibraryTest, SortOrdersByCharacterCode) {
    fill(plain, {"b", "A", "a"});
    ListSortStats stats;
    CBoxSort(plain, &stats);
    // Character codes put A (65) before a (97) and b (98); an order that ignores case would not
    // separate A from a.
    EXPECT_EQ(titles(plain), (Texts{"A", "a", "b"}));
    EXPECT_EQ(ui->pointerHistory, (std::vector<int>{11, 0}));
    EXPECT_LE(stats.maxStackDepth, 2);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(CBoxLibraryTest, SortStopsAtTheFirstErrorWithTheHourglassLeft) {
    const Texts texts = {"d", "b", "e", "a", "c", "f"};
    // The last two numbers say how many operations fail and how many pass first. With 1 and 1 the
    // first write of an exchange succeeds and the second fails, the moment when one text could be
    // doubled and the other lost.
    struct Case { const char* what; faults::Op op; int count; int skip; } cases[] = {
        {"a read, and every later one", "List", 1000000, 3},
        {"the second write of an exchange", "SetList", 1, 1},
    };
    for (const auto& c : cases) {
        clearBoxes();
        plain.clear();
        fill(plain, texts);
        ui->pointerHistory.clear();
        faults::arm(c.op, 5, "Injected fault", c.count, c.skip);
        CBoxSort(plain);
        // The first case still has reads left to fail, so the faults have to be cleared before
        // titles() reads the list below.
        faults::clear();
        expectReport("CBoxSort", 5);  // one report: it stopped there
        EXPECT_EQ(ui->pointerHistory, (std::vector<int>{11})) << c.what;
        // Comparing sorted copies ignores how far the sort got and checks just that the same six
        // texts are there.
        EXPECT_EQ(sortedCopy(titles(plain)), sortedCopy(texts)) << c.what << ": no text lost";
    }
}

}  // namespace
}  // namespace wendrix
