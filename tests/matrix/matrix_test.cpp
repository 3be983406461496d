// The program on one desktop of the matrix (tests/suites.d/25-matrix.sh runs it on each):
// the real wendrix, driven through its main window with the keyboard (xdotool), among real
// clients (xterm, a GTK dialog, a window on a second desktop, a maximized one, one with a
// title in two scripts); what each command did is read from the X server and the window
// manager's published state, never from the program. What a window manager does not allow
// is checked as that limit (see Limits).
#include <gtest/gtest.h>
#include <stdio.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "x11_test_support.h"

namespace wendrix::matrix {
namespace {

using namespace x11test;
namespace fs = std::filesystem;

// --- what each window manager allows ---------------------------------------------------------

struct Limits {
    // Maps a window shown again as a tile of its own choosing: place and size are the tile's.
    bool retiles = false;
    // Has no maximized state (a tiling window manager).
    bool noMaximize = false;
    // Has no minimized (iconic) state either.
    bool noMinimize = false;
    // Keeps no _NET_WM_STATE_ABOVE: Always on Top has nothing to set.
    bool noAbove = false;
    // One desktop only, or desktops (workspaces) made by the window manager on demand.
    bool workspacesOnDemand = false;
    // The taskbar cannot be hidden: the program says so and the menu stays.
    bool taskbarFixed = false;
    // Keeps a window it let go (on another desktop) in _NET_CLIENT_LIST until it next redraws.
    bool clientListLags = false;
    // Places a window it maps again by its own rule: the size is kept, the place is its own.
    bool replaces = false;
};

std::string wmName() {
    const char* wm = std::getenv("WENDRIX_TEST_WM");
    return wm && *wm ? wm : "openbox";
}

Limits limits() {
    const std::string wm = wmName();
    Limits l;
    if (wm == "i3") {
        l.retiles = true;
        l.noMaximize = true;
        l.noMinimize = true;
        l.noAbove = true;
        l.workspacesOnDemand = true;
        l.clientListLags = true;
    }
    if (wm == "fvwm3") l.noAbove = true;
    if (wm == "jwm" || wm == "awesome") l.taskbarFixed = true;  // its own tray, wibar
    if (wm == "awesome") l.replaces = true;
    return l;
}

// --- the desktop, read independently of the program ----------------------------------------

std::string shell(const std::string& command) {
    return testsupport::shellOutput("DISPLAY=" + std::string(testDisplay()) + " " + command + " 2>/dev/null");
}

std::string hex(xcb_window_t w) {
    std::ostringstream s;
    s << "0x" << std::hex << w;
    return s.str();
}

class Desk {
public:
    Observer& x() { return observer_; }

