// The X11 backend against a real desktop: Xvfb, openbox, a tint2 panel and real clients.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <signal.h>
#include <thread>

#include "platform/winsys/win_constants.h"
#include "platform/x11/x11_desktop.h"
#include "x11_test_support.h"

namespace wendrix::x11test {
namespace {

// Exercises X11Desktop's Win32-style calls on real windows and compares their results with what a
// separate Observer connection sees of the window manager and the server. Each desktop test begins
// with only the panel managed and no hidden windows left over, because many checks compare
// complete title lists. Clients are started through start(), which returns once their windows are
// managed, unless they are meant to be withdrawn. Effects that pass through the window manager are
// polled with eventually(), while answers the backend must give at once are checked directly.
// Extra X11Desktop objects play the part of later runs of the program, sharing nothing with the
// first but the X server.
class X11DesktopTest : public testing::Test {
protected:
    void SetUp() override {
        if (!testDisplay()) GTEST_SKIP() << "runs on the test desktop (tests/desktop/x11-session.sh)";
        observer_ = std::make_unique<Observer>();
        ASSERT_TRUE(observer_->onlyThePanelIsManaged());
        desktop_ = std::make_unique<X11Desktop>(testDisplay());
        std::vector<std::string> hidden;
        // The condition keeps its last list in hidden for the failure message. That text is only
        // built on failure, when the list holds at least one title and front() is valid.
        ASSERT_TRUE(eventually([&] { return (hidden = titles(walk(*desktop_), false)).empty(); }))
            << hidden.size() << " hidden windows left, the first: " << hidden.front();
    }

    // Starts the test client and waits until the window manager has taken its windows.
    std::unique_ptr<Client> start(const std::vector<std::string>& options) {
        auto client = std::make_unique<Client>(options);
        // Windows started with either option do not end up managed, so waiting for them would only
        // run into the timeout.
        const bool withdrawn = std::find(options.begin(), options.end(), "--withdrawn") != options.end() ||
                               std::find(options.begin(), options.end(), "--withdraws-itself") != options.end();
        if (!withdrawn) {
            // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function
            // returning void.
            EXPECT_TRUE(eventually([&] {
                return std::all_of(client->windows.begin(), client->windows.end(),
                                   [&](HWND w) { return observer_->managed(w); });
            }, 15s));
        }
        return client;
    }

    X11Desktop& ws() { return *desktop_; }
    Observer& observer() { return *observer_; }

