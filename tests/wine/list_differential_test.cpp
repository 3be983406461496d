// Our list and combo boxes against the real LISTBOX and COMBOBOX controls: every operation
// goes to both, and the answers, the items and the selection must agree. Texts are UTF-8 on
// our side and go to the real controls through the wide messages.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/win32/win32_text.h"
#include "wine_test_support.h"

namespace {

// Texts in mixed letter case, with duplicates, punctuation, digits, code-page letters and
// letters of other scripts.
const std::vector<std::string> kTexts = {
    "Notepad", "calculator", "Calculator", "CALCULATOR", "notepad", "Notepad", "a", "A",
    "ab", "AB", "Ab", "b", "B", "_under", "under_", "[bracket]", "[-c-]", "{brace}", "~tilde",
    "1", "10", "2", "Zebra", "zebra", "\xC3\xA4pfel", "\xC3\x84pfel", "apfel", "Apfel", "co-op",
    "coop", "it's", "its", " space", " Space", "Program Manager", "program manager",
    "\xC3\x84rger \xE2\x80\x93 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D",
    "\xF0\x9F\x8E\x89 Party"};

// The searches: whole texts in other letter cases, prefixes, near misses and nothing.
const std::vector<std::string> kQueries = {
    "notepad", "NOTEPAD", "Note", "calc", "CALCULATOR", "a", "A", "ab", "b", "[", "[b", "c",
    "-c-", "bracket", "zebra", "coop", "co", "its", " s", "Notepad ", "zzz",
    "program MANAGER", ""};
// Letters beyond ASCII, for the whole-text search only: Wine's prefix search folds the
// letter case of ASCII letters alone, where ours (and the whole-text search of both) folds
// every letter of the code page.
const std::vector<std::string> kLetterQueries = {"\xC3\x84PFEL", "\xC3\xA4PFEL", "\xC3\xA4",
                                                 "\xC3\xA4RGER \xE2\x80\x93 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
                                                 "\xF0\x9F\x8E\x89 PARTY"};

// Quotes make an empty text and leading or trailing blanks visible in a report, so " space" and
// "space" can be told apart.
std::string shown(const std::string& s) { return "\"" + s + "\""; }

// One real control and one model control that receive the same messages. Nothing stops at a
// mismatch: send() and compareState() append to differences_, and a test checks that list once at
// its end. Since the state is compared after each message, one divergence can be reported again
// after the messages that follow, so the first entry is the one to look at.
class Pair {
public:
    // The real control is a child window and so needs a parent; a popup that is never shown
    // serves, and no test depends on anything being drawn. The same sorted flag goes to both
    // sides, so each orders its items by its own rules.
    Pair(bool combo, bool sorted) : combo_(combo), form_("frmPair", "pair", 6000, 6000) {
        parent_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        // The HASSTRINGS styles make the control keep copies of the texts, which realItems() reads
        // back later. CBS_DROPDOWN gives the combo box an edit field, whose text compareState()
        // checks too.
        const DWORD style = WS_CHILD | WS_VSCROLL |
                            (combo ? (CBS_DROPDOWN | CBS_HASSTRINGS | (sorted ? CBS_SORT : 0))
                                   : (LBS_HASSTRINGS | LBS_NOTIFY | (sorted ? LBS_SORT : 0)));
        // For a child window the menu argument is its control identifier, here 1, and not a menu
        // handle.
        real_ = CreateWindowExW(0, combo ? L"COMBOBOX" : L"LISTBOX", L"", style, 0, 0, 200, 200,
                                parent_, reinterpret_cast<HMENU>(1), GetModuleHandleW(nullptr), nullptr);
        if (combo) model_ = &form_.add<wendrix::ComboBox>("cbo", 0, 0, 2000, 315, sorted);
        else model_ = &form_.add<wendrix::ListBox>("lst", 0, 0, 2000, 2000, sorted);
    }
    // Destroying the parent destroys its child real_ with it, so the control needs no call of its
    // own.
    ~Pair() { DestroyWindow(parent_); }
    // A copy would share the window handles and destroy the same parent twice, and its model_
    // would still point at the control of the other form.
    Pair(const Pair&) = delete;
    Pair& operator=(const Pair&) = delete;

