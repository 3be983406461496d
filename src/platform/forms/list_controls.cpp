// The list box and combo box of the form model: their items, and the Win32 list and combo
// box messages they answer.
#include <algorithm>
#include <cstring>

#include "platform/errors/runtime_error.h"
#include "platform/forms/form_events.h"
#include "platform/forms/forms.h"
#include "platform/os/dir_list.h"
#include "platform/os/text.h"
#include "platform/forms/toolkit.h"
#include "platform/winsys/win_constants.h"
#include "platform/winsys/window_system.h"

namespace wendrix {

using detail::runHandler;

namespace {

// Run-time errors of the toolkit, with the numbers and texts such a toolkit gives them.
[[noreturn]] void invalidArgument() {
    throw RuntimeError(err::kInvalidProcedureCall, "Invalid procedure call or argument");
}
// Thrown by the methods that read or write an existing item; addItem and removeItem throw
// invalidArgument for a bad index, and setListIndex throws invalidValue. The message handlers
// check the range beforehand and answer LB_ERR instead.
[[noreturn]] void invalidIndex() { throw RuntimeError(381, "Invalid property array index"); }
[[noreturn]] void invalidValue() { throw RuntimeError(380, "Invalid property value"); }

// A null lParam counts as an empty text, so an add message then adds an empty item and a find
// message finds nothing.
const char* textArg(LPARAM lParam) {
    const char* s = reinterpret_cast<const char*>(lParam);
    return s ? s : "";
}

// Where LB_DIR and CB_DIR put a name, in a sorted list or not: files first, then directories
// ("[name]"), each group in the list's letter-case-ignored order; drives ("[-x-]") go last.
int directoryGroup(std::string_view name) {
    // Both name[0] and name[1] are read, so a shorter name, even a lone "[", counts as a file.
    if (name.size() < 2 || name[0] != '[') return 0;
    return name[1] == '-' ? 2 : 1;
}
int directoryPosition(const std::vector<ListControl::Item>& items, const std::string& name) {
    // Drives skip the search and are appended, so they stay in the order the listing gives them.
    if (directoryGroup(name) == 2) return static_cast<int>(items.size());
    int min = 0, max = static_cast<int>(items.size());
    // Half-open search over [min, max). With "a.txt", "c.txt", "[bin]" and the new name "b.txt":
    // mid 1 is larger, so max becomes 1; mid 0 is smaller, so min becomes 1; the answer is 1.
    while (min != max) {
        const int mid = (min + max) / 2;
        const std::string& item = items[static_cast<size_t>(mid)].text;
        // The group outweighs the text: a file against a directory gives 0 - 1 = -1 and goes left,
        // whatever the letters are. Texts are compared only within one group.
        int res = directoryGroup(name) - directoryGroup(item);
        if (res == 0) res = text::compareIgnoreCase(name, item);
        if (res == 0) return mid;
        if (res < 0) max = mid;
        else min = mid + 1;
    }
    return max;
}
// Adds the listing; answers the highest index a new name holds (LB_ERR when none came).
LRESULT addDirectoryListing(ListControl& list, const char* fileSpec, UINT fileType) {
    LRESULT last = LB_ERR;
    for (const std::string& name : DirectoryListing(fileSpec, fileType)) {
        const int at = directoryPosition(list.items(), name);
        // The explicit index keeps addItem from using the list's own sort order, which knows
        // nothing of the groups.
        list.addItem(name, at);
        // An insert at or before the highest new name pushes that name down by one. With last 4,
        // an insert at 2 gives 5, and one at 7 gives 7. LB_ERR is -1, so the first name always
        // sets last to its own place.
        last = at <= last ? last + 1 : at;
    }
    return last;
}

LRESULT copyText(const std::string& text, LPARAM lParam) {
    // The caller's buffer must hold the text and its terminating zero, one byte more than the
    // length answered. With a null buffer nothing is copied and the length is still answered.
    if (char* buffer = reinterpret_cast<char*>(lParam)) {
        std::memcpy(buffer, text.c_str(), text.size() + 1);
    }
    return static_cast<LRESULT>(text.size());
}

}  // namespace

// ---------------------------------------------------------------------------------------
ListControl::ListControl(Form& form, std::string name, Kind kind, int left, int top, int width,
                         int height, bool sorted)
    : Control(form, std::move(name), kind, left, top, width, height), sorted_(sorted) {}

const std::string& ListControl::list(int index) const {
    if (index < 0 || index >= listCount()) invalidIndex();
    return items_[static_cast<size_t>(index)].text;
}
// The new text stays at its index even in a sorted list, so the items can end up out of order;
// addItems tests for that. The item's data and selected flag are kept.
void ListControl::setList(int index, const std::string& text) {
    if (index < 0 || index >= listCount()) invalidIndex();
    items_[static_cast<size_t>(index)].text = text;
    itemsChanged();
}
LONG ListControl::itemData(int index) const {
    if (index < 0 || index >= listCount()) invalidIndex();
    return items_[static_cast<size_t>(index)].data;
}
void ListControl::setItemData(int index, LONG data) {
    if (index < 0 || index >= listCount()) invalidIndex();
    items_[static_cast<size_t>(index)].data = data;
}

// Where a sorted list puts a new text: the binary search of the Win32 list controls, which
// compares letter case ignored and, meeting an equal text, inserts before it.
int ListControl::compareItems(const std::string& a, const std::string& b) { return text::compareIgnoreCase(a, b); }

// With "a", "b", "b", "b", "c" and a new "b", the first mid is 2 and already equal, so the text
// goes to index 2, inside the run and not at its front. addItems has to reproduce these exact
// steps.
int ListControl::insertPosition(const std::string& text) const {
    if (!sorted_) return listCount();
    // Inclusive bounds: with duplicates, which equal item the search meets decides the place.
    int min = 0, max = listCount() - 1;
    while (min <= max) {
        const int mid = (min + max) / 2;
        const int res = compareItems(text, items_[static_cast<size_t>(mid)].text);
        if (res == 0) return mid;
        if (res < 0) max = mid - 1;
        else min = mid + 1;
    }
    // No equal item was met: in an ordered list min is now the first larger item, or the count if
    // there is none. An empty list gives 0.
    return min;
}

// Does not check the index: callers must pass 0 to listCount(). It answers the index so that the
// add and insert messages can return it directly.
int ListControl::insertAt(int index, const std::string& text) {
    items_.insert(items_.begin() + index, Item{text, 0, false});
    // The selection follows its item, not its number: with item 2 selected, an insert at 2 makes
    // it 3. No selection, -1, is below every valid index and stays.
    if (listIndex_ >= index) ++listIndex_;
    newIndex_ = index;
    itemsChanged();
    return index;
}

void ListControl::addItem(const std::string& text, std::optional<int> index) {
    // An index equal to listCount() is valid and appends. A given index overrides the sort order.
    if (index && (*index < 0 || *index > listCount())) invalidArgument();
    insertAt(index ? *index : insertPosition(text), text);
}

// The sorted insert's binary search meets the run of items equal to the new text (those
// from index `less` on, `equal` of them) at a place that depends only on where the run lies
// in the list: so one sort of all the texts, and for each new text the number of smaller
// and equal items so far (a Fenwick tree over the distinct texts), give every place the
// inserts one after another would give, without moving the list for each.
void ListControl::addItems(const std::vector<std::string>& texts) {
    if (texts.empty()) return;
    // The shortcut below holds only if the present items are in order, since it derives each
    // search step from counts of smaller and equal items and never looks at the list.
    bool inOrder = sorted_;
    for (size_t i = 1; inOrder && i < items_.size(); ++i)
        inOrder = compareItems(items_[i - 1].text, items_[i].text) <= 0;
    if (!inOrder) {  // unsorted, or made out of order by SetList or an insert at an index
        for (const std::string& t : texts) {
            const int at = insertPosition(t);
            // The same steps as insertAt, but without a change notice for each text; one notice
            // follows the loop.
            items_.insert(items_.begin() + at, Item{t, 0, false});
            if (listIndex_ >= at) ++listIndex_;
            newIndex_ = at;
        }
        itemsChanged();
        return;
    }
    // Every item, the old ones first: ids 0..old-1 in list order, then the new texts.
    const size_t old = items_.size(), total = old + texts.size();
    auto textOf = [&](size_t id) -> const std::string& { return id < old ? items_[id].text : texts[id - old]; };
    std::vector<size_t> byText(total);
    for (size_t i = 0; i < total; ++i) byText[i] = i;
    std::stable_sort(byText.begin(), byText.end(),
                     [&](size_t a, size_t b) { return compareItems(textOf(a), textOf(b)) < 0; });
    std::vector<size_t> group(total);  // the rank of each item's text among the distinct texts
    size_t groups = 0;
    for (size_t k = 0; k < total; ++k) {
        // After the sort equal texts are neighbours, so a new rank starts wherever two neighbours
        // differ.
        if (k > 0 && compareItems(textOf(byText[k - 1]), textOf(byText[k])) != 0) ++groups;
        group[byText[k]] = groups;
    }
    // Turns the highest rank into the number of distinct texts; total is at least 1 here because
    // empty input returned earlier.
    ++groups;
    std::vector<int> tree(groups + 1, 0);  // Fenwick tree: items so far in each group
    auto add = [&](size_t g) {
        // The tree counts from 1, hence g + 1. The term i & (~i + 1) is the lowest set bit of i:
        // from 6 it is 2, so adding goes on to 8, while the sum below goes from 6 to 4 and then
        // stops at 0.
        for (size_t i = g + 1; i <= groups; i += i & (~i + 1)) ++tree[i];
    };
    auto before = [&](size_t g) {  // items so far in the groups below g
        int sum = 0;
        for (size_t i = g; i > 0; i -= i & (~i + 1)) sum += tree[i];
        return sum;
    };
    // For each rank, the ids of its items in their list order; joined in rank order these lists
    // form the whole list at any moment.
    std::vector<std::vector<size_t>> members(groups);
    for (size_t id = 0; id < old; ++id) {
        members[group[id]].push_back(id);
        add(group[id]);
    }
    int count = static_cast<int>(old);
    for (size_t id = old; id < total; ++id) {
        const size_t g = group[id];
        const int less = before(g), equal = static_cast<int>(members[g].size());
        // Replays insertPosition without comparing texts: indexes below less hold smaller items,
        // the next equal ones hold equal items, and the rest hold larger ones. With less 1, equal
        // 3 and count 5, mid is 2, so at is 2. The bounds and the rounding must stay the same as
        // in insertPosition.
        int min = 0, max = count - 1, at = -1;
        while (min <= max) {
            const int mid = (min + max) / 2;
            if (mid < less) min = mid + 1;
            else if (mid >= less + equal) max = mid - 1;
            else {
                at = mid;
                break;
            }
        }
        // Without equal items the search ends with min at less, so the offset into the empty group
        // below is 0.
        if (at < 0) at = min;
        // Turns the list index into a place inside the group: at 2 with less 1 puts the id between
        // the first and second equal items.
        members[g].insert(members[g].begin() + (at - less), id);
        add(g);
        ++count;
    }
    std::vector<Item> merged;
    merged.reserve(total);
    int selected = -1, last = -1;
    for (const auto& m : members) {
        for (size_t id : m) {
            // Notes where the selected item lands, since listIndex_ still holds its old index.
            if (id < old && static_cast<int>(id) == listIndex_) selected = static_cast<int>(merged.size());
            // The last text given is the one whose index a series of single inserts would leave in
            // newIndex_.
            if (id == total - 1) last = static_cast<int>(merged.size());
            // Moving the old items keeps their data and selected flags. Their texts are gone from
            // items_ afterwards, so textOf must not be used from here on.
            merged.push_back(id < old ? std::move(items_[id]) : Item{texts[id - old], 0, false});
        }
    }
    items_ = std::move(merged);
    if (listIndex_ >= 0) listIndex_ = selected;
    newIndex_ = last;
    itemsChanged();
}

void ListControl::removeItem(int index) {
    if (index < 0 || index >= listCount()) invalidArgument();
    items_.erase(items_.begin() + index);
    // Removing the selected item leaves no selection; it does not pass to a neighbour. A selected
    // item further down moves up by one index.
    if (listIndex_ == index) listIndex_ = -1;
    else if (listIndex_ > index) --listIndex_;
    itemsChanged();
}

void ListControl::clear() {
    items_.clear();
    listIndex_ = -1;
    itemsChanged();
}

// Accepts -1 for no selection. Exactly the item at index ends up flagged, so flags set earlier in
// a multi-select list are cleared too.
void ListControl::setListIndex(int index) {
    if (index < -1 || index >= listCount()) invalidValue();
    listIndex_ = index;
    for (int i = 0; i < listCount(); ++i) items_[static_cast<size_t>(i)].selected = (i == index);
    changed(Prop::Selection);
}

// While WM_SETREDRAW has switched redrawing off, item changes are stored but not announced.
// Selection and text changes do not pass through here and are still announced.
void ListControl::itemsChanged() {
    if (redraw_) changed(Prop::Items);
}

// The search of LB_FINDSTRING(EXACT) and CB_FINDSTRING(EXACT): from the item after `start`
// (the first when start is -1 or past the end), round the whole list once.
LRESULT ListControl::findString(int start, const char* text, bool exact) const {
    // The text must not be null; the message handlers ensure this through textArg.
    const int n = listCount();
    if (n == 0 || !*text) return LB_ERR;  // an empty text matches nothing
    // A prefix also matches the name inside a directory ("[name]") or drive ("[-x-]") entry.
    auto prefixOf = [text](std::string_view item) {
        // For example "bin" matches "[bin]" by skipping one character, and "c" matches "[-c-]" by
        // skipping two.
        if (text::startsWithIgnoreCase(item, text)) return true;
        if (item.size() < 2 || item[0] != '[') return false;
        return text::startsWithIgnoreCase(item.substr(1), text) ||
               (item[1] == '-' && text::startsWithIgnoreCase(item.substr(2), text));
    };
    // With 4 items and start 1 the order is 2, 3, 0, 1, so the start item itself is tried last. A
    // start at the last item wraps to the first.
    const int first = (start < 0 || start >= n - 1) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (first + k) % n;
        const std::string& item = items_[static_cast<size_t>(i)].text;
        // The exact search compares the whole item, so a directory must be given with its
        // brackets.
        if (exact ? text::equalsIgnoreCase(item, text) : prefixOf(item)) return i;
    }
    return LB_ERR;
}

