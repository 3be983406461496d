/*
 * Watches and arranges a running sway for the tests, and runs the program itself inside the test
 * process. An Observer has its own IPC connection and fetches a new layout tree for each window
 * query, which collect flattens into Seen records, so an answer never comes from a cache. The
 * client classes start real windows and use an Observer to wait until sway lists them.
 * SwayProgramTest installs the sway backend and a headless toolkit as the program's globals and
 * takes them out again in TearDown. onTestDesktop must be asked before an Observer is made,
 * because the Observer connects to whatever SWAYSOCK names.
 */
#include "sway_test_support.h"

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "core/app.h"
#include "core/test_reset.h"
#include "platform/errors/faults.h"
#include "platform/forms/toolkit.h"
#include "platform/os/app_info.h"
#include "platform/sway/sway_tree.h"
#include "support/main_window_list.h"
#include "ui/main/frm_main.h"

namespace wendrix::swaytest {

// SWAYSOCK alone is not enough, as an ordinary sway session sets it too. The test session's own
// variable must also be present and not empty.
bool onTestDesktop() {
    const char* s = std::getenv("WENDRIX_TEST_SWAY");
    return s && *s && std::getenv("SWAYSOCK");
}

std::string testBin(const std::string& name) {
    const char* bin = std::getenv("WENDRIX_TEST_BIN");
    return std::string(bin ? bin : ".") + "/" + name;
}

// --- Observer --------------------------------------------------------------------------------

Observer::Observer() : ipc_(std::make_unique<sway::Ipc>(std::getenv("SWAYSOCK"), 5s)) {}

namespace {

// Walks the tree depth first and adds a record for each window. A window's node does not say which
// workspace it is on or whether an ancestor floats, so both are handed down from the parents. The
// result is in tree order, not in focus order.
void collect(const nlohmann::json& node, const std::string& workspace, bool floating, bool restore,
             std::vector<Seen>& out) {
    // A key that is missing, null or not a string gives an empty string. This matters for app_id,
    // which is null on an XWayland window, and for name, which is null on a split container.
    const auto str = [&](const nlohmann::json& n, const char* key) {
        auto it = n.find(key);
        std::string s = it != n.end() && it->is_string() ? it->get<std::string>() : "";
        return restore ? sway::restoreBytes(s) : s;
    };
    const std::string type = str(node, "type");
    std::string ws = workspace;
    if (type == "workspace") ws = str(node, "name");
    // Only nodes that show a client's window have "shell"; outputs, workspaces and split
    // containers do not, and are just walked through.
    if (node.contains("shell")) {
        Seen s;
        s.id = node.value("id", std::uint64_t{0});
        s.title = str(node, "name");
        s.workspace = ws;
        s.floating = floating;
        s.sticky = node.value("sticky", false);
        s.focused = node.value("focused", false);
        s.pid = node.value("pid", std::uint32_t{0});
        // The X11 id is taken only when it is a number; otherwise xwindow stays 0.
        if (auto x = node.find("window"); x != node.end() && x->is_number_unsigned()) s.xwindow = x->get<std::uint32_t>();
        s.appId = str(node, "app_id");
        if (auto p = node.find("window_properties"); s.appId.empty() && p != node.end() && p->is_object())
            s.appId = str(*p, "class");
        if (auto r = node.find("rect"); r != node.end()) {
            s.x = r->value("x", 0);
            s.y = r->value("y", 0);
            s.width = r->value("width", 0);
            s.height = r->value("height", 0);
        }
        // The rect starts below the title bar, so the bar's height is taken off: y 120 with a
        // decoration of 25 gives a top of 95. Without a decoration, top equals y.
        s.top = s.y;
        if (auto d = node.find("deco_rect"); d != node.end()) s.top -= d->value("height", 0);
        if (auto m = node.find("marks"); m != node.end())
            for (const auto& mark : *m) s.marks.push_back(mark.get<std::string>());
        out.push_back(s);
    }
    // A workspace's ordinary children start as tiled, while everything inside a floating container
    // stays floating, however deep it is nested.
    if (auto n = node.find("nodes"); n != node.end())
        for (const auto& c : *n) collect(c, ws, floating && type != "workspace", restore, out);
    if (auto n = node.find("floating_nodes"); n != node.end())
        for (const auto& c : *n) collect(c, ws, true, restore, out);
}

}  // namespace

std::vector<Seen> Observer::windows() {
    bool changed = false;
    // The JSON parser throws on invalid UTF-8, and sway passes titles on as the clients set them,
    // so bad bytes are replaced before parsing. The flag tells collect whether to turn them back:
    // doing so when nothing was replaced could alter a genuine character.
    const std::string raw = sway::protectInvalidUtf8(ipc_->request(sway::Message::GetTree), &changed);
    std::vector<Seen> out;
    collect(nlohmann::json::parse(raw), "", false, changed, out);
    return out;
}

std::optional<Seen> Observer::byTitle(const std::string& title) {
    // The first match in tree order wins, so a test that looks up a title should have given it to
    // one window only.
    for (Seen& s : windows())
        if (s.title == title) return s;
    return std::nullopt;
}

std::optional<Seen> Observer::byXWindow(std::uint32_t xwindow) {
    for (Seen& s : windows())
        if (s.xwindow == xwindow) return s;
    return std::nullopt;
}

int Observer::count(const std::string& title) {
    int n = 0;
    for (const Seen& s : windows()) n += s.title == title;
    return n;
}

std::string Observer::focusedWorkspace() {
    const auto all = nlohmann::json::parse(sway::protectInvalidUtf8(ipc_->request(sway::Message::GetWorkspaces)));
    for (const auto& w : all)
        if (w.value("focused", false)) return sway::restoreBytes(w.value("name", ""));
    return {};
}

bool Observer::command(const std::string& text) {
    return sway::commandsSucceeded(ipc_->request(sway::Message::RunCommand, text));
}

std::string Observer::barMode() {
    const std::string reply = ipc_->request(sway::Message::GetBarConfig, "bar-0");
    // A reply without a mode gives an empty string here, whereas parseBarMode answers "dock".
    return nlohmann::json::parse(reply).value("mode", "");
}

// --- clients ---------------------------------------------------------------------------------

Foot::Foot(const std::string& title) : Process({"foot", "-T", title, "sleep", "1000000"}) {
    // The wait is for the title alone, so a window that already has it would end the wait before
    // foot has shown its own.
    Observer o;
    if (!eventually([&] { return o.byTitle(title).has_value(); }, 15s))
        throw std::runtime_error("foot did not show its window: " + output());
}

namespace {
std::vector<std::string> xclientArgv(const std::vector<std::string>& titles) {
    std::vector<std::string> argv{testBin("wendrix_x11_client")};
    for (const auto& t : titles) argv.insert(argv.end(), {"--title", t});
    return argv;
}
}  // namespace

XClient::XClient(const std::vector<std::string>& titles) : Process(xclientArgv(titles)) {
    // The client prints one line once its windows exist: the word ready and then their ids in hex.
    // "ready 40000c", for example, gives the one id 4194316.
    std::istringstream line(readLine(15s));
    std::string word;
    line >> word;
    if (word != "ready") throw std::runtime_error("the X11 test client did not start: " + output());
    while (line >> word) windows.push_back(static_cast<std::uint32_t>(std::stoul(word, nullptr, 16)));
    // The X server knows a window before sway has put it in its tree, so each id is waited for as
    // well.
    Observer o;
    for (std::uint32_t w : windows)
        if (!eventually([&] { return o.byXWindow(w).has_value(); }, 10s))
            throw std::runtime_error("sway does not list an XWayland window of the test client");
}

// --- the program in this process --------------------------------------------------------------

void SwayProgramTest::SetUp() {
    // A skip leaves SetUp at this point, but TearDown still runs; that is why it first checks
    // desktop_.
    if (!onTestDesktop()) GTEST_SKIP() << "runs on the headless sway desktop (tests/desktop/sway-session.sh)";
    observer_ = std::make_unique<Observer>();
    desktop_ = std::make_shared<SwayDesktop>();
    ui_ = std::make_shared<HeadlessToolkit>();
    setWindowSystem(desktop_);
    setToolkit(ui_);
    faults::clear();
    char folder[] = "/tmp/wendrix-sway-program.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir_ = folder;
    App() = AppInfo{};
    App().path = dir_.string();
    App().exeName = "wendrix";
    // The program's exit is recorded instead of ending the test process. The lambda holds this, so
    // TearDown must replace it before the fixture is destroyed.
    endProcess = [this](int code) { exitCodes_.push_back(code); };
    resetProgramState();
    gIniFile = IniFilePath(App().path, App().exeName);
}

void SwayProgramTest::TearDown() {
    if (!desktop_) return;
    // The program's state is reset while the desktop and toolkit are still installed, as it may
    // still use them; only then are the globals cleared.
    resetProgramState();
    endProcess = [](int) {};
    setToolkit(nullptr);
    setWindowSystem(nullptr);
    // With an error code, a folder that cannot be removed does not throw out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

void SwayProgramTest::start(const std::string& commandLine) {
    App().commandLine = commandLine;
    Main();
}

std::vector<std::string> SwayProgramTest::listed() { return testsupport::listedTitles(); }

bool SwayProgramTest::select(const std::string& title) { return testsupport::selectListed(title); }

}  // namespace wendrix::swaytest