    // One message to both controls; a difference in the answers or in the state after it is
    // recorded with the message that caused it.
    void send(const char* name, UINT msg, WPARAM wParam, const std::string* text = nullptr) {
        // The model gets the UTF-8 bytes as they are, while the real control gets a UTF-16 copy.
        // Without a text both get 0, which differs from a pointer to an empty string.
        const LPARAM lParam = text ? reinterpret_cast<LPARAM>(text->c_str()) : 0;
        // Kept in a local variable because the real control reads through this pointer while
        // SendMessageW runs; the call returns only when the message has been handled.
        const std::wstring wideText = text ? wendrix::win32::wide(*text) : std::wstring();
        const LRESULT real =
            SendMessageW(real_, msg, wParam, text ? reinterpret_cast<LPARAM>(wideText.c_str()) : 0);
        const wendrix::LRESULT model =
            model_->handleMessage(msg, wParam, static_cast<wendrix::LPARAM>(lParam));
        // The cast to int turns a position such as -1, sent as a huge unsigned WPARAM, back into a
        // readable number: INSERTSTRING(-1, "Inserted").
        std::string what = std::string(name) + "(" + std::to_string(static_cast<int>(wParam)) +
                           (text ? ", " + shown(*text) : std::string()) + ")";
        if (real != model)
            differences_.push_back(what + ": real " + std::to_string(real) + ", model " + std::to_string(model));
        // Done even when the answers agree, because equal return values can hide a different order
        // of items or another selection.
        compareState(what);
    }
    void compareState(const std::string& after) {
        const std::vector<std::string> real = realItems(), model = modelItems();
        if (real != model)
            differences_.push_back("after " + after + ": items real " + join(real) + ", model " + join(model));
        // This message carries no text, so the narrow call answers the same as the wide one.
        // Without a selection the real control answers -1.
        const LRESULT realSel = SendMessageA(real_, combo_ ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
        const auto modelSel = model_->handleMessage(combo_ ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
        if (realSel != modelSel)
            differences_.push_back("after " + after + ": selection real " + std::to_string(realSel) +
                                   ", model " + std::to_string(modelSel));
        if (combo_) {
            // A combo box's window text is that of its edit field. A length of 0, whether the
            // field is empty or the call failed, gives an empty string.
            wchar_t wideField[512] = L"";
            const int n = GetWindowTextW(real_, wideField, 512);
            const std::string field = wendrix::win32::utf8(wideField, static_cast<size_t>(n > 0 ? n : 0));
            // This cast holds only under combo_, as the constructor creates a ComboBox in just
            // that case.
            const std::string& modelText = static_cast<wendrix::ComboBox*>(model_)->text();
            if (field != modelText)
                differences_.push_back("after " + after + ": edit text real " + shown(field) +
                                       ", model " + shown(modelText));
        }
    }
    // The model's count, not the real control's. The tests derive their positions from it, and a
    // differing number of items has by then been recorded by compareState().
    int count() const { return model_->listCount(); }
    const std::vector<std::string>& differences() const { return differences_; }

    // List boxes and combo boxes use different message numbers for the same operation. These
    // methods pick the right one, so that each test is written once for both kinds.
    UINT add() const { return combo_ ? CB_ADDSTRING : LB_ADDSTRING; }
    UINT insert() const { return combo_ ? CB_INSERTSTRING : LB_INSERTSTRING; }
    UINT remove() const { return combo_ ? CB_DELETESTRING : LB_DELETESTRING; }
    UINT findExact() const { return combo_ ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT; }
    UINT find() const { return combo_ ? CB_FINDSTRING : LB_FINDSTRING; }
    UINT select() const { return combo_ ? CB_SELECTSTRING : LB_SELECTSTRING; }
    UINT getCount() const { return combo_ ? CB_GETCOUNT : LB_GETCOUNT; }
    UINT dir() const { return combo_ ? CB_DIR : LB_DIR; }

private:
    static std::string join(const std::vector<std::string>& items) {
        std::string s = "[";
        // A size above 1 means that an item already follows the bracket. This works for an empty
        // first item too, since its quotes count: "a" and an empty text give ["a", ""].
        for (const auto& item : items) s += (s.size() > 1 ? ", " : "") + shown(item);
        return s + "]";
    }
    std::vector<std::string> realItems() const {
        std::vector<std::string> items;
        const auto n = SendMessageW(real_, combo_ ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; ++i) {
            // The length is in UTF-16 units and leaves out the terminating null, which the control
            // writes as well; hence the one extra unit in the buffer, and its absence from the
            // conversion to UTF-8.
            const auto length = SendMessageW(real_, combo_ ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, i, 0);
            std::wstring text(static_cast<size_t>(length) + 1, L'\0');
            SendMessageW(real_, combo_ ? CB_GETLBTEXT : LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
            items.push_back(wendrix::win32::utf8(text.data(), static_cast<size_t>(length)));
        }
        return items;
    }
    std::vector<std::string> modelItems() const {
        std::vector<std::string> items;
        for (const auto& item : model_->items()) items.push_back(item.text);
        return items;
    }

    bool combo_;
    wendrix::Form form_;
    wendrix::ListControl* model_ = nullptr;
    HWND parent_ = nullptr;
    HWND real_ = nullptr;
    std::vector<std::string> differences_;
};

// One difference a line, in the order they were found. The assertions call it only when they fail.
std::string report(const Pair& pair) {
    std::string s;
    for (const auto& d : pair.differences()) s += "\n  " + d;
    return s;
}

struct Kind {
    bool combo;
    bool sorted;
};

class ListDifferential : public testing::TestWithParam<Kind> {};

TEST_P(ListDifferential, AddingAndInsertingPutTheItemsInTheSamePlaces) {
    Pair pair(GetParam().combo, GetParam().sorted);
    for (const std::string& text : kTexts) pair.send("ADDSTRING", pair.add(), 0, &text);
    const std::string empty;
    pair.send("ADDSTRING", pair.add(), 0, &empty);
    const std::string inserted = "Inserted";
    // The positions are computed before the first insertion. With 40 items they are 0, 3, -1, 41,
    // 41, -2 and 45; once the first three have succeeded there are 43 items, so 41 then lies
    // inside the list. -1 means the end, while -2 is no valid position.
    for (int at : {0, 3, -1, pair.count() + 1, pair.count() + 1, -2, pair.count() + 5})
        pair.send("INSERTSTRING", pair.insert(), static_cast<WPARAM>(at), &inserted);
    pair.send("GETCOUNT", pair.getCount(), 0);
    EXPECT_TRUE(pair.differences().empty()) << report(pair);
}

TEST_P(ListDifferential, SearchesFindTheSameItems) {
    Pair pair(GetParam().combo, GetParam().sorted);
    for (const std::string& text : kTexts) pair.send("ADDSTRING", pair.add(), 0, &text);
    const std::string empty;
    pair.send("ADDSTRING", pair.add(), 0, &empty);
    const int n = pair.count();
    // A search begins after the start item and wraps round, and -1 searches from the top. The
    // starts therefore cover the first items, the last two and positions past the end.
    for (int start : {-1, 0, 1, 7, n - 2, n - 1, n, n + 3}) {
        for (const std::string& query : kQueries) {
            pair.send("FINDSTRINGEXACT", pair.findExact(), static_cast<WPARAM>(start), &query);
            pair.send("FINDSTRING", pair.find(), static_cast<WPARAM>(start), &query);
        }
        for (const std::string& query : kLetterQueries)
            pair.send("FINDSTRINGEXACT", pair.findExact(), static_cast<WPARAM>(start), &query);
    }
    EXPECT_TRUE(pair.differences().empty()) << report(pair);
}

TEST_P(ListDifferential, SelectingByPrefixSelectsTheSameItem) {
    Pair pair(GetParam().combo, GetParam().sorted);
    for (const std::string& text : kTexts) pair.send("ADDSTRING", pair.add(), 0, &text);
    // The selection is not cleared between queries, so a query that finds nothing also shows
    // whether both sides treat the earlier selection alike.
    for (const std::string& query : kQueries)
        for (int start : {-1, 2, pair.count() - 1})
            pair.send("SELECTSTRING", pair.select(), static_cast<WPARAM>(start), &query);
    EXPECT_TRUE(pair.differences().empty()) << report(pair);
}

TEST_P(ListDifferential, DeletingAnswersTheItemsLeft) {
    Pair pair(GetParam().combo, GetParam().sorted);
    for (size_t i = 0; i < 6; ++i) pair.send("ADDSTRING", pair.add(), 0, &kTexts[i]);
    // The match ignores letter case, so in the unsorted list "Calculator" selects "calculator" at
    // position 1, which the deletions below then remove while it is selected.
    pair.send("SELECTSTRING", pair.select(), static_cast<WPARAM>(-1), &kTexts[2]);
    // With six items these are 11, -1, 6, 1 and 0: three positions that are out of range, then two
    // deletions that leave four items for the loop to remove from the end.
    for (int at : {pair.count() + 5, -1, pair.count(), 1, 0})
        pair.send("DELETESTRING", pair.remove(), static_cast<WPARAM>(at));
    while (pair.count() > 0) pair.send("DELETESTRING", pair.remove(), static_cast<WPARAM>(pair.count() - 1));
    // The list is empty by now, so this compares how both sides answer a deletion with nothing to
    // delete.
    pair.send("DELETESTRING", pair.remove(), 0);
    pair.send("GETCOUNT", pair.getCount(), 0);
    EXPECT_TRUE(pair.differences().empty()) << report(pair);
}

TEST_P(ListDifferential, DirectoryListingsAddTheSameNames) {
    wine_test::TempDir temp;
    for (const char* name : {"b.txt", "A.txt", "c.DAT", "readme"}) std::ofstream(temp.file(name)) << "x";
    for (const char* name : {"Sub", "zdir"}) CreateDirectoryA(temp.file(name).c_str(), nullptr);
    // Gives the DDL_HIDDEN listing below a file to find.
    SetFileAttributesA(temp.file("c.DAT").c_str(), FILE_ATTRIBUTE_HIDDEN);
    Pair pair(GetParam().combo, GetParam().sorted);
    const std::string all = temp.file("*.*");
    const std::string txt = temp.file("*.txt");
    // The listings pile up in one list without a reset, so names found again are added as
    // duplicates. DDL_EXCLUSIVE restricts a listing to the kinds named; without it, ordinary files
    // are listed too.
    pair.send("DIR", pair.dir(), DDL_DIRECTORY, &all);
    pair.send("DIR", pair.dir(), DDL_READWRITE, &txt);
    pair.send("DIR", pair.dir(), DDL_READWRITE | DDL_DIRECTORY, &txt);
    pair.send("DIR", pair.dir(), DDL_READWRITE | DDL_DIRECTORY, &all);
    pair.send("DIR", pair.dir(), DDL_HIDDEN | DDL_EXCLUSIVE, &all);
    pair.send("DIR", pair.dir(), DDL_DRIVES | DDL_EXCLUSIVE, &all);
    EXPECT_TRUE(pair.differences().empty()) << report(pair);
}

INSTANTIATE_TEST_SUITE_P(Controls, ListDifferential,
                         testing::Values(Kind{false, true}, Kind{false, false}, Kind{true, true},
                                         Kind{true, false}),
                         [](const testing::TestParamInfo<Kind>& info) {
                             // GoogleTest needs a unique name of letters, digits or underscores
                             // for each parameter; Kind{false, true} becomes ListBoxSorted.
                             return std::string(info.param.combo ? "ComboBox" : "ListBox") +
                                    (info.param.sorted ? "Sorted" : "Unsorted");
                         });

}  // namespace
