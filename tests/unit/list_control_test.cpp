// Our list and combo boxes answer the Win32 list messages with the Win32 controls' results;
// the item helpers build on them.
#include <gtest/gtest.h>

#include "controls/cbox.h"
#include "controls/lbox.h"
#include "platform/errors/faults.h"
#include "platform/errors/runtime_error.h"
#include "platform/winsys/winapi.h"
#include "support/desktop_fixture.h"

namespace wendrix {
namespace {

// The boxes are driven in two ways: through their own methods, which throw on a bad index, and
// through messages to their window handles, which answer an error value.
class ListControlTest : public testing::DesktopTest {
protected:
    // Has to stay the first member: members are built in the order of declaration, and the three
    // references below come from this form. The last argument of add() says whether the box sorts.
    Form form{"frmTest", "Test", 4000, 3000};
    ListBox& list = form.add<ListBox>("lstTest", 0, 0, 4215, 1815, false);
    ListBox& sorted = form.add<ListBox>("lstSorted", 0, 0, 4215, 1815, true);
    ComboBox& combo = form.add<ComboBox>("cboTest", 0, 0, 4215, 315, true);

    // Adds to what is there already, and a sorted box places each text itself, so the indexes need
    // not follow the order of the arguments.
    void fill(ListControl& l, std::initializer_list<const char*> items) {
        for (const char* t : items) l.addItem(t);
    }
    // The text travels as a pointer in lParam. Messages that take no text are sent with nullptr.
    LRESULT send(Control& c, UINT msg, WPARAM w, const char* text) {
        return SendMessageA(c.hWnd(), msg, w, reinterpret_cast<LPARAM>(text));
    }
};

TEST_F(ListControlTest, SortedInsertIgnoresCaseAndKeepsTheModelOrder) {
    fill(sorted, {"notepad", "Calculator", "explorer", "Beta", "NOTEPAD"});
    // A duplicate in other letter case goes before the equal item the search meets.
    EXPECT_EQ(titles(sorted), (std::vector<std::string>{"Beta", "Calculator", "explorer",
                                                        "NOTEPAD", "notepad"}));
    // LB_ADDSTRING answers the index it took; LB_INSERTSTRING never sorts.
    EXPECT_EQ(send(sorted, LB_ADDSTRING, 0, "Alpha"), 0);
    // An index of -1 means the end: six items are there, so the new one gets index 6, although
    // "aaa" would sort to the front.
    EXPECT_EQ(send(sorted, LB_INSERTSTRING, static_cast<WPARAM>(-1), "aaa"), 6);
    // Seven items now, so 99 lies beyond the end and is refused, not cut down to the count.
    EXPECT_EQ(send(sorted, LB_INSERTSTRING, 99, "x"), LB_ERR);
}

#ifndef _WIN32
// UTF-8 text on Linux: every letter's case is ignored, and the order is by code point. (On
// Windows the ANSI code page and the system's own comparison decide.)
TEST_F(ListControlTest, NonAsciiLettersSortAndMatchInAnyCase) {
    // "écran" comes after "Écran" but equals it when case is ignored, so it is placed before it.
    // Both follow "notepad", as é has a higher code point than any ASCII letter.
    fill(sorted, {"notepad", "Écran", "écran", "Beta"});
    EXPECT_EQ(titles(sorted), (std::vector<std::string>{"Beta", "notepad", "écran", "Écran"}));
    // A start of -1 searches from the top, and of the two equal items the upper one, at index 2,
    // is found.
    EXPECT_EQ(send(sorted, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "ÉCRAN"), 2);
    EXPECT_EQ(send(sorted, LB_FINDSTRING, static_cast<WPARAM>(-1), "éc"), 2);
}
#endif

TEST_F(ListControlTest, EmptySearchTextFindsNothingAndKeepsTheSelection) {
    // The empty item is there on purpose: even it is not matched by an empty search text.
    fill(list, {"", "Notepad"});
    list.setListIndex(1);
    for (UINT msg : {LB_FINDSTRINGEXACT, LB_FINDSTRING, LB_SELECTSTRING})
        EXPECT_EQ(send(list, msg, static_cast<WPARAM>(-1), ""), LB_ERR) << msg;
    // The last of the three messages would have moved the selection had it found something.
    EXPECT_EQ(list.listIndex(), 1);
    fill(combo, {"a"});
    EXPECT_EQ(send(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), ""), CB_ERR);
}

TEST_F(ListControlTest, PrefixSearchLooksInsideDirectoryAndDriveEntries) {
    fill(list, {"[docs]", "[-c-]", "notes.txt"});
    // The prefix is tried behind the opening bracket as well, so "do" finds "[docs]". For a drive
    // entry it is tried behind "[-", so "C" finds "[-c-]".
    EXPECT_EQ(send(list, LB_FINDSTRING, static_cast<WPARAM>(-1), "do"), 0);
    EXPECT_EQ(send(list, LB_FINDSTRING, static_cast<WPARAM>(-1), "C"), 1);
    EXPECT_EQ(send(list, LB_FINDSTRING, static_cast<WPARAM>(-1), "no"), 2);
}

TEST_F(ListControlTest, FindStringExactMatchesWholeTextsInAnyCase) {
    fill(list, {"Calculator", "Notepad", "NOTEPAD"});
    struct Case { const char* text; LRESULT expected; } cases[] = {
        {"Notepad", 1}, {"notepad", 1}, {"NOTEPAD", 1}, {"Note", LB_ERR}, {"Notepad ", LB_ERR},
    };
    for (const auto& c : cases)
        EXPECT_EQ(send(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), c.text), c.expected) << c.text;
    // The search starts after the given index and wraps round.
    EXPECT_EQ(send(list, LB_FINDSTRINGEXACT, 1, "notepad"), 2);
    // Index 2 is the last item, so the search goes on at 0, passes "Calculator" and stops at 1.
    EXPECT_EQ(send(list, LB_FINDSTRINGEXACT, 2, "notepad"), 1);
}