    std::string property(xcb_window_t w, const char* name, const char* type = nullptr) {
        xcb_connection_t* c = observer_.xcb();
        auto* r = xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, observer_.atom(name), type ? observer_.atom(type) : xcb_atom_t{XCB_GET_PROPERTY_TYPE_ANY}, 0, 4096),
            nullptr);
        std::string value;
        if (r && r->format == 8) value.assign(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
        std::free(r);
        return value;
    }
    std::vector<uint32_t> cardinals(xcb_window_t w, const char* name) {
        xcb_connection_t* c = observer_.xcb();
        auto* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, observer_.atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
        std::vector<uint32_t> v;
        if (r && r->format == 32) {
            const auto* p = static_cast<const uint32_t*>(xcb_get_property_value(r));
            v.assign(p, p + xcb_get_property_value_length(r) / 4);
        }
        std::free(r);
        return v;
    }
    std::string title(xcb_window_t w) {
        std::string t = property(w, "_NET_WM_NAME", "UTF8_STRING");
        return t.empty() ? property(w, "WM_NAME") : t;
    }
    std::optional<uint32_t> desktopOf(xcb_window_t w) {
        auto v = cardinals(w, "_NET_WM_DESKTOP");
        if (v.empty()) return std::nullopt;
        return v[0];
    }
    uint32_t currentDesktop() {
        auto v = cardinals(observer_.root(), "_NET_CURRENT_DESKTOP");
        return v.empty() ? 0 : v[0];
    }
    bool maximized(xcb_window_t w) {
        return observer_.hasState(w, "_NET_WM_STATE_MAXIMIZED_VERT") && observer_.hasState(w, "_NET_WM_STATE_MAXIMIZED_HORZ");
    }
    // The window on the screen with the window manager's frame: x, y, width, height.
    std::vector<int> outer(xcb_window_t w) {
        xcb_connection_t* c = observer_.xcb();
        auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
        auto* t = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, observer_.root(), 0, 0), nullptr);
        std::vector<int> r;
        if (g && t) {
            auto e = cardinals(w, "_NET_FRAME_EXTENTS");
            if (e.size() != 4) e = {0, 0, 0, 0};
            r = {t->dst_x - int(e[0]), t->dst_y - int(e[2]), g->width + int(e[0] + e[1]), g->height + int(e[2] + e[3])};
        }
        std::free(g);
        std::free(t);
        return r;
    }
    // Whether the window manager manages the window: in _NET_CLIENT_LIST, or for i3, which
    // lists a window it has let go until it next redraws, in its own tree.
    bool managed(xcb_window_t w) {
        if (!limits().clientListLags) return observer_.managed(w);
        return shell("i3-msg -t get_tree").find("\"window\":" + std::to_string(w) + ",") != std::string::npos;
    }
    // The managed clients with a title, by title.
    std::multiset<std::string> titledClients() {
        std::multiset<std::string> out;
        for (xcb_window_t w : observer_.clientList()) {
            const std::string t = title(w);
            if (!t.empty()) out.insert(t);
        }
        return out;
    }
    xcb_window_t clientTitled(const std::string& t) {
        for (xcb_window_t w : observer_.clientList())
            if (title(w) == t) return w;
        return 0;
    }
    // Every window of the tree down to three levels, with its WM_CLASS and role.
    void eachWindow(const std::function<void(xcb_window_t, xcb_window_t top)>& f) {
        xcb_connection_t* c = observer_.xcb();
        std::function<void(xcb_window_t, xcb_window_t, int)> walkFrom = [&](xcb_window_t w, xcb_window_t top, int depth) {
            auto* r = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
            if (!r) return;
            const xcb_window_t* kids = xcb_query_tree_children(r);
            std::vector<xcb_window_t> children(kids, kids + xcb_query_tree_children_length(r));
            std::free(r);
            for (xcb_window_t k : children) {
                const xcb_window_t t = depth == 0 ? k : top;
                f(k, t);
                if (depth < 2) walkFrom(k, t, depth + 1);
            }
        };
        walkFrom(observer_.root(), observer_.root(), 0);
    }
    // The desktop's panel, as the matrix knows it: the windows (at the root) that hold it.
    std::vector<xcb_window_t> panel() {
        const std::string wm = wmName();
        std::set<xcb_window_t> tops;
        eachWindow([&](xcb_window_t w, xcb_window_t top) {
            const std::string cls = property(w, "WM_CLASS");
            const std::string instance = cls.substr(0, cls.find('\0'));
            const std::string className = instance.size() < cls.size() ? cls.substr(instance.size() + 1).c_str() : "";
            const bool match = (wm == "fluxbox") ? property(w, "WM_WINDOW_ROLE") == "fluxbox-toolbar"
                               : (wm == "icewm") ? instance == "icewm" && className == "TaskBar"
                               : (wm == "i3")    ? className == "i3bar"
                               : (wm == "xfwm4") ? instance == "xfce4-panel" && isDock(w)
                               : (wm == "lxde")  ? className == "lxpanel" && isDock(w)
                               : (wm == "jwm" || wm == "awesome") ? isDock(w)  // their own tray, wibar
                                                 : instance == "tint2";
            if (match) tops.insert(top);
        });
        return {tops.begin(), tops.end()};
    }
    bool isDock(xcb_window_t w) {
        xcb_connection_t* c = observer_.xcb();
        auto* r = xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, observer_.atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 0, 16), nullptr);
        bool dock = false;
        if (r && r->format == 32) {
            const auto* a = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
            dock = std::find(a, a + xcb_get_property_value_length(r) / 4, observer_.atom("_NET_WM_WINDOW_TYPE_DOCK")) !=
                   a + xcb_get_property_value_length(r) / 4;
        }
        std::free(r);
        return dock;
    }
    bool panelShown() {
        auto p = panel();
        return !p.empty() && std::all_of(p.begin(), p.end(), [&](xcb_window_t w) { return observer_.viewable(w); });
    }
    bool panelGone() {
        auto p = panel();
        return std::none_of(p.begin(), p.end(), [&](xcb_window_t w) { return observer_.viewable(w); });
    }

private:
    Observer observer_;
};

// --- the program, driven as a user drives it -------------------------------------------------

constexpr const char* kTitle = "Ketravo Wendrix";