// The fallback for messages that ListBox and ComboBox do not handle themselves; anything but
// WM_SETREDRAW answers 0.
LRESULT ListControl::handleMessage(UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_SETREDRAW) {
        redraw_ = wParam != 0;
        changed(Prop::Redraw);
        return 0;
    }
    return 0;
}

// Serves list box and combo box alike: LB_ERR and CB_ERR are both -1, so one error answer fits
// both.
LRESULT ListControl::itemMessage(ItemMessage message, WPARAM wParam, LPARAM lParam) {
    const int n = listCount();
    // WPARAM is unsigned; going through the signed LRESULT turns a passed -1 back into -1, which
    // Insert and the searches rely on.
    const auto index = static_cast<int>(static_cast<LRESULT>(wParam));
    const bool inList = index >= 0 && index < n;
    switch (message) {
    case ItemMessage::Add: return insertAt(insertPosition(textArg(lParam)), textArg(lParam));
    case ItemMessage::Insert: {
        // An index of -1 appends. Unlike Add, this message ignores the sort order.
        const int at = index == -1 ? n : index;
        if (at < 0 || at > n) return LB_ERR;
        return insertAt(at, textArg(lParam));
    }
    case ItemMessage::Delete:
        if (!inList) return LB_ERR;
        removeItem(index);
        // Counted anew, because n was taken before the removal.
        return listCount();
    case ItemMessage::Reset: clear(); return 0;
    case ItemMessage::Count: return n;
    case ItemMessage::FindExact: return findString(index, textArg(lParam), true);
    case ItemMessage::Find: return findString(index, textArg(lParam), false);
    case ItemMessage::GetText:
        return inList ? copyText(items_[static_cast<size_t>(index)].text, lParam) : LB_ERR;
    case ItemMessage::GetTextLength:
        return inList ? static_cast<LRESULT>(items_[static_cast<size_t>(index)].text.size()) : LB_ERR;
    // Stored data of -1 looks the same to the caller as the error answer.
    case ItemMessage::GetData: return inList ? items_[static_cast<size_t>(index)].data : LB_ERR;
    case ItemMessage::SetData:
        if (!inList) return LB_ERR;
        items_[static_cast<size_t>(index)].data = static_cast<LONG>(lParam);
        return 1;
    // Here wParam carries the file type flags, not an index.
    case ItemMessage::Dir: return addDirectoryListing(*this, textArg(lParam), static_cast<UINT>(wParam));
    }
    return LB_ERR;
}