TEST_F(ListControlTest, DeleteAnswersTheCountLeftOrAnError) {
    fill(list, {"a", "b", "c"});
    list.setListIndex(2);
    // The answer is the number of items left, here "a" and "c". The selected "c" moves from index
    // 2 to 1.
    EXPECT_EQ(send(list, LB_DELETESTRING, 1, nullptr), 2);
    EXPECT_EQ(list.listIndex(), 1);  // the selection follows its item
    EXPECT_EQ(send(list, LB_DELETESTRING, 5, nullptr), LB_ERR);
    // Here -1 does not stand for the last item; it is an error like any other index outside the
    // list.
    EXPECT_EQ(send(list, LB_DELETESTRING, static_cast<WPARAM>(-1), nullptr), LB_ERR);
    // This removes the selected item itself, so nothing is selected afterwards.
    EXPECT_EQ(send(list, LB_DELETESTRING, 1, nullptr), 1);
    EXPECT_EQ(list.listIndex(), -1);
    // Zero is a success here: the list has become empty. A failure would be LB_ERR.
    EXPECT_EQ(send(list, LB_DELETESTRING, 0, nullptr), 0);
    EXPECT_EQ(list.listCount(), 0);
}

TEST_F(ListControlTest, SelectStringSelectsTheFirstPrefixMatch) {
    fill(list, {"Notepad", "Explorer"});
    EXPECT_EQ(send(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), "no"), 0);
    EXPECT_EQ(list.listIndex(), 0);
    // A search that fails leaves the earlier selection in place.
    EXPECT_EQ(send(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), "xyz"), LB_ERR);
    EXPECT_EQ(list.listIndex(), 0);
    fill(combo, {"b", "Apple"});
    // The combo box sorts, so "Apple" stands at 0 although it was added second.
    EXPECT_EQ(send(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), "AP"), 0);
    EXPECT_EQ(combo.text(), "Apple");
}

// With one item, index 1 is already past the end for reading and removing, and 3 is too far for
// adding. Selecting -1 would mean no selection, but -2 is an error.
TEST_F(ListControlTest, ToolkitIndexErrorsAreRunTimeErrors) {
    fill(list, {"a"});
    EXPECT_THROW(list.list(1), RuntimeError);
    EXPECT_THROW(list.addItem("x", 3), RuntimeError);
    EXPECT_THROW(list.setListIndex(-2), RuntimeError);
    EXPECT_THROW(list.removeItem(1), RuntimeError);
}