class Wendrix {
public:
    // In a folder of its own, with the settings file given (CR LF lines).
    explicit Wendrix(const std::string& ini = "[Options]\r\nAlwaysOnTop=0\r\nSaveSettings=0\r\n") {
        char folder[] = "/tmp/wendrix-matrix.XXXXXX";
        if (!mkdtemp(folder)) throw std::runtime_error("mkdtemp");
        dir_ = folder;
        fs::copy_file(WENDRIX_PROGRAM, dir_ / "wendrix");
        writeIni(ini);
    }
    ~Wendrix() {
        process_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void writeIni(const std::string& ini) { std::ofstream(dir_ / "wendrix.INI", std::ios::binary) << ini; }
    std::string ini() {
        std::ifstream in(dir_ / "wendrix.INI", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Starts it; true once its main window is managed and on the screen.
    bool open(Desk& desk, std::chrono::milliseconds timeout = 20s) {
        process_ = std::make_unique<Process>(std::vector<std::string>{(dir_ / "wendrix").string()});
        const bool up = eventually([&] {
            for (xcb_window_t w : desk.x().clientList()) {
                auto pid = desk.cardinals(w, "_NET_WM_PID");
                if (desk.title(w) == kTitle && !pid.empty() && pid_t(pid[0]) == process_->pid() && desk.x().viewable(w)) {
                    main_ = w;
                    return true;
                }
            }
            return false;
        }, timeout);
        if (up) {
            std::this_thread::sleep_for(300ms);  // the first layout and paint
            // Placed for good: a loaded desktop may move or tile the window a moment later,
            // and a save before the program has learnt it keeps the earlier place.
            std::vector<int> last = desk.outer(main_);
            eventually([&] {
                std::this_thread::sleep_for(300ms);
                const auto now = desk.outer(main_);
                return std::exchange(last, now) == now;
            }, 3s);
            focus();
        }
        return up;
    }
    // The AutoHide pass: true when it ended with status 0 within the time.
    bool autoHide() {
        Process pass({(dir_ / "wendrix").string(), "/autohide"});
        int status = -1;
        return pass.waitExit(20s, &status) && status == 0;
    }
    xcb_window_t window() const { return main_; }
    bool running() { return process_ && process_->running(); }
    bool waitExit(int* status) { return process_->waitExit(10s, status); }

    void focus() {
        shell("xdotool windowactivate --sync " + std::to_string(main_));
        shell("xdotool windowfocus --sync " + std::to_string(main_));
        std::this_thread::sleep_for(150ms);
    }
    void keys(const std::string& keys) {
        shell("xdotool key --clearmodifiers --delay 60 " + keys);
        std::this_thread::sleep_for(250ms);
    }
    // What Ctrl+C puts on the clipboard (the list, or a message box's text); empty if nothing
    // came.
    std::string copy() {
        shell("xclip -selection clipboard -i /dev/null >/dev/null");  // take the clipboard away first
        keys("ctrl+c");
        std::string text;
        eventually([&] { return !(text = shell("xclip -o -selection clipboard")).empty(); }, 3s);
        return text;
    }
    // The titles of the list shown, in list order.
    std::vector<std::string> list() {
        std::vector<std::string> titles;
        std::string text;
        for (int attempt = 0; attempt < 3 && text.empty(); ++attempt) {
            if (attempt > 0) focus();
            text = copy();
        }
        shown_ = text;
        std::istringstream in(text);
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (++n <= 2) continue;  // heading and dashes
            const size_t dot = line.find(". ");
            if (dot != std::string::npos) titles.push_back(line.substr(dot + 2));
        }
        return titles;
    }
    // Selects the title in the list with the keyboard; false when the list does not hold it.
    bool select(const std::string& title) {
        focus();
        const auto titles = list();
        const auto it = std::find(titles.begin(), titles.end(), title);
        if (it == titles.end()) return false;
        const long index = it - titles.begin();
        // The list's current item moves (End, Home) so that the first one is selected too.
        std::string k = titles.size() > 1 ? "End Home" : "Home space";
        for (long i = 0; i < index; ++i) k += " Down";
        keys(k);
        return true;
    }
    // What the last look at the list found, for the messages of a failed check.
    const std::string& shown() const { return shown_; }
    // The window a command showed again may have taken the focus: the main window gets it back.
    void hiddenView() {
        focus();
        keys("alt+v h");
    }
    void visibleView() {
        focus();
        keys("alt+v v");
    }

    // The message box that the last command opened, as its Ctrl+C copies it; closed with Enter.
    std::string messageBox(Desk& desk, const std::string& caption) {
        xcb_window_t box = 0;
        eventually([&] { return (box = desk.clientTitled(caption)) != 0 && box != main_ && desk.x().viewable(box); }, 5s);
        if (!box) return {};
        shell("xdotool windowactivate --sync " + std::to_string(box));
        std::this_thread::sleep_for(150ms);
        const std::string text = copy();
        keys("Return");
        return text;
    }
    // The program's command line (--list, --hide ...), run to its end: what it printed.
    std::string command(const std::string& args, int* status) {
        const std::string line = "DISPLAY=" + std::string(testDisplay()) + " " + (dir_ / "wendrix").string() + " " + args;
        return testsupport::shellOutput(line, status);
    }
    // Ends it as a session manager does; true when it ended with status 0.
    bool terminate() {
        kill(process_->pid(), SIGTERM);
        int status = -1;
        return waitExit(&status) && status == 0;
    }
    bool quit() {
        focus();
        keys("alt+f x");
        int status = -1;
        return waitExit(&status) && status == 0;
    }

private:
    fs::path dir_;
    std::unique_ptr<Process> process_;
    xcb_window_t main_ = 0;
    std::string shown_;
};

// --- the clients --------------------------------------------------------------------------------

struct Task {
    std::string title;
    xcb_window_t window = 0;
    std::unique_ptr<Process> process;
    std::string program;  // the file behind it
};

const char* kTerminal = "Matrix Terminal";
const char* kDialog = "Matrix Dialog";
const char* kElsewhere = "Matrix Elsewhere";
const char* kMaximized = "Matrix Maximized";
const char* kScripts = "Ärger – 日本語";
const char* kMinimized = "Matrix Minimized";  // an Xt program, minimized by the user
const char* kTk = "Matrix Tk";
const char* kTransient = "Matrix Transient";  // a dialog transient for "Matrix Owner"
const char* kSkipTaskbar = "Matrix Skip Taskbar";

std::string realPath(const std::string& program) {
    const std::string found = shell("command -v " + program);
    std::error_code ec;
    return fs::canonical(found.substr(0, found.find('\n')), ec).string();
}

class MatrixTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!testDisplay()) return;
        desk_ = new Desk();
        auto start = [](const std::string& title, std::vector<std::string> argv, const std::string& program) {
            Task t;
            t.title = title;
            t.program = program;
            t.process = std::make_unique<Process>(argv);
            tasks_.push_back(std::move(t));
        };
        start(kTerminal, {"xterm", "-T", kTerminal, "-geometry", "60x8+40+60"}, realPath("xterm"));
        start(kDialog, {"yad", std::string("--title=") + kDialog, "--text=GTK", "--no-buttons", "--geometry=320x120+560+80"},
              realPath("yad"));
        start(kElsewhere, {Client::path(), "--title", kElsewhere, "--geometry", "260x120+200+300"}, Client::path());
        start(kMaximized, {"xterm", "-T", kMaximized}, realPath("xterm"));
        start(kScripts, {Client::path(), "--title", kScripts, "--geometry", "240x120+640+420"}, Client::path());
        start(kMinimized, {"xlogo", "-title", kMinimized, "-geometry", "120x120+420+500"}, realPath("xlogo"));
        start(kTk, {"sh", "-c", std::string("echo 'wm title . {") + kTk + "}; wm geometry . 200x80+60+520' | exec wish"},
              realPath("wish"));
        start(kTransient,
              {Client::path(), "--transient", "--geometry", "220x90+700+600", "--title", "Matrix Owner", "--title", kTransient},
              Client::path());
        start(kSkipTaskbar, {Client::path(), "--skip-taskbar", "--geometry", "200x90+940+600", "--title", kSkipTaskbar},
              Client::path());
        for (Task& t : tasks_) {
            eventually([&] { return (t.window = desk_->clientTitled(t.title)) != 0 && desk_->x().viewable(t.window); }, 15s);
        }
        const Limits l = limits();
        if (xcb_window_t w = task(kElsewhere).window) {
            if (wmName() == "i3") {
                shell("i3-msg '[id=" + std::to_string(w) + "] move to workspace 2'");
            } else {
                shell("wmctrl -i -r " + hex(w) + " -t 1");
            }
            eventually([&] { return desk_->desktopOf(w) == 1u && !desk_->x().viewable(w); }, 5s);
        }
        if (xcb_window_t w = task(kMinimized).window) {
            shell("xdotool windowminimize " + std::to_string(w));
            eventually([&] { return desk_->x().hasState(w, "_NET_WM_STATE_HIDDEN"); }, 5s);
        }
        if (xcb_window_t w = task(kMaximized).window; w && !l.noMaximize) {
            shell("wmctrl -i -r " + hex(w) + " -b add,maximized_vert,maximized_horz");
            eventually([&] { return desk_->maximized(w); }, 5s);
        }
        std::this_thread::sleep_for(300ms);
    }
    static void TearDownTestSuite() {
        tasks_.clear();
        delete desk_;
        desk_ = nullptr;
    }
    void SetUp() override {
        if (!testDisplay()) GTEST_SKIP() << "runs on a matrix desktop (tests/suites.d/25-matrix.sh)";
        for (const Task& t : tasks_) ASSERT_NE(t.window, 0u) << "the client \"" << t.title << "\" did not come up";
    }
    static Task& task(const std::string& title) {
        for (Task& t : tasks_)
            if (t.title == title) return t;
        throw std::logic_error("no task " + title);
    }
    Desk& desk() { return *desk_; }

    static Desk* desk_;
    static std::vector<Task> tasks_;
};
Desk* MatrixTest::desk_ = nullptr;
std::vector<Task> MatrixTest::tasks_;