    // Members are destroyed in reverse order, so the backend goes before the observer.
    std::unique_ptr<Observer> observer_;
    std::unique_ptr<X11Desktop> desktop_;
};

TEST_F(X11DesktopTest, VisibleWalkHoldsExactlyTheManagedClientsInStackingOrder) {
    auto client = start({"--title", "alpha", "--title", "beta"});
    auto hidden = start({"--withdraws-itself", "--title", "withdrew itself"});
    auto never = start({"--withdrawn", "--title", "never mapped"});  // never a task

    const auto walked = walk(ws());
    // The panel is itself a managed window, so tint2 belongs to the visible list.
    EXPECT_EQ(titles(walked, true), (std::vector<std::string>{"alpha", "beta", "tint2"}));
    EXPECT_EQ(titles(walked, false), std::vector<std::string>{"withdrew itself"});

    // The visible windows are the window manager's clients, no frame, in its stacking order.
    std::vector<xcb_window_t> visible;
    for (const auto& w : walked) {
        if (w.visible) visible.push_back(w.hwnd);
    }
    // Compares handles as well as order, topmost first; a frame window in the walk would show up
    // here as a foreign handle.
    EXPECT_EQ(visible, observer().stackingTopFirst());
}

TEST_F(X11DesktopTest, HidingWithdrawsTheWindowWhileItsProgramRunsAndShowingBringsItBack) {
    auto client = start({"--title", "Hide me"});
    const HWND h = client->windows[0];

    ASSERT_EQ(ws().FindWindowA(nullptr, "hide ME"), h);
    // As in Win32, ShowWindow returns the earlier visibility and not success: nonzero here, zero
    // for the second hide below.
    EXPECT_NE(ws().ShowWindow(h, SW_HIDE), 0);  // it was visible
    EXPECT_FALSE(ws().IsWindowVisible(h));      // at once, before the window manager reacts
    EXPECT_TRUE(eventually([&] { return !observer().managed(h); }));
    EXPECT_FALSE(observer().viewable(h));
    EXPECT_TRUE(client->running());

    const auto walked = walk(ws());
    EXPECT_EQ(titles(walked, false), std::vector<std::string>{"Hide me"});
    EXPECT_EQ(titles(walked, true), std::vector<std::string>{"tint2"});
    EXPECT_EQ(ws().ShowWindow(h, SW_HIDE), 0);  // already hidden

    // A later run of the program finds the hidden window and shows it again.
    X11Desktop later(testDisplay());
    // This backend has its own connection and was never given the handle, so it has to find the
    // hidden window by title on the server.
    ASSERT_EQ(later.FindWindowA(nullptr, "Hide me"), h);
    EXPECT_EQ(later.ShowWindow(h, SW_SHOW), 0);  // it was hidden
    EXPECT_TRUE(later.IsWindowVisible(h));
    EXPECT_TRUE(eventually([&] { return observer().managed(h) && observer().viewable(h); }));
    EXPECT_EQ(titles(walk(later), true), (std::vector<std::string>{"Hide me", "tint2"}));
    EXPECT_NE(later.ShowWindow(h, SW_SHOW), 0);  // already visible
    EXPECT_EQ(later.ShowWindow(0, SW_SHOW), 0);
}

// The program's mark: set by a hide, later for a later hide, read by a later run (no handle
// kept between runs), also on a window without WM_CLASS; gone once the window is shown.
TEST_F(X11DesktopTest, AHideLeavesAMarkThatLaterRunsReadAndAShowRemoves) {
    auto plain = start({"--title", "marked first"});
    auto classless = start({"--no-class", "--title", "marked second"});
    const HWND first = plain->windows[0], second = classless->windows[0];
    EXPECT_EQ(ws().HiddenMark(first), 0u);
    {
        // The inner scope ends this run before the marks are read, so they must have outlived the
        // connection that set them.
        X11Desktop run(testDisplay());
        EXPECT_NE(run.ShowWindow(first, SW_HIDE), 0);
        EXPECT_NE(run.ShowWindow(second, SW_HIDE), 0);
        run.FinishChanges();
    }
    EXPECT_TRUE(eventually([&] { return !observer().managed(first) && !observer().managed(second); }));
    X11Desktop later(testDisplay());
    auto hidden = titles(walk(later), false);
    std::sort(hidden.begin(), hidden.end());
    EXPECT_EQ(hidden, (std::vector<std::string>{"marked first", "marked second"}));
    const auto firstMark = later.HiddenMark(first), secondMark = later.HiddenMark(second);
    EXPECT_GT(firstMark, 0u);
    // The second window was hidden after the first, so its mark must be the greater one; marks
    // give the order of hiding even when read by another run.
    EXPECT_GT(secondMark, firstMark);
    EXPECT_TRUE(later.CanBeTask(second));
    EXPECT_EQ(later.ShowWindow(second, SW_SHOW), 0);
    EXPECT_TRUE(eventually([&] { return observer().managed(second) && observer().viewable(second); }));
    EXPECT_EQ(later.HiddenMark(second), 0u);
    // A fresh backend reads the same value, so showing the second window left the first one's mark
    // alone.
    EXPECT_EQ(X11Desktop(testDisplay()).HiddenMark(first), firstMark);
    // The mark survives being read; only now is the first window shown again.
    EXPECT_EQ(later.ShowWindow(first, SW_SHOW), 0);
    EXPECT_TRUE(eventually([&] { return observer().managed(first) && observer().viewable(first); }));
}

// A window never managed (a toolkit's client leader: a title and a class, never mapped) is
// no task: not walked, and never mapped.
TEST_F(X11DesktopTest, AWindowNeverManagedIsNoTaskAndIsNeverMapped) {
    auto leader = start({"--withdrawn", "--title", "client leader"});
    const HWND h = leader->windows[0];
    EXPECT_FALSE(ws().CanBeTask(h));
    EXPECT_EQ(ws().HiddenMark(h), 0u);
    EXPECT_EQ(ws().FindWindowA(nullptr, "client leader"), 0u);
    EXPECT_EQ(ws().ShowWindow(h, SW_SHOW), 0);
    EXPECT_EQ(ws().ShowWindow(h, SW_SHOWNORMAL), 0);
    // A fixed pause, because there is no event to wait for: the window manager gets time to react
    // to a map request that should not have been sent.
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(observer().viewable(h));
    EXPECT_FALSE(observer().managed(h));
}

TEST_F(X11DesktopTest, AWindowHiddenBeforeTheWindowManagerTookItStaysHidden) {
    // The window manager is held still while the program maps its window and we hide it.
    const auto wmPid = observer().windowList(observer().root(), "_OPENBOX_PID");
    ASSERT_EQ(wmPid.size(), 1u);
    kill(static_cast<pid_t>(wmPid[0]), SIGSTOP);
    // Constructed directly and not through start(), which would wait for a window manager that is
    // stopped.
    Client client({"--title", "just started"});
    const HWND h = client.windows[0];
    // The map request is still waiting for the stopped window manager, so the window was not
    // visible and the return is zero. The check is not fatal, so that a failure still reaches the
    // SIGCONT below.
    EXPECT_EQ(ws().ShowWindow(h, SW_HIDE), 0);  // not visible yet
    kill(static_cast<pid_t>(wmPid[0]), SIGCONT);

    std::this_thread::sleep_for(300ms);  // time for the window manager to catch up
    EXPECT_FALSE(observer().managed(h));
    EXPECT_FALSE(observer().viewable(h));
    EXPECT_FALSE(ws().IsWindowVisible(h));
    // A new run must also see it as hidden and be able to show it, although the window manager
    // never managed it before the hide.
    X11Desktop later(testDisplay());
    EXPECT_FALSE(later.IsWindowVisible(h));
    EXPECT_EQ(later.ShowWindow(h, SW_SHOW), 0);
    EXPECT_TRUE(eventually([&] { return observer().managed(h) && observer().viewable(h); }));
}

TEST_F(X11DesktopTest, AWindowComesBackWhereItWasAndAsItWas) {
    auto placed = start({"--geometry", "300x200+123+77", "--title", "placed"});
    auto maximized = start({"--title", "maximized"});
    const HWND p = placed->windows[0], m = maximized->windows[0];
    // Asks the window manager for both maximized states, as a pager or the user would, instead of
    // writing the property directly.
    observer().requestState(m, true, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
    ASSERT_TRUE(eventually([&] { return observer().hasState(m, "_NET_WM_STATE_MAXIMIZED_VERT"); }));

    RECT before{};
    ASSERT_TRUE(ws().GetWindowRect(p, &before));
    // Both windows are hidden before either is shown, so each goes through a full withdrawal and
    // is taken anew.
    for (HWND h : {p, m}) ws().ShowWindow(h, SW_HIDE);
    ASSERT_TRUE(eventually([&] { return !observer().managed(p) && !observer().managed(m); }));
    for (HWND h : {p, m}) ws().ShowWindow(h, SW_SHOW);
    ASSERT_TRUE(eventually([&] { return observer().managed(p) && observer().managed(m); }));

    RECT after{};
    // The window manager may place the window in more than one step, so the rectangle is read
    // again on each attempt; after then holds the last reading for the failure message.
    EXPECT_TRUE(eventually([&] {
        ws().GetWindowRect(p, &after);
        return after.left == before.left && after.top == before.top && after.right == before.right &&
               after.bottom == before.bottom;
    })) << after.left << "," << after.top << " " << after.right << "," << after.bottom;
    // Under EWMH a window manager removes _NET_WM_STATE from a withdrawn window, so the maximized
    // states do not come back just by mapping it again.
    EXPECT_TRUE(eventually([&] {
        return observer().hasState(m, "_NET_WM_STATE_MAXIMIZED_VERT") &&
               observer().hasState(m, "_NET_WM_STATE_MAXIMIZED_HORZ");
    }));
}

TEST_F(X11DesktopTest, AMinimizedWindowIsVisibleAndComesBackMinimized) {
    auto client = start({"--title", "minimized"});
    const HWND h = client->windows[0];
    EXPECT_NE(ws().ShowWindow(h, SW_SHOWMINIMIZED), 0);
    // The window manager marks an iconified window with this state but keeps it on its client
    // list.
    ASSERT_TRUE(eventually([&] { return observer().hasState(h, "_NET_WM_STATE_HIDDEN"); }));
    // Visibility therefore cannot be read from the map state alone: an iconified window is
    // normally unmapped, yet it still counts as a task.
    EXPECT_TRUE(ws().IsWindowVisible(h));  // on the taskbar, as on Windows

    EXPECT_NE(ws().ShowWindow(h, SW_HIDE), 0);
    ASSERT_TRUE(eventually([&] { return !observer().managed(h); }));
    EXPECT_FALSE(ws().IsWindowVisible(h));
    EXPECT_EQ(ws().ShowWindow(h, SW_SHOW), 0);
    // Managed and iconified again: showing a task that was minimized when it was hidden must not
    // open it.
    EXPECT_TRUE(eventually([&] { return observer().managed(h) && observer().hasState(h, "_NET_WM_STATE_HIDDEN"); }));
    EXPECT_TRUE(ws().IsWindowVisible(h));
}

TEST_F(X11DesktopTest, TwoWindowsWithOneTitleAreBothWalked) {
    auto client = start({"--title", "twin", "--title", "twin"});
    const auto walked = walk(ws());
    EXPECT_EQ(titles(walked, true), (std::vector<std::string>{"tint2", "twin", "twin"}));

    // FindWindowA gives the upper one.
    const auto stacking = observer().stackingTopFirst();
    // Going down the stacking list, the first handle that belongs to the client is the upper twin.
    const auto upper = std::find_first_of(stacking.begin(), stacking.end(), client->windows.begin(),
                                          client->windows.end());
    ASSERT_NE(upper, stacking.end());
    EXPECT_EQ(ws().FindWindowA(nullptr, "TWIN"), *upper);
}

// One way of storing a title: the client options that set it, the UTF-8 text the backend must
// return, and a search text differing only in letter case.
struct TitleCase {
    const char* name;
    std::vector<std::string> options;
    std::string title;
    const char* search;  // another letter case
};

// Takes SetUp and start() from the desktop fixture, so each title case begins on the same checked,
// empty desktop.
class X11TitleTest : public X11DesktopTest, public testing::WithParamInterface<TitleCase> {};

TEST_P(X11TitleTest, TitleRoundTripsAndIsFoundInAnyLetterCase) {
    auto client = start(GetParam().options);
    const HWND h = client->windows[0];
    const std::string& title = GetParam().title;

    char buffer[64];
    // Lengths count UTF-8 bytes, not characters: "Ärger – 日本語" has 11 characters but 20 bytes (2
    // for Ä, 3 for the dash, 3 for each of the last three characters).
    ASSERT_EQ(ws().GetWindowTextLengthA(h), static_cast<int>(title.size()));
    EXPECT_EQ(ws().GetWindowTextA(h, buffer, sizeof buffer), static_cast<int>(title.size()));
    EXPECT_EQ(std::string(buffer), title);
    // The cut is made by bytes and may split a character. "Ärger" gives Ä (2 bytes) and r, but
    // "Größe" gives G, r and the first byte of ö.
    EXPECT_EQ(ws().GetWindowTextA(h, buffer, 4), 3);  // at most maxCount - 1 bytes and a NUL
    EXPECT_EQ(std::string(buffer), title.substr(0, 3));
    EXPECT_EQ(ws().FindWindowA(nullptr, GetParam().search), h);
    // With its last byte missing the text must not match: a title is compared whole, not by
    // prefix.
    EXPECT_EQ(ws().FindWindowA(nullptr, title.substr(0, title.size() - 1).c_str()), 0u);
}

// "Ärger – 日本語" in COMPOUND_TEXT: Latin-1, a UTF-8 segment for the dash, JIS X 0208.
const char* const kCompoundText = "c4726765722020" "1b2547e28093" "1b2540" "201b242842467c4b5c386c";

// Covers a title in _NET_WM_NAME, one only in WM_NAME, and one in COMPOUND_TEXT. The lambda makes
// each name part of the test's name, so names must stay unique and use only letters and digits. In
// the search texts ß is left as it is, while Ö and ö are swapped.
INSTANTIATE_TEST_SUITE_P(
    Encodings, X11TitleTest,
    testing::Values(
        TitleCase{"NetWmNameUtf8", {"--title", "Ärger – 日本語"}, "Ärger – 日本語", "ärger – 日本語"},
        TitleCase{"WmNameLatin1", {"--wm-name-only", "--title", "Größe Ölfaß"}, "Größe Ölfaß", "GRÖßE ölFAß"},
        TitleCase{"WmNameCompoundText",
                  {"--wm-name", "COMPOUND_TEXT", kCompoundText, "--title", "x"},
                  "Ärger  – 日本語",
                  "ÄRGER  – 日本語"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(X11DesktopTest, BringWindowToTopActivatesTheWindow) {
    auto lower = start({"--title", "lower"});
    auto upper = start({"--title", "upper"});
    const HWND h = lower->windows[0];
    // Wait until the newer window has become active; otherwise its late activation could undo the
    // one requested below.
    ASSERT_TRUE(eventually([&] { return observer().activeWindow() == upper->windows[0]; }));

    EXPECT_TRUE(ws().BringWindowToTop(h));
    EXPECT_TRUE(eventually([&] { return observer().activeWindow() == h; }));
    // The first of the two titles met in the walk is the higher one, since the walk runs from the
    // top down; other windows such as the panel are passed over.
    EXPECT_TRUE(eventually([&] {
        const auto walked = walk(ws());
        return std::find_if(walked.begin(), walked.end(), [](const Walked& w) {
                   return w.title == "lower" || w.title == "upper";
               })->hwnd == h;
    }));
    EXPECT_FALSE(ws().BringWindowToTop(0));
}

TEST_F(X11DesktopTest, TopmostSetsAndClearsTheAboveStateInPlace) {
    auto client = start({"--geometry", "250x150+40+50", "--title", "floating"});
    const HWND h = client->windows[0];
    RECT before{}, after{};
    ASSERT_TRUE(ws().GetWindowRect(h, &before));

    // The zero position and size are placeholders that the two flags tell the call to ignore; the
    // comparison at the end shows that the window neither moved nor shrank.
    EXPECT_TRUE(ws().SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_TRUE(eventually([&] { return observer().hasState(h, "_NET_WM_STATE_ABOVE"); }));
    ws().SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);  // again: stays
    EXPECT_TRUE(ws().SetWindowPos(h, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_TRUE(eventually([&] { return !observer().hasState(h, "_NET_WM_STATE_ABOVE"); }));

    ASSERT_TRUE(ws().GetWindowRect(h, &after));
    EXPECT_EQ(std::tie(after.left, after.top, after.right, after.bottom),
              std::tie(before.left, before.top, before.right, before.bottom));
}

TEST_F(X11DesktopTest, TheTaskbarIsThePanelAndHidesAndShows) {
    // The Windows taskbar class name stands for the panel. The next lookup shows that its letter
    // case does not matter and that a null title works like an empty one.
    const HWND bar = ws().FindWindowA("Shell_Traywnd", "");
    ASSERT_NE(bar, 0u);
    EXPECT_EQ(ws().FindWindowA("SHELL_TRAYWND", nullptr), bar);
    ASSERT_TRUE(observer().managed(bar));

    // Neither SWP_NOMOVE nor SWP_NOSIZE is given here, so the zeros could be taken for a real
    // rectangle; the width check at the end rules that out.
    ws().SetWindowPos(bar, HWND_TOP, 0, 0, 0, 0, SWP_HIDEWINDOW);
    EXPECT_TRUE(eventually([&] { return !observer().managed(bar) && !observer().viewable(bar); }));
    EXPECT_EQ(ws().FindWindowA("Shell_Traywnd", ""), bar);  // a hidden taskbar is still found

    // The panel outlives this test and later SetUp calls expect it to be managed, so it has to be
    // shown again.
    ws().SetWindowPos(bar, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW);
    EXPECT_TRUE(eventually([&] { return observer().managed(bar) && observer().viewable(bar); }));
    RECT r{};
    ASSERT_TRUE(ws().GetWindowRect(bar, &r));
    EXPECT_GT(r.right - r.left, 100);  // not shrunk by the zero size passed along
}

TEST_F(X11DesktopTest, SysCommandCloseClosesARealClient) {
    // A program not written for these tests; the sleep limits its life to about a minute if
    // closing fails.
    Process xterm({"xterm", "-T", "close this xterm", "-e", "sleep", "60"});
    HWND h = 0;
    // Process gives no window handle, so the window is looked up by title until it appears.
    ASSERT_TRUE(eventually([&] { return (h = ws().FindWindowA(nullptr, "close this xterm")) != 0; }, 10s));
    ASSERT_TRUE(eventually([&] { return observer().managed(h); }));
    EXPECT_EQ(ws().SendMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    EXPECT_TRUE(xterm.waitExit(5s));

    // A hidden window is not the window manager's: it is asked to close directly.
    auto client = start({"--title", "closed while hidden"});
    ws().ShowWindow(client->windows[0], SW_HIDE);
    ASSERT_TRUE(eventually([&] { return !observer().managed(client->windows[0]); }));
    ws().SendMessageA(client->windows[0], WM_SYSCOMMAND, SC_CLOSE, 0);
    int status = -1;
    EXPECT_TRUE(client->waitExit(5s, &status));
    // A zero status means the client ended by itself after the request and was not killed.
    EXPECT_EQ(status, 0);
}

TEST_F(X11DesktopTest, ProcessImagePathNamesTheClientsExecutable) {
    auto client = start({"--title", "whose"});
    const HWND h = client->windows[0];
    DWORD pid = 0;
    // Win32 returns a thread id here; this backend returns the process id, the same value it
    // stores through the pointer.
    EXPECT_EQ(ws().GetWindowThreadProcessId(h, &pid), static_cast<DWORD>(client->pid()));
    EXPECT_EQ(pid, static_cast<DWORD>(client->pid()));
    EXPECT_EQ(ws().ProcessImagePath(pid), std::filesystem::canonical(Client::path()).string());
    EXPECT_NE(ws().GetWindowLongA(h, GWL_HINSTANCE), 0);
    char path[255] = "x";
    // The instance handle is nonzero but leads to no module path, so a client's program has to be
    // found through ProcessImagePath.
    EXPECT_EQ(ws().GetModuleFileNameA(static_cast<HINSTANCE>(ws().GetWindowLongA(h, GWL_HINSTANCE)), path, 255), 0u);
    EXPECT_EQ(ws().ProcessImagePath(0), std::nullopt);
    // Far above the largest process id Linux hands out (4194304), so no process can have it.
    EXPECT_EQ(ws().ProcessImagePath(0x7FFFFFF0), std::nullopt);
}

TEST_F(X11DesktopTest, AVanishedWindowGivesWhatAMissingWindowGives) {
    // Stays in place to the end of the test, where the empty text shows that none of the calls on
    // a dead window printed an error.
    StderrCapture errors;
    auto client = start({"--title", "soon gone", "--title", "gone as well"});
    const HWND h = client->windows[0];

    // It vanishes in the middle of a walk: the walk goes on to its end.
    HWND w = ws().GetWindow(ws().GetDesktopWindow(), GW_HWNDFIRST);
    client.reset();
    ASSERT_TRUE(eventually([&] { return !observer().exists(h); }));
    int steps = 0;
    // The limit turns a walk that never ends into a failed check instead of a hang.
    for (; w && steps < 1000; ++steps) {
        char buffer[256];
        ws().GetWindowTextA(w, buffer, ws().GetWindowTextLengthA(w) + 1);
        ws().IsWindowVisible(w);
        w = ws().GetWindow(w, GW_HWNDNEXT);
    }
    EXPECT_LT(steps, 1000);

    // The buffer and pid start with values that no call should leave behind, so the empty string
    // and the zero below prove that both were written.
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
    EXPECT_EQ(ws().SetWindowWord(h, GWL_HWNDPARENT, ws().GetDesktopWindow()), 0);
    EXPECT_EQ(ws().GetWindowThreadProcessId(h, &pid), 0u);
    EXPECT_EQ(pid, 0u);
    EXPECT_EQ(ws().GetWindowRect(h, &rect), 0);
    EXPECT_EQ(ws().ScreenToClient(h, &point), 0);
    EXPECT_EQ(ws().MoveWindow(h, 1, 2, 30, 40, 1), 0);
    EXPECT_EQ(ws().SendMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    EXPECT_EQ(ws().GetWindow(h, GW_HWNDNEXT), 0u);  // not in the walk any more
    EXPECT_EQ(ws().FindWindowA(nullptr, "soon gone"), 0u);
    EXPECT_EQ(errors.text(), "");
}

TEST_F(X11DesktopTest, CallsAfterAChangeSeeTheDesktopAsItIsNow) {
    auto client = start({"--title", "before"});
    const HWND h = client->windows[0];
    const auto walked = walk(ws());
    ASSERT_EQ(titles(walked, true), (std::vector<std::string>{"before", "tint2"}));

    observer().setTitle(h, "after");
    // "after" has 5 bytes and "before" 6, so a length kept from the finished walk would be
    // noticed.
    EXPECT_EQ(ws().GetWindowTextLengthA(h), 5);  // the walk has ended: read again

    // During a walk, our own change is seen at once.
    ws().GetWindow(0, GW_HWNDFIRST);
    ws().ShowWindow(h, SW_HIDE);
    EXPECT_EQ(ws().IsWindowVisible(h), 0);
}

TEST_F(X11DesktopTest, OwnWindowsAreTopLevelWindowsOfTheDesktop) {
    const HWND own = ws().CreateOwnWindow("Ketravo Wendrix");
    ASSERT_NE(own, 0u);
    // An own window is listed as hidden as soon as it is created, although it has never been
    // mapped or managed.
    EXPECT_EQ(titles(walk(ws()), false), std::vector<std::string>{"Ketravo Wendrix"});

    ws().SetOwnWindowVisible(own, true);
    EXPECT_TRUE(eventually([&] { return observer().managed(own); }));
    ws().SetOwnWindowCaption(own, "Ketravo Wendrix – 2");
    EXPECT_EQ(titles(walk(ws()), true), (std::vector<std::string>{"Ketravo Wendrix – 2", "tint2"}));
    DWORD pid = 0;
    ws().GetWindowThreadProcessId(own, &pid);
    EXPECT_EQ(pid, static_cast<DWORD>(getpid()));

    // The owner of a floating window: WM_TRANSIENT_FOR.
    auto client = start({"--title", "owner"});
    // Returns the previous owner: none the first time, then the client's window when the owner is
    // cleared with 0. The values read in between confirm each change.
    EXPECT_EQ(ws().SetWindowWord(own, GWL_HWNDPARENT, client->windows[0]), 0);
    EXPECT_EQ(ws().GetWindowLongA(own, GWL_HWNDPARENT), static_cast<LONG>(client->windows[0]));
    EXPECT_EQ(ws().SetWindowWord(own, GWL_HWNDPARENT, 0), static_cast<LONG>(client->windows[0]));
    EXPECT_EQ(ws().GetWindowLongA(own, GWL_HWNDPARENT), 0);

    ws().DestroyOwnWindow(own);
    EXPECT_EQ(ws().IsWindow(own), 0);
}

TEST_F(X11DesktopTest, WindowRectAndMovesCountTheFrame) {
    auto client = start({"--geometry", "200x100+300+200", "--title", "mover"});
    const HWND h = client->windows[0];
    EXPECT_TRUE(ws().MoveWindow(h, 50, 60, 400, 300, 1));
    RECT r{};
    // The rectangle is that of the frame: left 50 plus width 400 gives right 450, and top 60 plus
    // height 300 gives bottom 360. The move goes through the window manager, hence the polling.
    EXPECT_TRUE(eventually([&] {
        ws().GetWindowRect(h, &r);
        return r.left == 50 && r.top == 60 && r.right == 450 && r.bottom == 360;
    })) << r.left << "," << r.top << " " << r.right << "," << r.bottom;

    // The client area starts inside the frame.
    POINT corner{50, 60};
    // The frame's outer corner in client coordinates. The title bar puts it above the client area,
    // so y is negative; x may be 0 if the frame has no side border.
    ASSERT_TRUE(ws().ScreenToClient(h, &corner));
    EXPECT_LE(corner.x, 0);
    EXPECT_LT(corner.y, 0);
    EXPECT_EQ(ws().GetDesktopWindow(), observer().root());
}

TEST_F(X11DesktopTest, SystemActionsWithoutAnEffectOnX11) {
    EXPECT_EQ(ws().SendMessageA(HWND_BROADCAST, WM_WININICHANGE, 0, 0), 0);
    EXPECT_EQ(ws().ArrangeIconicWindows(ws().GetDesktopWindow()), 0u);
    EXPECT_EQ(ws().GlobalCompact(0xFFFFFFFF), 0u);
    // 99 is no direction that GetWindow knows, and the answer is 0 as at the end of a walk.
    EXPECT_EQ(ws().GetWindow(0, 99), 0u);
}

TEST_F(X11DesktopTest, ALostConnectionEndsTheProgramWithAMessage) {
    // This style runs the test binary again for the child, which then opens X connections of its
    // own instead of sharing the parent's sockets after a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto loseConnection = [](X11Desktop& d) {
        // xcb_kill_client closes the connection that created the given window, so a window of the
        // backend's own is needed to name it.
        const HWND own = d.CreateOwnWindow("cut off");
        Observer killer;
        xcb_kill_client(killer.xcb(), own);
        // A round trip: the reply comes only after the server has handled the kill request before
        // it. The reply is allocated by xcb and freed here.
        std::free(xcb_get_input_focus_reply(killer.xcb(), xcb_get_input_focus(killer.xcb()), nullptr));
    };
    // No handler is set in the child, so the loss must end the process with status 1 and the
    // message on stderr.
    EXPECT_EXIT(
        {
            X11Desktop d(testDisplay());
            loseConnection(d);
            d.GetWindow(0, GW_HWNDFIRST);
            d.IsWindow(d.GetDesktopWindow());
        },
        testing::ExitedWithCode(1), "lost the connection to the X display");

    // With a handler that returns, every call answers as for a missing window.
    std::string message;
    // Appends instead of assigning, so that a second report would show in the text.
    setX11ConnectionLostHandler([&](const std::string& m) { message += m; });
    {
        X11Desktop d(testDisplay());
        loseConnection(d);
        EXPECT_EQ(d.GetWindow(0, GW_HWNDFIRST), 0u);
        EXPECT_EQ(d.FindWindowA(nullptr, "anything"), 0u);
        EXPECT_EQ(d.IsWindow(d.GetDesktopWindow()), 0);
    }
    // The handler refers to the local message and must be removed before that goes out of scope.
    setX11ConnectionLostHandler(nullptr);
    EXPECT_NE(message.find("lost the connection"), std::string::npos);
    // Starting at index 5 passes over the first "lost", which must begin before that position; one
    // found later would come from a repeated report.
    EXPECT_EQ(message.find("lost", 5), std::string::npos);  // told once
}

// A plain TEST without the fixture, so it also runs where there is no test desktop. The factory
// must throw, and the error must name the display that was asked for.
TEST(X11DesktopFactory, NamesTheDisplayItCannotOpen) {
    try {
        makeX11Desktop(":4094");
        FAIL() << "no display there";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(":4094"), std::string::npos);
    }
}

}  // namespace
}  // namespace wendrix::x11test