TEST_F(ListControlTest, ItemIndexAndDelete) {
    fill(list, {"Calculator", "Notepad", ""});
    EXPECT_EQ(LBoxItemIndex(list, "NOTEPAD"), 1);
    EXPECT_EQ(LBoxItemIndex(list, "Note"), -1);
    EXPECT_EQ(LBoxItemIndex(list, ""), -1);  // even with an empty item in the list
    EXPECT_EQ(LBoxItemDelete(list, 1), kTrue);
    EXPECT_EQ(LBoxItemDelete(list, 5), kFalse);
    EXPECT_EQ(LBoxItemDelete(list, -1), kFalse);
    EXPECT_EQ(list.listCount(), 2);
    fill(combo, {"Notepad", "notepad"});
    // The sorted box put "notepad" before "Notepad", so index 0 is the one added last.
    EXPECT_EQ(CBoxItemIndex(combo, "NOTEPAD"), 0);  // of two that differ in case, the upper
    EXPECT_EQ(CBoxItemDelete(combo, 0), kTrue);
    // The answer follows the count left, which is 0, so false does not prove that nothing was
    // deleted. The count has to be looked at.
    EXPECT_EQ(CBoxItemDelete(combo, 0), kFalse);  // the last one goes, and false says so
    EXPECT_EQ(combo.listCount(), 0);
    EXPECT_TRUE(boxes().empty());
}

// The position may equal the count, which appends: 0 in an empty list, 3 after three items. One
// further, or a negative one, is refused and adds nothing.
TEST_F(ListControlTest, ItemAddTakesPositionsUpToTheCount) {
    EXPECT_EQ(LBoxItemAdd(list, "x", 1), kFalse);
    EXPECT_EQ(LBoxItemAdd(list, "x", -1), kFalse);
    EXPECT_EQ(LBoxItemAdd(list, "a", 0), kTrue);
    fill(list, {"b", "c"});
    EXPECT_EQ(LBoxItemAdd(list, "end", 3), kTrue);
    EXPECT_EQ(LBoxItemAdd(list, "second", 1), kTrue);
    EXPECT_EQ(titles(list), (std::vector<std::string>{"a", "second", "b", "c", "end"}));
}

TEST_F(ListControlTest, HorizontalExtentFromTheWidthAlone) {
    struct Case { float factor; int tpp; int expected; } cases[] = {
        {1, 15, 562}, {0, 15, 562}, {-5, 15, 562}, {1.5f, 15, 421}, {3, 15, 843}, {1, 12, 702},
    };
    for (const auto& c : cases) {
        ui->screenInfo.twipsPerPixelX = c.tpp;
        EXPECT_EQ(LBoxHorizScrollBarAdd(list, c.factor), kTrue);
        EXPECT_EQ(list.horizontalExtent(), c.expected) << c.factor << " at " << c.tpp;
    }
}

TEST_F(ListControlTest, TrappedErrorsAreReportedWithTheRoutineName) {
    // The item is there, so the -1 from LBoxItemIndex comes from the failed message and not from a
    // missing text.
    fill(list, {"a"});
    struct Case { std::function<void()> call; const char* module; const char* proc; } cases[] = {
        {[&] { EXPECT_EQ(LBoxItemIndex(list, "a"), -1); }, "LBOX", "LBoxItemIndex"},
        {[&] { EXPECT_EQ(LBoxItemDelete(list, 0), kFalse); }, "LBOX", "LBoxItemDelete"},
        {[&] { EXPECT_EQ(LBoxHorizScrollBarAdd(list, 1), kFalse); }, "LBOX", "LBoxHorizScrollBarAdd"},
        {[&] { EXPECT_EQ(CBoxItemIndex(combo, "a"), -1); }, "cbox", "CBoxItemIndex"},
        {[&] { EXPECT_EQ(CBoxItemDelete(combo, 0), kFalse); }, "cbox", "CBoxItemDelete"},
    };
    for (const auto& c : cases) {
        clearBoxes();
        // Armed right before the call and after the list was filled, so that the failure falls
        // inside the routine being checked.
        faults::arm("SendMessageA");
        c.call();
        ASSERT_EQ(boxes().size(), 1u) << c.proc;
        // The carriage return closes the name, so a longer name with the same beginning would not
        // pass. Letter case counts too: "LBOX" but "cbox".
        EXPECT_NE(boxes()[0].text.find(std::string("Module: ") + c.module + "\r"), std::string::npos);
        EXPECT_NE(boxes()[0].text.find(std::string("Procedure: ") + c.proc + "\r"), std::string::npos);
    }
}

}  // namespace
}  // namespace wendrix