TEST_F(MatrixTest, TheVisibleListIsTheTitledManagedClients) {
    Wendrix program;
    ASSERT_TRUE(program.open(desk()));
    const auto listed = program.list();
    std::multiset<std::string> expected = desk().titledClients();
    expected.erase(kTitle);
    EXPECT_EQ(std::multiset<std::string>(listed.begin(), listed.end()), expected);
}

TEST_F(MatrixTest, HideAndUnhideKeepPlaceSizeDesktopAndState) {
    const Limits l = limits();
    Wendrix program;
    ASSERT_TRUE(program.open(desk()));
    for (const char* title :
         {kTerminal, kDialog, kElsewhere, kMaximized, kScripts, kMinimized, kTk, kTransient, kSkipTaskbar}) {
        SCOPED_TRACE(title);
        Task& t = task(title);
        auto before = desk().outer(t.window);
        const auto desktop = desk().desktopOf(t.window);
        const bool wasViewable = desk().x().viewable(t.window);
        const bool wasMaximized = desk().maximized(t.window);
        // Minimized: _NET_WM_STATE_HIDDEN (a window on a desktop out of view is iconic on
        // openbox, metacity and fvwm3, but not minimized).
        const bool wasMinimized = desk().x().hasState(t.window, "_NET_WM_STATE_HIDDEN");
        const bool wasSkipping = desk().x().hasState(t.window, "_NET_WM_STATE_SKIP_TASKBAR");
        if (std::string(title) == kSkipTaskbar) {
            EXPECT_TRUE(wasSkipping);
        }
        if (std::string(title) == kElsewhere) {
            EXPECT_FALSE(wasMinimized);
        }
        if (std::string(title) == kMinimized && !l.noMinimize) {
            EXPECT_TRUE(wasMinimized);
        }

        ASSERT_TRUE(program.select(title)) << program.shown();
        program.keys("Delete");
        EXPECT_TRUE(eventually([&] { return !desk().managed(t.window) && !desk().x().viewable(t.window); }))
            << "Del did not take the window off the screen and out of the window manager's list";
        EXPECT_TRUE(t.process->running()) << "its program ended";
        EXPECT_FALSE(desk().panel().empty());

        // i3 removes a workspace once it is empty: a window whose workspace has gone comes
        // back on the current one.
        const bool desktopGone = l.workspacesOnDemand && desktop && *desktop != desk().currentDesktop();
        const bool expectViewable = desktopGone ? true : wasViewable;
        const auto expectDesktop = desktopGone ? std::optional<uint32_t>(desk().currentDesktop()) : desktop;
        program.hiddenView();
        ASSERT_TRUE(program.select(title)) << "the hidden view does not list it:\n" << program.shown();
        program.keys("Insert");
        EXPECT_TRUE(eventually([&] { return desk().managed(t.window) && desk().x().viewable(t.window) == expectViewable; }))
            << "Ins did not bring it back: "
            << shell("xprop -id " + hex(t.window) + " WM_STATE _NET_WM_DESKTOP; xwininfo -id " + hex(t.window) + " | grep State");
        EXPECT_TRUE(eventually([&] { return desk().desktopOf(t.window) == expectDesktop; })) << "on another desktop";
        EXPECT_TRUE(eventually([&] { return desk().x().hasState(t.window, "_NET_WM_STATE_HIDDEN") == wasMinimized; }))
            << (wasMinimized ? "no longer minimized: " : "minimized: ")
            << shell("xprop -id " + hex(t.window) + " WM_STATE _NET_WM_STATE");
        EXPECT_TRUE(eventually([&] { return desk().x().hasState(t.window, "_NET_WM_STATE_SKIP_TASKBAR") == wasSkipping; }));
        if (!l.retiles) {
            // A maximized window's place is the window manager's: kwin_x11 puts one it maps
            // maximized a border's width from where it maximized it before.
            std::function<bool(const std::vector<int>&)> same = [&](const std::vector<int>& a) {
                if (a.size() != before.size()) return false;
                for (size_t i = 0; i < a.size(); ++i)
                    if (std::abs(a[i] - before[i]) > (wasMaximized ? 4 : 0)) return false;
                return true;
            };
            std::vector<int> after;
            if (l.replaces) {
                before.erase(before.begin(), before.begin() + 2);  // the size alone
                same = [&, same](std::vector<int> a) {
                    if (a.size() == 4) a.erase(a.begin(), a.begin() + 2);
                    return same(a);
                };
            }
            EXPECT_TRUE(eventually([&] { return same(after = desk().outer(t.window)); }))
                << "not at the same place and size: " << ::testing::PrintToString(before) << " before, "
                << ::testing::PrintToString(after) << " after";
            EXPECT_TRUE(eventually([&] { return desk().maximized(t.window) == wasMaximized; }));
        }
        program.visibleView();
    }
}