// ---------------------------------------------------------------------------------------
ListBox::ListBox(Form& form, std::string name, int left, int top, int width, int height,
                 bool sorted)
    : ListControl(form, std::move(name), Kind::ListBox, left, top, width, height, sorted) {}

bool ListBox::selected(int index) const {
    if (index < 0 || index >= listCount()) invalidIndex();
    return items_[static_cast<size_t>(index)].selected;
}

void ListBox::setSelected(int index, bool value) {
    if (index == -1) {
        // Every item, as LB_SETSEL takes the index -1.
        for (auto& item : items_) item.selected = value && multiSelect_ != 0;
        // Selecting all items leaves listIndex_ where it was; only clearing them, or a
        // single-select list, resets it.
        if (!value || multiSelect_ == 0) listIndex_ = -1;
        changed(Prop::Selection);
        return;
    }
    if (index < 0 || index >= listCount()) invalidIndex();
    // With single selection the flags follow listIndex_, so both are changed through setListIndex.
    // Deselecting an item that is not the selected one does nothing.
    if (multiSelect_ == 0) {
        if (value) setListIndex(index);
        else if (listIndex_ == index) setListIndex(-1);
        return;
    }
    items_[static_cast<size_t>(index)].selected = value;
    // Set even when the item is being deselected, so with multiple selection listIndex_ is the
    // item last touched and not necessarily a selected one.
    listIndex_ = index;
    changed(Prop::Selection);
}

