#include "support/window_system_contract.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include "platform/winsys/win_constants.h"

namespace wendrix::contract {

void WindowSystemContract::SetUp() {
    backend_ = GetParam().make();
    // The skip ends SetUp and keeps the test body from running, but TearDown is still called,
    // which is why it checks for a backend itself.
    if (!backend_.windows) GTEST_SKIP() << "no " << GetParam().name << " desktop here";
    ASSERT_TRUE(backend_.driver) << "a backend under test comes with its desktop driver";
}

void WindowSystemContract::TearDown() {
    if (!backend_.windows) return;
    // Own windows are destroyed first, while the backend that made them still exists; the driver
    // goes next and the backend last.
    for (HWND h : own_) backend_.windows->DestroyOwnWindow(h);
    own_.clear();
    backend_.driver.reset();  // closes the foreign windows still open
    backend_.windows.reset();
}

std::string WindowSystemContract::unique(const std::string& base) {
    // Shared by all cases in the process, so a title is not used twice even if a window of an
    // earlier case is slow to go: "Contract A" may become "Contract A 1" and later "Contract A 2".
    static int counter = 0;
    return base + " " + std::to_string(++counter);
}

HWND WindowSystemContract::ownWindow(const std::string& caption, bool visible) {
    const HWND h = ws().CreateOwnWindow(caption);
    EXPECT_NE(h, 0u) << "CreateOwnWindow(\"" << caption << "\")";
    // A failed creation is reported above but not recorded, so TearDown does not try to destroy
    // handle 0. The window is announced to the driver as hidden first, and showOwn announces the
    // change if it is to be visible.
    if (h) {
        own_.push_back(h);
        driver().watch(h, false);
    }
    if (h && visible) showOwn(h, true);
    return h;
}

void WindowSystemContract::showOwn(HWND window, bool visible) {
    ws().SetOwnWindowVisible(window, visible);
    driver().watch(window, visible);
}

std::vector<HWND> WindowSystemContract::walk(HWND start) {
    std::vector<HWND> out;
    // The start window only gives access to the list: the walk begins at the first top-level
    // window, not at start, so windows above start are met too.
    for (HWND h = ws().GetWindow(start, GW_HWNDFIRST); h; h = ws().GetWindow(h, GW_HWNDNEXT)) {
        out.push_back(h);
        // Checked after the push, so an endless walk returns 100001 handles, one more than the
        // limit that the first walk case asserts.
        if (out.size() > 100000) break;  // a walk that never ends fails its case
    }
    return out;
}

// The index in the walk, where 0 is the uppermost window and a smaller number means higher up. A
// missing window gives -1, which would compare as above everything, so callers that need the
// window present test for >= 0 first.
long WindowSystemContract::position(const std::vector<HWND>& walked, HWND window) {
    auto it = std::find(walked.begin(), walked.end(), window);
    return it == walked.end() ? -1 : static_cast<long>(it - walked.begin());
}

// Asks in three ways that have to agree: the visibility flag, the walk and the lookup by title.
// The lookup may return any window with that title, so this says something about the given one
// only when its title is unique.
bool WindowSystemContract::shownInWalk(HWND window) {
    return ws().IsWindowVisible(window) != 0 && position(walk(window), window) >= 0 &&
           ws().FindWindowA(nullptr, title(window).c_str()) != 0;
}

std::string WindowSystemContract::title(HWND window) {
    const int length = ws().GetWindowTextLengthA(window);
    // One byte more than the length for the NUL: a title "abc" has length 3, gets a buffer of 4
    // and is cut back to the 3 bytes copied. A negative length counts as 0, so the buffer has at
    // least one byte.
    std::string buffer(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    const int copied = ws().GetWindowTextA(window, buffer.data(), length + 1);
    // Cut to what was copied, not to the announced length, so a backend whose two answers differ
    // yields a title that fails the comparison.
    buffer.resize(static_cast<size_t>(std::max(copied, 0)));
    return buffer;
}

namespace {

std::string upper(const std::string& s) {
    std::string out = s;
    // toupper is undefined for negative values other than EOF, and a plain char holding a UTF-8
    // byte above 127 can be negative, hence the cast.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}
std::string lower(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string describe(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

// Where the windows are in a walk, for failure messages.
std::string positions(const std::vector<HWND>& walked, std::initializer_list<HWND> windows) {
    std::string out = std::to_string(walked.size()) + " windows;";
    for (HWND h : windows) {
        auto it = std::find(walked.begin(), walked.end(), h);
        out += " " + std::to_string(h) + " at " +
               (it == walked.end() ? std::string("none") : std::to_string(it - walked.begin()));
    }
    return out;
}

// An empty prefix fits any text, which the one-byte buffer in the title case needs.
bool isPrefix(const std::string& prefix, const std::string& whole) {
    return prefix.size() <= whole.size() && whole.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// --- the walk ------------------------------------------------------------------------------

TEST_P(WindowSystemContract, TheWalkMeetsEveryTopLevelWindowOnceAndEnds) {
    const HWND start = ownWindow(unique("Contract start"), false);
    const HWND shown = driver().open(unique("Contract shown"), true);
    const HWND hidden = driver().open(unique("Contract hidden"), false);

    const auto walked = walk(start);
    ASSERT_LE(walked.size(), 100000u) << "the walk does not end";
    for (HWND h : {start, shown, hidden}) {
        EXPECT_EQ(std::count(walked.begin(), walked.end(), h), 1) << "window 0x" << std::hex << h;
    }
    EXPECT_EQ(ws().GetWindow(walked.back(), GW_HWNDNEXT), 0u);  // 0 after the last

    // GW_HWNDFIRST from any top-level window starts the same walk. A compositor may still be
    // stacking the windows just opened (GNOME Shell, under load): the two walks are taken
    // again, side by side, until the desktop holds still (two seconds at most).
    auto ours = [&](const std::vector<HWND>& w) {
        std::vector<HWND> out;
        for (HWND h : w)
            if (h == start || h == shown || h == hidden) out.push_back(h);
        return out;
    };
    std::vector<HWND> fromStart = ours(walked), fromOther = ours(walk(shown));
    for (int round = 0; round < 20 && fromOther != fromStart; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        fromStart = ours(walk(start));
        fromOther = ours(walk(shown));
    }
    EXPECT_EQ(fromOther, fromStart);
    EXPECT_EQ(ws().GetWindow(start, 99), 0u);  // no such command
}

TEST_P(WindowSystemContract, ARaisedWindowComesFirstInTheWalk) {
    const HWND start = ownWindow(unique("Contract start"), false);
    const HWND a = driver().open(unique("Contract A"), true);
    const HWND b = driver().open(unique("Contract B"), true);
    // Raises a and then b. Whichever of them was on top after opening, at least one round has to
    // change the order, so a backend that ignores the raise cannot pass both.
    for (auto [upper, lowerOne] : {std::pair{a, b}, std::pair{b, a}}) {
        EXPECT_NE(ws().BringWindowToTop(upper), 0);
        // The raise has to report success on a backend without a stacking order too; only the
        // resulting order is left out there.
        if (!can().stackingOrder) continue;
        // C++17 does not let a lambda capture structured bindings, so they are copied into u and
        // l. The walk is made anew at each poll because the window manager may restack later.
        EXPECT_TRUE(driver().settle([&, u = upper, l = lowerOne] {
            const auto w = walk(start);
            return position(w, u) >= 0 && position(w, u) < position(w, l);
        })) << "0x" << std::hex << upper << " is not above 0x" << lowerOne;
    }
    EXPECT_EQ(ws().BringWindowToTop(0), 0);
}

TEST_P(WindowSystemContract, OfTwoWindowsWithOneTitleFindWindowGivesTheUpperOne) {
    const std::string twin = unique("Contract twin");
    const HWND a = driver().open(twin, true);
    const HWND b = driver().open(twin, true);
    // Each twin is raised once, so a lookup that sticks to the first or the last window opened
    // fails one of the rounds.
    for (HWND upper : {a, b}) {
        ws().BringWindowToTop(upper);
        if (can().stackingOrder) {
            EXPECT_TRUE(driver().settle([&] { return ws().FindWindowA(nullptr, twin.c_str()) == upper; }));
        } else {
            // Without a known stacking order neither twin is the upper one, so either is a right
            // answer.
            const HWND found = ws().FindWindowA(nullptr, twin.c_str());
            EXPECT_TRUE(found == a || found == b);
        }
    }
}

// --- titles --------------------------------------------------------------------------------

struct TitleCase {
    // Put into the trace, so a failure names the row it came from.
    const char* name;
    std::string title;
    std::string otherCase;  // the same title in another letter case
    // An ASCII title has to be read exactly on every backend, the others only where
    // can().unicodeTitles is set.
    bool ascii;
};

// The Latin row also changes letters outside ASCII, such as Ä to ä and ü to Ü, so folding ASCII
// alone is not enough for it; ß is the same in both spellings. The CJK and emoji rows differ in
// ASCII letters only.
const TitleCase kTitles[] = {
    {"ASCII", "Contract Report 7", "cONTRACT rEPORT 7", true},
    {"Latin", "Contract Ärger über Größe", "CONTRACT äRGER ÜBER GRÖßE", false},
    {"CJK and dash", "Contract 日本語 – テスト", "contract 日本語 – テスト", false},
    {"Emoji", "Contract 🎉 Party", "CONTRACT 🎉 PARTY", false},
};

TEST_P(WindowSystemContract, TitlesAreReadWholeCopiedTruncatedAndFoundInAnyLetterCase) {
    for (const TitleCase& c : kTitles) {
        SCOPED_TRACE(c.name);
        const std::string title = c.title + " " + unique("#");
        // Takes the ending over from title, for another call of unique() would give another number
        // and the lookup could not match. With "Contract Report 7 # 12" the first 18 characters
        // are dropped, the title's 17 and the space, which leaves "# 12".
        const std::string otherCase = c.otherCase + " " + title.substr(c.title.size() + 1);
        const HWND h = driver().open(title, true);
        const int length = ws().GetWindowTextLengthA(h);
        // Filled with a byte other than NUL and longer than needed, so a missing NUL shows as
        // extra characters. In a zeroed buffer the text would seem to end correctly by itself.
        std::string buffer(static_cast<size_t>(std::max(length, 0)) + 8, '\x7F');
        const int copied = ws().GetWindowTextA(h, buffer.data(), length + 1);

        if (c.ascii || can().unicodeTitles) {
            EXPECT_EQ(length, static_cast<int>(title.size()));
            EXPECT_EQ(copied, length);
            EXPECT_EQ(std::string(buffer.c_str()), title);  // NUL right after the text
            EXPECT_EQ(ws().FindWindowA(nullptr, title.c_str()), h);
            EXPECT_EQ(ws().FindWindowA(nullptr, otherCase.c_str()), h);
        } else {
            EXPECT_GT(length, 0);
            EXPECT_GT(copied, 0);
        }

        // A buffer too small: at most maxCount - 1 bytes of the title and a NUL.
        for (int maxCount : {4, 2, 1}) {
            // Filled afresh for each size, so a NUL from the previous round cannot pass for one
            // written now.
            char small[8];
            std::memset(small, '\x7F', sizeof small);
            const int n = ws().GetWindowTextA(h, small, maxCount);
            EXPECT_GE(n, 0);
            EXPECT_LE(n, maxCount - 1) << "maxCount " << maxCount;
            // The checks above do not stop the test, so a wrong count has to be kept from being
            // used as an index into the small array.
            if (n >= 0 && n < maxCount) {
                EXPECT_EQ(small[n], '\0') << "maxCount " << maxCount;
                EXPECT_TRUE(isPrefix(std::string(small, static_cast<size_t>(n)), buffer.c_str()));
            }
            // An ASCII title has to fill the buffer: all rows begin with "Contract", so maxCount 4
            // gives "Con" and 3, maxCount 2 gives "C" and 1, and maxCount 1 gives "" and 0. For
            // the other rows fewer bytes are accepted.
            if (c.ascii) {
                EXPECT_EQ(n, maxCount - 1);
            }
        }
        char untouched = '\x7F';
        EXPECT_EQ(ws().GetWindowTextA(h, &untouched, 0), 0);
        EXPECT_EQ(untouched, '\x7F');  // maxCount 0: nothing written

        // Part of the title is not the title.
        EXPECT_EQ(ws().FindWindowA(nullptr, title.substr(0, title.size() - 1).c_str()), 0u);
        // A longer name does not match either, so the comparison has to cover both strings to
        // their ends.
        EXPECT_EQ(ws().FindWindowA(nullptr, (title + " ").c_str()), 0u);
        driver().destroy(h);
    }
}

TEST_P(WindowSystemContract, AnUntitledWindowHasNoTitle) {
    const HWND h = driver().open("", true);
    EXPECT_EQ(ws().GetWindowTextLengthA(h), 0);
    // Starts as "x", so an empty string afterwards shows that the NUL was really written.
    char buffer[8] = "x";
    EXPECT_EQ(ws().GetWindowTextA(h, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    // An empty name finds an untitled window (the taskbar is looked up so), never a titled one.
    const HWND untitled = ws().FindWindowA(nullptr, "");
    // The desktop may have other untitled windows, so the found one need not be h; it only has to
    // exist and have no title.
    ASSERT_NE(untitled, 0u);
    EXPECT_EQ(ws().GetWindowTextLengthA(untitled), 0);
}

TEST_P(WindowSystemContract, ARetitledWindowIsReadAndFoundByItsNewTitle) {
    const HWND start = ownWindow(unique("Contract start"), false);
    const std::string before = unique("Contract before"), after = unique("Contract after");
    const HWND h = driver().open(before, true);
    const auto walked = walk(start);  // a walk that has read the old title
    ASSERT_GE(position(walked, h), 0);
    EXPECT_EQ(title(h), before);

    // The checks that follow do not wait, so once retitle has returned, an answer from a title
    // kept since the first walk is wrong. The old title must also stop finding the window.
    driver().retitle(h, after);
    EXPECT_EQ(title(h), after);
    EXPECT_EQ(ws().FindWindowA(nullptr, after.c_str()), h);
    EXPECT_EQ(ws().FindWindowA(nullptr, before.c_str()), 0u);
    const auto again = walk(start);
    ASSERT_GE(position(again, h), 0);
    EXPECT_EQ(title(h), after);
}

// --- FindWindowA ---------------------------------------------------------------------------

TEST_P(WindowSystemContract, FindWindowTakesANullClassOrNameAndIgnoresLetterCase) {
    const std::string name = unique("Contract Find Me");
    const std::string cls = driver().className();
    const HWND h = driver().open(name, true);

    EXPECT_EQ(ws().FindWindowA(nullptr, name.c_str()), h);
    EXPECT_EQ(ws().FindWindowA(nullptr, upper(name).c_str()), h);
    EXPECT_EQ(ws().FindWindowA(nullptr, lower(name).c_str()), h);
    EXPECT_EQ(ws().FindWindowA(cls.c_str(), name.c_str()), h);
    EXPECT_EQ(ws().FindWindowA(upper(cls).c_str(), lower(name).c_str()), h);
    EXPECT_EQ(ws().FindWindowA(cls.c_str(), nullptr), h);  // the only window of its class
    EXPECT_EQ(ws().FindWindowA("Contract No Such Class", name.c_str()), 0u);
    EXPECT_EQ(ws().FindWindowA(nullptr, unique("Contract Nobody").c_str()), 0u);
    // With both arguments null every window matches, so the case can only ask for a handle that
    // exists.
    const HWND any = ws().FindWindowA(nullptr, nullptr);
    EXPECT_NE(any, 0u);
    EXPECT_NE(ws().IsWindow(any), 0);

    // A hidden window is found too: unhiding looks it up by its title.
    const std::string hiddenName = unique("Contract Hidden One");
    // Opened after the lookup by class alone, for this window is of the same class and would make
    // that answer ambiguous.
    const HWND hidden = driver().open(hiddenName, false);
    EXPECT_EQ(ws().FindWindowA(nullptr, upper(hiddenName).c_str()), hidden);
    EXPECT_EQ(ws().FindWindowA(cls.c_str(), hiddenName.c_str()), hidden);
}

// --- visibility ----------------------------------------------------------------------------

struct ShowCase {
    // This is the state the window is opened in and also the answer expected from the first
    // ShowWindow, which returns the previous visibility and not success.
    bool visibleBefore;
    int cmdShow;
    bool visibleAfter;
};

// Both commands from both states, so calls that change nothing are covered: hiding a hidden window
// answers 0 and leaves it hidden.
const ShowCase kShows[] = {
    {true, SW_HIDE, false},
    {false, SW_HIDE, false},
    {false, SW_SHOW, true},
    {true, SW_SHOW, true},
};

TEST_P(WindowSystemContract, ShowWindowAnswersThePreviousVisibilityAndTheWalkSeesTheNewOne) {
    const HWND start = ownWindow(unique("Contract start"), false);
    for (const ShowCase& c : kShows) {
        SCOPED_TRACE(std::string(c.visibleBefore ? "visible" : "hidden") + ", ShowWindow " +
                     std::to_string(c.cmdShow));
        // A new window for each row, so that no row starts from the state the row before it left.
        const HWND h = driver().open(unique("Contract show"), c.visibleBefore);
        EXPECT_EQ(ws().IsWindowVisible(h) != 0, c.visibleBefore);
        // In the first row this call answers nonzero, since the window was visible, and the
        // repeated call further down answers 0, since it is hidden by then.
        EXPECT_EQ(ws().ShowWindow(h, c.cmdShow) != 0, c.visibleBefore);
        // At once, for the list is rebuilt right after a hide or unhide: the walk made then
        // never shows the window in its old state. (A window shown a moment ago may be missing
        // from it while the window manager takes it.)
        EXPECT_EQ(ws().IsWindowVisible(h) != 0, c.visibleAfter);
        const auto walked = walk(start);
        if (!c.visibleAfter) {
            EXPECT_GE(position(walked, h), 0);
        }
        // Asked again because the walk in between must not bring the old state back.
        EXPECT_EQ(ws().IsWindowVisible(h) != 0, c.visibleAfter);
        EXPECT_TRUE(driver().settle([&] {
            return position(walk(start), h) >= 0 && (ws().IsWindowVisible(h) != 0) == c.visibleAfter;
        }));
        // A second call answers the new state.
        EXPECT_EQ(ws().ShowWindow(h, c.cmdShow) != 0, c.visibleAfter);
        driver().destroy(h);
    }
    EXPECT_EQ(ws().ShowWindow(0, SW_HIDE), 0);
    EXPECT_EQ(ws().ShowWindow(0, SW_SHOW), 0);
    EXPECT_EQ(ws().IsWindowVisible(0), 0);
}

TEST_P(WindowSystemContract, AHiddenWindowComesBackWithItsTitle) {
    const std::string name = unique("Contract round trip");
    const HWND h = driver().open(name, true);
    // The handle is looked up by title at each step instead of being reused, so the second lookup
    // has to find the window while it is hidden.
    EXPECT_NE(ws().ShowWindow(ws().FindWindowA(nullptr, name.c_str()), SW_HIDE), 0);
    EXPECT_EQ(ws().ShowWindow(ws().FindWindowA(nullptr, name.c_str()), SW_SHOW), 0);
    // The 0 from the unhide would also come from a failed lookup, because ShowWindow on handle 0
    // answers 0 as well. This check shows that the window itself was reached.
    EXPECT_NE(ws().IsWindowVisible(h), 0);
    EXPECT_EQ(title(h), name);
    EXPECT_TRUE(driver().settle([&] { return ws().IsWindowVisible(h) != 0; }));
    EXPECT_NE(ws().ShowWindow(h, SW_SHOW), 0);  // visible already
}

TEST_P(WindowSystemContract, AWindowHiddenByOneRunIsFoundAndShownByALaterRun) {
    const std::string name = unique("Contract hidden at log-in");
    const HWND h = driver().open(name, true);
    EXPECT_NE(ws().ShowWindow(ws().FindWindowA(nullptr, name.c_str()), SW_HIDE), 0);
    // The hide has to be in effect before a later run is made, or the case would have nothing to
    // find.
    ASSERT_TRUE(driver().settle([&] { return ws().IsWindowVisible(h) == 0; }));

    // A later run: one that starts once the desktop has caught up with the hide.
    std::shared_ptr<WindowSystem> later;
    EXPECT_TRUE(driver().settle([&] {
        // Made anew at each poll until one sees the window as hidden. A backend without laterRun
        // stands in for its own later run.
        later = backend_.laterRun ? backend_.laterRun() : backend_.windows;
        return later && later->IsWindowVisible(h) == 0;
    })) << "a later run sees the hidden window as visible";
    // The wait above only records a failure, so this stops the case before a null pointer is used.
    ASSERT_TRUE(later);
    EXPECT_EQ(later->FindWindowA(nullptr, upper(name).c_str()), h);
    // Made by the first backend but used to start the later run's walk, so a handle has to mean
    // the same window to both.
    const HWND start = ownWindow(unique("Contract start"), false);
    bool listedHidden = false;
    // Written out here because walk() asks the first backend, and it is the later run's list that
    // counts. The flag stays false if h is missing from the list as well as if it is listed as
    // visible.
    for (HWND w = later->GetWindow(start, GW_HWNDFIRST); w; w = later->GetWindow(w, GW_HWNDNEXT))
        if (w == h) listedHidden = later->IsWindowVisible(w) == 0;
    EXPECT_TRUE(listedHidden) << "the hidden view of the later run does not list it";
    EXPECT_EQ(later->ShowWindow(h, SW_SHOW), 0);  // it was hidden
    EXPECT_NE(later->IsWindowVisible(h), 0);
    // The first run has to notice the change too, although the other one made it.
    EXPECT_TRUE(driver().settle([&] { return ws().IsWindowVisible(h) != 0 && later->IsWindowVisible(h) != 0; }));
}

// --- a window that is gone -----------------------------------------------------------------

TEST_P(WindowSystemContract, AVanishedWindowGivesZeroEverywhereAndNeverRaises) {
    const HWND start = ownWindow(unique("Contract start"), false);
    const std::string name = unique("Contract soon gone");
    const HWND gone = driver().open(name, true);
    const HWND stays = driver().open(unique("Contract stays"), true);

    // It vanishes in the middle of a walk: the walk goes on to its end.
    HWND w = ws().GetWindow(start, GW_HWNDFIRST);
    ASSERT_NE(w, 0u);
    // The loop below starts from a handle taken before this, so the list changes under a walk
    // already begun, and that handle may even be the destroyed window.
    driver().destroy(gone);
    int steps = 0;
    EXPECT_NO_THROW({
        for (; w && steps < 100000; ++steps) {
            title(w);
            ws().IsWindowVisible(w);
            w = ws().GetWindow(w, GW_HWNDNEXT);
        }
    });
    // Reaching the limit would mean that the broken walk goes in circles.
    EXPECT_LT(steps, 100000);
    const auto after = walk(start);
    EXPECT_EQ(position(after, gone), -1);
    EXPECT_GE(position(after, stays), 0);

    // A destroyed window and handle 0 have to give the same answers, so callers need no separate
    // check for either.
    for (HWND h : {gone, HWND{0}}) {
        SCOPED_TRACE(h ? "a vanished window" : "handle 0");
        // The buffer and pid begin with other values, so the checks tell a cleared output from an
        // untouched one: the text has to become "" and the process id 0. One exception from any
        // call fails the whole block.
        EXPECT_NO_THROW({
            char buffer[16] = "unchanged";
            DWORD pid = 99;
            RECT rect{};
            POINT point{};
            EXPECT_EQ(ws().IsWindow(h), 0);
            EXPECT_EQ(ws().GetWindowTextLengthA(h), 0);
            EXPECT_EQ(ws().GetWindowTextA(h, buffer, sizeof buffer), 0);
            EXPECT_STREQ(buffer, "");
            EXPECT_EQ(ws().IsWindowVisible(h), 0);
            EXPECT_EQ(ws().ShowWindow(h, SW_HIDE), 0);
            EXPECT_EQ(ws().ShowWindow(h, SW_SHOW), 0);
            EXPECT_EQ(ws().BringWindowToTop(h), 0);
            EXPECT_EQ(ws().SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE), 0);
            EXPECT_EQ(ws().GetWindowLongA(h, GWL_HINSTANCE), 0);
            EXPECT_EQ(ws().SetWindowWord(h, GWL_HWNDPARENT, start), 0);
            EXPECT_EQ(ws().GetWindowThreadProcessId(h, &pid), 0u);
            EXPECT_EQ(pid, 0u);
            EXPECT_EQ(ws().GetWindowRect(h, &rect), 0);
            EXPECT_EQ(ws().ScreenToClient(h, &point), 0);
            EXPECT_EQ(ws().MoveWindow(h, 1, 2, 30, 40, 1), 0);
            EXPECT_EQ(ws().SendMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
            EXPECT_EQ(ws().GetWindow(h, GW_HWNDNEXT), 0u);
        });
    }
    EXPECT_EQ(ws().FindWindowA(nullptr, name.c_str()), 0u);
}

// --- the topmost band, position and size ---------------------------------------------------

TEST_P(WindowSystemContract, SetWindowPosPutsAWindowIntoTheTopmostBandAndOutInPlace) {
    // An own window is moved into the topmost band and out again while two foreign windows are
    // raised against it. Their order in the walk shows both which raises have taken effect and
    // whether the band holds.
    const HWND floating = ownWindow(unique("Contract floating"), true);
    const HWND lower = driver().open(unique("Contract lower"), true);
    const HWND witness = driver().open(unique("Contract witness"), true);
    ASSERT_TRUE(driver().settle([&] { return shownInWalk(floating); }));
    RECT before{}, after{};
    ASSERT_NE(ws().GetWindowRect(floating, &before), 0);

    // The two flags make the zero position and size ignored, which the rectangle check at the end
    // relies on.
    EXPECT_NE(ws().SetWindowPos(floating, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE), 0);
    if (can().topmostBand) {
        // Raising other windows leaves it above them (the witness shows the raises are done).
        ws().BringWindowToTop(witness);
        // (Raised again while waiting: under Wine our own window's pending messages may put it
        // back on top once after it left the band.)
        EXPECT_TRUE(driver().settle([&] {
            ws().BringWindowToTop(lower);
            const auto w = walk(floating);
            return position(w, lower) >= 0 && position(w, lower) < position(w, witness);
        }));
        // The witness was raised first and lower after it, so the order must be floating, lower,
        // witness, at 0, 1 and 2 if nothing else is above them. Without the band lower would have
        // come out on top of floating.
        const auto w = walk(floating);
        EXPECT_LT(position(w, floating), position(w, lower))
            << "the topmost window went below: " << positions(w, {floating, lower, witness});
    }
    // Asked for a second time while the window may already be topmost, which has to succeed as
    // well. Both calls have to report success even where can().topmostBand is not set.
    EXPECT_NE(ws().SetWindowPos(floating, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE), 0);
    EXPECT_NE(ws().SetWindowPos(floating, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE), 0);
    if (can().topmostBand) {
        // (Raised again while waiting: under Wine our own window's pending messages may put it
        // back on top once after it left the band.)
        EXPECT_TRUE(driver().settle([&] {
            // The same raise that left lower underneath before has to put it on top now, and that
            // shows the window has left the band.
            ws().BringWindowToTop(lower);
            const auto w = walk(floating);
            return position(w, lower) >= 0 && position(w, lower) < position(w, floating);
        })) << "the window stayed in the topmost band: " << positions(walk(floating), {floating, lower, witness});
    }
    // Entering and leaving the band must not move or resize the window. The wait is there because
    // the desktop may settle the geometry later.
    EXPECT_TRUE(driver().settle([&] { return ws().GetWindowRect(floating, &after) && sameRect(after, before); }))
        << describe(before) << " became " << describe(after);
}

TEST_P(WindowSystemContract, MoveWindowPlacesTheWholeWindowAndGetWindowRectGivesItBack) {
    const HWND own = ownWindow(unique("Contract own mover"), true);
    const HWND foreign = driver().open(unique("Contract mover"), true);
    // Gives the two windows different places: the first goes to 50,60 450,360 and the second to
    // 70,80 470,380, so a rectangle remembered from the first cannot satisfy the second.
    int shift = 0;
    for (HWND h : {own, foreign}) {
        ASSERT_TRUE(driver().settle([&] { return shownInWalk(h); }));
        // A RECT holds the right and bottom edges, while MoveWindow takes a width and height, so
        // 400 and 300 are added to the left and top here.
        const RECT wanted{50 + shift, 60 + shift, 50 + shift + 400, 60 + shift + 300};
        shift += 20;
        EXPECT_NE(ws().MoveWindow(h, wanted.left, wanted.top, 400, 300, 1), 0);
        RECT r{};
        if (can().placement) {
            EXPECT_TRUE(driver().settle([&] { return ws().GetWindowRect(h, &r) && sameRect(r, wanted); }))
                << describe(r) << " instead of " << describe(wanted);
            // Moving nothing changes nothing.
            EXPECT_NE(ws().SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER), 0);
            EXPECT_TRUE(driver().settle([&] { return ws().GetWindowRect(h, &r) && sameRect(r, wanted); }));
        } else {
            // Where the desktop decides on placement, the rectangle only has to be readable and
            // not empty.
            EXPECT_NE(ws().GetWindowRect(h, &r), 0);
            EXPECT_GT(r.right, r.left);
            EXPECT_GT(r.bottom, r.top);
        }
    }
}

// --- the process behind a window -----------------------------------------------------------

TEST_P(WindowSystemContract, AWindowNamesItsProcessAndThatProcessItsProgramFile) {
    const HWND foreign = driver().open(unique("Contract whose"), true);
    DWORD pid = 0;
    EXPECT_NE(ws().GetWindowThreadProcessId(foreign, &pid), 0u);
    EXPECT_EQ(pid, driver().processId(foreign));
    // Makes sure the window really belongs to another process, so the check further down with the
    // own process id is a different one.
    EXPECT_NE(pid, backend_.ownProcessId);
    EXPECT_EQ(ws().ProcessImagePath(pid), std::optional<std::string>(driver().imagePath()));
    EXPECT_NE(ws().GetWindowLongA(foreign, GWL_HINSTANCE), 0);
    EXPECT_NE(ws().GetWindowThreadProcessId(foreign, nullptr), 0u);  // no pointer: fine

    const HWND own = ownWindow(unique("Contract mine"), false);
    // Cleared, so the foreign process id cannot be taken for an answer about the own window.
    pid = 0;
    EXPECT_NE(ws().GetWindowThreadProcessId(own, &pid), 0u);
    EXPECT_EQ(pid, backend_.ownProcessId);
    EXPECT_EQ(ws().ProcessImagePath(pid), std::optional<std::string>(backend_.ownImagePath));

    const auto instance = static_cast<HINSTANCE>(ws().GetWindowLongA(own, GWL_HINSTANCE));
    EXPECT_NE(instance, 0u);
    char path[255];
    std::memset(path, 'x', sizeof path);
    const DWORD n = ws().GetModuleFileNameA(instance, path, sizeof path);
    if (can().moduleOfOwnWindow) {
        // A path that is too long is cut to 254 bytes, which leaves one of the 255 for the NUL; a
        // path of 300 bytes is therefore compared by its first 254.
        EXPECT_EQ(std::string(path, n), backend_.ownImagePath.substr(0, sizeof path - 1));
    } else {
        // Where no module name can be given, the buffer still has to become an empty string. It
        // was filled with x, so an untouched one fails.
        EXPECT_EQ(n, 0u);
        EXPECT_EQ(path[0], '\0');
    }

    // No value, rather than an empty path, is the answer for an id without a process.
    EXPECT_EQ(ws().ProcessImagePath(0), std::nullopt);
    EXPECT_EQ(ws().ProcessImagePath(0x7FFFFFF0u), std::nullopt);
}

// --- the program's own windows -------------------------------------------------------------

TEST_P(WindowSystemContract, TheProgramsOwnWindowsMeetTheWalk) {
    const std::string caption = unique("Contract Own Window");
    const HWND own = ownWindow(caption, false);
    ASSERT_NE(own, 0u);
    EXPECT_NE(ws().IsWindow(own), 0);
    {
        // The walk starts from the very window it is looking for, which must appear once although
        // it is hidden.
        const auto w = walk(own);
        EXPECT_EQ(std::count(w.begin(), w.end(), own), 1);
    }
    EXPECT_EQ(ws().IsWindowVisible(own), 0);  // made hidden
    EXPECT_EQ(title(own), caption);
    EXPECT_EQ(ws().FindWindowA(nullptr, upper(caption).c_str()), own);

    showOwn(own, true);
    EXPECT_NE(ws().IsWindowVisible(own), 0);  // at once
    EXPECT_TRUE(driver().settle([&] { return shownInWalk(own); }));
    const std::string renamed = unique("Contract Own Window renamed");
    ws().SetOwnWindowCaption(own, renamed);
    // Read without waiting, since the program changed the caption itself; the lookup has to follow
    // at once too, for the new caption and against the old one.
    EXPECT_EQ(title(own), renamed);
    EXPECT_EQ(ws().FindWindowA(nullptr, lower(renamed).c_str()), own);
    EXPECT_EQ(ws().FindWindowA(nullptr, caption.c_str()), 0u);
    {
        const auto w = walk(own);
        EXPECT_EQ(std::count(w.begin(), w.end(), own), 1);
    }
    showOwn(own, false);
    EXPECT_EQ(ws().IsWindowVisible(own), 0);

    // A foreign window's walk meets it too; once destroyed it is gone from everything.
    const HWND foreign = driver().open(unique("Contract neighbour"), true);
    {
        const auto w = walk(foreign);
        EXPECT_EQ(std::count(w.begin(), w.end(), own), 1);
    }
    ws().DestroyOwnWindow(own);
    // Taken off the list so that TearDown does not destroy the window a second time.
    own_.erase(std::remove(own_.begin(), own_.end(), own), own_.end());
    EXPECT_EQ(ws().IsWindow(own), 0);
    // The walk has to start from the foreign window now, because the own handle no longer names a
    // window.
    EXPECT_EQ(position(walk(foreign), own), -1);
    EXPECT_EQ(ws().FindWindowA(nullptr, renamed.c_str()), 0u);
}

// --- closing, the taskbar, the system-wide calls -------------------------------------------

TEST_P(WindowSystemContract, SysCommandCloseClosesAnotherProgramsWindow) {
    const std::string name = unique("Contract close me");
    const HWND h = driver().open(name, true);
    // The answer is 0 whether or not the window closes, so it says nothing about success; the
    // checks below ask for the window itself.
    EXPECT_EQ(ws().SendMessageA(ws().FindWindowA(nullptr, name.c_str()), WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    if (can().closeByMessage) {
        EXPECT_TRUE(driver().settle([&] { return ws().IsWindow(h) == 0; }));
        EXPECT_EQ(ws().FindWindowA(nullptr, name.c_str()), 0u);
    } else {
        // Where closing by message is not possible, the request must leave the window alone.
        EXPECT_NE(ws().IsWindow(h), 0);
    }
}

TEST_P(WindowSystemContract, TheTaskbarIsFoundHiddenAndShown) {
    const HWND bar = ws().FindWindowA("Shell_Traywnd", "");
    if (!can().taskbar) {
        EXPECT_EQ(bar, 0u);
        return;
    }
    ASSERT_NE(bar, 0u);
    EXPECT_EQ(ws().FindWindowA("SHELL_TRAYWND", ""), bar);
    // Remembered so that the end of the case can leave the taskbar as it was found.
    const bool shownBefore = ws().IsWindowVisible(bar) != 0;  // Wine's own is hidden
    RECT before{};
    ASSERT_NE(ws().GetWindowRect(bar, &before), 0);

    // Passed without SWP_NOMOVE or SWP_NOSIZE, so an ordinary window would go to 0,0 and shrink to
    // nothing. The taskbar has to keep its rectangle, which is compared once it is shown again.
    EXPECT_NE(ws().SetWindowPos(bar, HWND_TOP, 0, 0, 0, 0, SWP_HIDEWINDOW), 0);
    EXPECT_TRUE(driver().settle([&] { return ws().IsWindowVisible(bar) == 0; }));
    EXPECT_EQ(ws().FindWindowA("Shell_Traywnd", ""), bar);  // a hidden taskbar is still found
    EXPECT_NE(ws().SetWindowPos(bar, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW), 0);
    EXPECT_TRUE(driver().settle([&] { return ws().IsWindowVisible(bar) != 0; }));
    RECT after{};
    EXPECT_TRUE(driver().settle([&] { return ws().GetWindowRect(bar, &after) && sameRect(after, before); }))
        << describe(before) << " became " << describe(after);  // the zero size is not applied
    if (!shownBefore) ws().SetWindowPos(bar, HWND_TOP, 0, 0, 0, 0, SWP_HIDEWINDOW);
}

TEST_P(WindowSystemContract, ArrangeIconsArrangesMinimizedWindowsOrAnswersZero) {
    const HWND h = driver().open(unique("Contract icon"), true);
    // Nonzero because the window was visible before, not because it was minimized.
    EXPECT_NE(ws().ShowWindow(h, SW_SHOWMINIMIZED), 0);
    EXPECT_NE(ws().IsWindowVisible(h), 0);  // a minimized window is visible (on the taskbar)
    UINT answer = 0;
    // Stays 0 if the call throws, so the checks below still have a defined value to look at.
    EXPECT_NO_THROW(answer = ws().ArrangeIconicWindows(ws().GetDesktopWindow()));
    if (can().arrangeIcons) {
        EXPECT_NE(answer, 0u);
    } else {
        EXPECT_EQ(answer, 0u);
    }
    // Arranging the icons must not hide the minimized window.
    EXPECT_NE(ws().IsWindowVisible(h), 0);
}

TEST_P(WindowSystemContract, TheSystemWideCallsAnswerWithoutRaising) {
    EXPECT_NE(ws().GetDesktopWindow(), 0u);
    // The results are not looked at; the case asks only that these calls return without an
    // exception on each backend.
    EXPECT_NO_THROW(ws().GlobalCompact(0xFFFFFFFFu));
    EXPECT_NO_THROW(ws().SendMessageA(HWND_BROADCAST, WM_WININICHANGE, 0, 0));
}

}  // namespace wendrix::contract