TEST_F(MatrixTest, BringToTopMakesTheTaskActiveAlsoFromAnotherDesktop) {
    Wendrix program;
    ASSERT_TRUE(program.open(desk()));
    for (const char* title : {kTerminal, kElsewhere}) {
        SCOPED_TRACE(title);
        Task& t = task(title);
        const auto desktop = desk().desktopOf(t.window);
        program.focus();
        ASSERT_TRUE(program.select(title)) << program.shown();
        program.keys("alt+v b");
        EXPECT_TRUE(eventually([&] { return desk().x().activeWindow() == t.window; })) << "not the active window";
        if (desktop) {
            EXPECT_EQ(desk().currentDesktop(), *desktop);
        }
        EXPECT_TRUE(desk().x().viewable(t.window));
    }
    // Back to the first desktop for the tests that follow.
    if (wmName() == "i3") shell("i3-msg 'workspace 1'");
    else shell("wmctrl -s 0");
    eventually([&] { return desk().currentDesktop() == 0; });
}

TEST_F(MatrixTest, AlwaysOnTopSetsAndClearsTheAboveState) {
    const Limits l = limits();
    Wendrix program;
    ASSERT_TRUE(program.open(desk()));
    program.keys("alt+o t");
    if (l.noAbove) {
        // Said plainly, once, and the item is left unchecked.
        const std::string box = program.messageBox(desk(), kTitle);
        EXPECT_NE(box.find("does not keep windows on top"), std::string::npos) << box;
        EXPECT_FALSE(desk().x().hasState(program.window(), "_NET_WM_STATE_ABOVE")) << "the limit is gone: update the matrix";
        return;
    } else {
        EXPECT_TRUE(eventually([&] { return desk().x().hasState(program.window(), "_NET_WM_STATE_ABOVE"); }));
    }
    program.focus();
    program.keys("alt+o t");
    EXPECT_TRUE(eventually([&] { return !desk().x().hasState(program.window(), "_NET_WM_STATE_ABOVE"); }));
    EXPECT_TRUE(program.running());
}