void ListBox::setTopIndex(int index) {
    // An empty list gives 0; the inner max keeps the upper bound from falling below the lower one,
    // which std::clamp does not allow.
    topIndex_ = std::clamp(index, 0, std::max(0, listCount() - 1));
    changed(Prop::Other);
}

LRESULT ListBox::handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    using M = ItemMessage;
    const int n = listCount();
    const auto index = static_cast<int>(static_cast<LRESULT>(wParam));
    switch (msg) {
    case LB_ADDSTRING: return itemMessage(M::Add, wParam, lParam);
    case LB_INSERTSTRING: return itemMessage(M::Insert, wParam, lParam);
    case LB_DELETESTRING: return itemMessage(M::Delete, wParam, lParam);
    case LB_RESETCONTENT:
        // clear() does not touch the scroll position, so it is reset here.
        topIndex_ = 0;
        return itemMessage(M::Reset, wParam, lParam);
    case LB_GETCOUNT: return itemMessage(M::Count, wParam, lParam);
    case LB_FINDSTRINGEXACT: return itemMessage(M::FindExact, wParam, lParam);
    case LB_FINDSTRING: return itemMessage(M::Find, wParam, lParam);
    case LB_GETTEXT: return itemMessage(M::GetText, wParam, lParam);
    case LB_GETTEXTLEN: return itemMessage(M::GetTextLength, wParam, lParam);
    case LB_GETITEMDATA: return itemMessage(M::GetData, wParam, lParam);
    case LB_SETITEMDATA: return itemMessage(M::SetData, wParam, lParam);
    case LB_DIR: return itemMessage(M::Dir, wParam, lParam);
    case LB_GETTOPINDEX: return topIndex_;
    case LB_SETTOPINDEX:
        // On an empty list any index from 0 up is accepted, and setTopIndex then brings it to 0.
        if (index < 0 || (n > 0 && index >= n)) return LB_ERR;
        setTopIndex(index);
        return 0;
    case LB_GETITEMHEIGHT: return itemHeightPixels_;
    case LB_SETHORIZONTALEXTENT:
        horizontalExtent_ = static_cast<int>(wParam);
        changed(Prop::Other);
        return 0;
    case LB_GETHORIZONTALEXTENT: return horizontalExtent_;
    case LB_SELECTSTRING: {
        if (multiSelect_ != 0) return LB_ERR;
        const LRESULT found = findString(index, textArg(lParam), false);
        if (found != LB_ERR) {
            setListIndex(static_cast<int>(found));
            // Scrolls up only: an item above the visible top becomes the top, and one further down
            // leaves the top unchanged.
            if (found < topIndex_) setTopIndex(static_cast<int>(found));
        }
        return found;
    }
    case LB_GETCURSEL: return listIndex_;
    case LB_SETCURSEL:
        if (multiSelect_ != 0) return LB_ERR;
        if (index < -1 || index >= n) return LB_ERR;
        setListIndex(index);
        // Passing -1 clears the selection and still answers LB_ERR, as LB_SETCURSEL does in Win32.
        return index == -1 ? LB_ERR : index;
    case LB_GETSEL:
        if (index < 0 || index >= n) return LB_ERR;
        return items_[static_cast<size_t>(index)].selected ? 1 : 0;
    case LB_SETSEL: {
        if (multiSelect_ == 0) return LB_ERR;
        // LB_SETSEL takes the item in lParam and the on/off flag in wParam, so index above is not
        // used for it.
        const int target = static_cast<int>(lParam);
        if (target < -1 || target >= n) return LB_ERR;
        setSelected(target, wParam != 0);
        return 0;
    }
    default: return ListControl::handleMessage(msg, wParam, lParam);
    }
}