TEST_F(MatrixTest, HideTaskbarHidesAndShowsThePanel) {
    const Limits l = limits();
    ASSERT_TRUE(desk().panelShown()) << "no panel on this desktop";
    Wendrix program;
    ASSERT_TRUE(program.open(desk()));
    program.keys("alt+e t");
    if (l.taskbarFixed) {
        const std::string box = program.messageBox(desk(), kTitle);
        EXPECT_NE(box.find("could not be hidden"), std::string::npos) << box;
        EXPECT_TRUE(desk().panelShown());
        return;
    }
    EXPECT_TRUE(eventually([&] { return desk().panelGone(); })) << "the panel is still on the screen";
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(desk().panelGone()) << "the panel came back by itself";
    program.focus();
    program.keys("alt+e t");
    EXPECT_TRUE(eventually([&] { return desk().panelShown(); })) << "Show Taskbar did not bring the panel back";
}

TEST_F(MatrixTest, AutoHideHidesExactlyTheListedWindows) {
    Client clients({"--title", "Auto One", "--title", "Auto Two", "--title", "Auto Three"});
    ASSERT_EQ(clients.windows.size(), 3u);
    ASSERT_TRUE(eventually([&] {
        return std::all_of(clients.windows.begin(), clients.windows.end(),
                           [&](HWND w) { return desk().x().managed(w) && desk().x().viewable(w); });
    }, 10s));
    std::this_thread::sleep_for(500ms);  // the window manager is done taking them
    Wendrix program("[AutoHide]\r\nProgram1=Auto One\r\nProgram3=auto three\r\n");
    ASSERT_TRUE(program.autoHide());
    EXPECT_TRUE(eventually([&] { return !desk().x().managed(clients.windows[0]) && !desk().x().viewable(clients.windows[0]); }));
    EXPECT_TRUE(eventually([&] { return !desk().x().managed(clients.windows[2]) && !desk().x().viewable(clients.windows[2]); }))
        << shell("xprop -id " + hex(clients.windows[2]) + " WM_STATE _NET_WM_STATE _WENDRIX_RESTORE; xwininfo -id " +
                 hex(clients.windows[2]) + " | grep State");
    EXPECT_TRUE(desk().x().managed(clients.windows[1]) && desk().x().viewable(clients.windows[1]));
    for (const Task& t : tasks_) EXPECT_TRUE(desk().x().managed(t.window)) << t.title;
}