// A click toggles the item in a multi-select list and selects it otherwise. The state changes
// before onClick runs, so the handler sees the new selection.
void ListBox::userSelect(int index) {
    if (index < 0 || index >= listCount()) return;
    if (multiSelect_ != 0) setSelected(index, !items_[static_cast<size_t>(index)].selected);
    else setListIndex(index);
    runHandler(form(), onClick);
}
void ListBox::userDoubleClick() { runHandler(form(), onDblClick); }
void ListBox::userKeyDown(int keyCode, int shift) { runHandler(form(), onKeyDown, keyCode, shift); }
void ListBox::userMouseUp(int button, int shift, double x, double y) {
    runHandler(form(), onMouseUp, button, shift, x, y);
}

// ---------------------------------------------------------------------------------------
ComboBox::ComboBox(Form& form, std::string name, int left, int top, int width, int height,
                   bool sorted)
    : ListControl(form, std::move(name), Kind::ComboBox, left, top, width, height, sorted) {}

// Changes the edit text only; listIndex_ stays, so callers that choose an item must set both.
void ComboBox::setText(const std::string& text) {
    text_ = text;
    changed(Prop::Text);
}

LRESULT ComboBox::handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    using M = ItemMessage;
    const int n = listCount();
    const auto index = static_cast<int>(static_cast<LRESULT>(wParam));
    switch (msg) {
    case CB_ADDSTRING: return itemMessage(M::Add, wParam, lParam);
    case CB_INSERTSTRING: return itemMessage(M::Insert, wParam, lParam);
    case CB_DELETESTRING: return itemMessage(M::Delete, wParam, lParam);
    case CB_RESETCONTENT:
        setText("");  // the edit field empties with the list
        return itemMessage(M::Reset, wParam, lParam);
    case CB_GETCOUNT: return itemMessage(M::Count, wParam, lParam);
    case CB_FINDSTRINGEXACT: return itemMessage(M::FindExact, wParam, lParam);
    case CB_FINDSTRING: return itemMessage(M::Find, wParam, lParam);
    case CB_GETLBTEXT: return itemMessage(M::GetText, wParam, lParam);
    case CB_GETLBTEXTLEN: return itemMessage(M::GetTextLength, wParam, lParam);
    case CB_GETITEMDATA: return itemMessage(M::GetData, wParam, lParam);
    case CB_SETITEMDATA: return itemMessage(M::SetData, wParam, lParam);
    case CB_DIR: return itemMessage(M::Dir, wParam, lParam);
    case CB_SELECTSTRING: {
        const LRESULT found = findString(index, textArg(lParam), false);
        if (found != CB_ERR) {
            setListIndex(static_cast<int>(found));
            // Takes the item's full text with its own letter case, not the prefix that was
            // searched for.
            setText(items_[static_cast<size_t>(found)].text);
        }
        return found;
    }
    case CB_GETCURSEL: return listIndex_;
    case CB_SETCURSEL:
        if (index < -1 || index >= n) return CB_ERR;
        setListIndex(index);
        // Clearing the selection with -1 also empties the edit text.
        setText(index >= 0 ? items_[static_cast<size_t>(index)].text : std::string());
        return index == -1 ? CB_ERR : index;
    default: return ListControl::handleMessage(msg, wParam, lParam);
    }
}

// Typing runs onChange and leaves the selected index as it was, even if the text no longer matches
// that item.
void ComboBox::userEdit(const std::string& text) {
    setText(text);
    runHandler(form(), onChange);
}
// Picking runs onClick but not onChange, although the text changes too. Index and text are both
// set before the handler runs.
void ComboBox::userPick(int index) {
    if (index < 0 || index >= listCount()) return;
    setListIndex(index);
    setText(items_[static_cast<size_t>(index)].text);
    runHandler(form(), onClick);
}

}  // namespace wendrix