TEST_F(MatrixTest, TaskPropertiesNamesTheProgramFile) {
    Wendrix program;
    ASSERT_TRUE(program.open(desk()));
    for (const char* title : {kTerminal, kDialog}) {
        SCOPED_TRACE(title);
        ASSERT_TRUE(program.select(title)) << program.shown();
        program.keys("alt+v t");
        const std::string box = program.messageBox(desk(), "Task Properties");
        EXPECT_NE(box.find("The path and file name for the selected task is\n" + task(title).program + "\n"), std::string::npos)
            << box;
    }
}

// The list's white area ends near the main window's right edge: the layout has followed the
// window's real width.
::testing::AssertionResult listFillsTheWindow(xcb_window_t window) {
    std::vector<int> gap;
    auto measure = [&] {
        // The trimmed white area (the list) and the window's size: "W H PageW PageH +X +Y".
        const std::string info = shell("import -window " + std::to_string(window) +
                                       " png:- | convert - -fill black +opaque white -trim -format '%w %h %W %H %X %Y' info:");
        std::istringstream in(info);
        int w = 0, h = 0, pw = 0, ph = 0, x = 0, y = 0;
        in >> w >> h >> pw >> ph >> x >> y;
        gap = {pw - (x + w), w, pw};
        return gap[2] > 0 && gap[1] > gap[2] / 2 && gap[0] >= 0 && gap[0] < 40;
    };
    if (eventually(measure, 5s)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the list, " << gap[1] << " px wide, ends " << gap[0]
                                         << " px from the right of a " << gap[2] << " px window";
}

// The main window's layout follows the size the window manager gives it.
TEST_F(MatrixTest, TheLayoutFollowsTheSizeTheWindowManagerGives) {
    const Limits l = limits();
    Wendrix program;
    ASSERT_TRUE(program.open(desk()));
    if (!l.retiles) shell("xdotool windowsize --sync " + std::to_string(program.window()) + " 640 420");
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(listFillsTheWindow(program.window()));
}

// The command line works on the same windows as the main window does.
TEST_F(MatrixTest, TheCommandLineListsHidesUnhidesAndRaises) {
    const Limits l = limits();
    Wendrix program;
    int status = -1;
    std::istringstream listed(program.command("--list", &status));
    EXPECT_EQ(status, 0);
    std::multiset<std::string> titles;
    for (std::string line; std::getline(listed, line);) titles.insert(line);
    EXPECT_EQ(titles, desk().titledClients());

    Task& t = task(kTerminal);
    const auto before = desk().outer(t.window);
    program.command(std::string("--hide '") + kTerminal + "'", &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(eventually([&] { return !desk().managed(t.window) && !desk().x().viewable(t.window); }));
    EXPECT_NE(program.command("--list --hidden", &status).find(std::string(kTerminal) + "\n"), std::string::npos);
    program.command(std::string("--unhide '") + kTerminal + "'", &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(eventually([&] { return desk().managed(t.window) && desk().x().viewable(t.window); }));
    if (!l.retiles) {
        // Where the window manager places it itself (awesome), its size alone is kept.
        const size_t from = l.replaces ? 2 : 0;
        auto kept = [&](const std::vector<int>& now) {
            return now.size() == before.size() && std::equal(now.begin() + from, now.end(), before.begin() + from);
        };
        EXPECT_TRUE(eventually([&] { return kept(desk().outer(t.window)); }));
    }

    Task& elsewhere = task(kElsewhere);
    const auto desktop = desk().desktopOf(elsewhere.window);
    program.command(std::string("--raise '") + kElsewhere + "'", &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(eventually([&] { return desk().x().activeWindow() == elsewhere.window; }));
    if (desktop) {
        EXPECT_EQ(desk().currentDesktop(), *desktop);
    }
    if (wmName() == "i3") shell("i3-msg 'workspace 1'");
    else shell("wmctrl -s 0");
    eventually([&] { return desk().currentDesktop() == 0; });
}

// With nothing hidden, the hidden view offers nothing: no client leader (GTK's, Qt's), no
// window of the window manager's own, no window that was never mapped.
TEST_F(MatrixTest, TheHiddenViewOffersNoWindowThatWasNeverATask) {
    Wendrix program;
    ASSERT_TRUE(program.open(desk()));  // its own toolkit's leader window too
    int status = -1;
    EXPECT_EQ(program.command("--list --hidden", &status), "");
    EXPECT_EQ(status, 0);
    // By name, such a window is not found, and nothing is mapped.
    const std::string leader = wmName() == "lxde" ? "lxpanel" : wmName() == "awesome" ? "awesome" : "wendrix";
    const auto before = desk().x().clientList();
    program.command("--unhide " + leader, &status);
    EXPECT_EQ(status, 1);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(desk().x().clientList().size(), before.size()) << "--unhide " << leader << " mapped a window";
}

// SIGTERM, as a session manager sends it at log-out, saves the settings as File > Exit does.
TEST_F(MatrixTest, SigtermSavesTheSettingsAsExitDoes) {
    // Both from the same settings file, one ended with File > Exit, one with SIGTERM.
    Wendrix program("[Options]\r\nAlwaysOnTop=0\r\n");
    ASSERT_TRUE(program.open(desk()));
    ASSERT_TRUE(program.quit());
    const std::string start = program.ini();
    ASSERT_TRUE(program.open(desk()));
    ASSERT_TRUE(program.quit());
    const std::string byExit = program.ini();
    ASSERT_NE(byExit.find("WinMain="), std::string::npos) << byExit;
    program.writeIni(start);
    ASSERT_TRUE(program.open(desk()));
    ASSERT_TRUE(program.terminate());
    EXPECT_EQ(program.ini(), byExit);
}

// Fresh starts, each opening the main window whole and saving a size it can be laid out in.
TEST_F(MatrixTest, FreshStartsOpenCompleteAndSaveTheirSize) {
    const int starts = wmName() == "kwin" ? 30 : 3;
    int complete = 0;
    Wendrix program("[Options]\r\nAlwaysOnTop=0\r\n");
    for (int i = 0; i < starts; ++i) {
        SCOPED_TRACE("start " + std::to_string(i + 1));
        ASSERT_TRUE(program.open(desk()));
        // Whole: the list is drawn (white) over a good part of the window (a blank one has
        // no white at all).
        const std::string white = shell("import -window " + std::to_string(program.window()) +
                                        " png:- | convert - -fuzz 4% -fill black +opaque white -format '%[fx:mean]' info:");
        const double share = std::atof(white.c_str());
        const auto titles = program.list();
        // Laid out for the size it has, also when it opened at a saved one that the window
        // manager did not give it (an i3 tile).
        EXPECT_TRUE(listFillsTheWindow(program.window()));
        if (share > 0.15 && !titles.empty()) ++complete;
        else ADD_FAILURE() << "incomplete main window: white share " << share << ", " << titles.size() << " titles";
        ASSERT_TRUE(program.quit());
        const std::string ini = program.ini();
        const size_t at = ini.find("WinMain=");
        ASSERT_NE(at, std::string::npos) << ini;
        int left = 0, top = 0, width = 0, height = 0;
        ASSERT_EQ(std::sscanf(ini.c_str() + at, "WinMain=%d, %d, %d, %d", &left, &top, &width, &height), 4);
        if (limits().retiles) {  // the tile's size, whatever it is, as long as the layout has room
            EXPECT_GE(width, 1915);
            EXPECT_GE(height, 1620);
        } else {
            EXPECT_GE(width, 4455);
            EXPECT_GE(height, 2775);
        }
    }
    RecordProperty("complete_starts", complete);
    std::printf("[ matrix ] %s: %d of %d fresh starts complete\n", wmName().c_str(), complete, starts);
}

}  // namespace
}  // namespace wendrix::matrix
