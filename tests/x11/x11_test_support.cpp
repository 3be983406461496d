/*
 * Gives the tests a private X display, programs to run on it and an independent view of the
 * result. The address from testDisplay() decides whether the fixtures run at all and is the
 * default for each connection and child process. A Client is usable as soon as it is constructed,
 * because its constructor waits for the program's window ids; those ids are then looked up through
 * an Observer, which asks the server anew on each query. Changes by the window manager arrive
 * late, so callers poll these queries with eventually(). ProgramOnDesktopTest goes further and
 * installs a backend and toolkit for the whole process, resetting the process state before and
 * after.
 */
#include "x11_test_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/app.h"
#include "core/test_reset.h"
#include "platform/os/app_info.h"
#include "platform/errors/faults.h"
#include "platform/forms/toolkit.h"
#include "platform/winsys/win_constants.h"

namespace wendrix::x11test {

// An empty variable counts as unset, so callers need to test only for null.
const char* testDisplay() {
    const char* d = std::getenv("WENDRIX_TEST_DISPLAY");
    return d && *d ? d : nullptr;
}

// --- Process ---------------------------------------------------------------------------------

Process::Process(const std::vector<std::string>& argv, const char* display)
    : ChildProcess(argv, Options{{"DISPLAY=" + std::string(display ? display : testDisplay())}, false}) {}

// --- Client ----------------------------------------------------------------------------------

std::string Client::path() { return WENDRIX_X11_CLIENT; }

namespace {
std::vector<std::string> clientArgv(const std::vector<std::string>& options) {
    std::vector<std::string> argv{Client::path()};
    argv.insert(argv.end(), options.begin(), options.end());
    return argv;
}
}  // namespace

// The program prints one line, "ready" and then its window ids in hexadecimal: "ready 1400001"
// gives windows[0] == 0x1400001. Any other first word, or an empty line, throws.
Client::Client(const std::vector<std::string>& options, const char* display)
    : Process(clientArgv(options), display) {
    std::istringstream line(readLine());
    std::string word;
    line >> word;
    if (word != "ready") throw std::runtime_error("the test client did not start");
    while (line >> word) windows.push_back(static_cast<HWND>(std::stoul(word, nullptr, 16)));
}

// --- Observer --------------------------------------------------------------------------------

Observer::Observer(const char* display) {
    c_ = xcb_connect(display ? display : testDisplay(), nullptr);
    // xcb_connect() returns a connection object even when it fails, so the error has to be asked
    // for.
    if (xcb_connection_has_error(c_)) throw std::runtime_error("cannot open the test display");
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
}

Observer::~Observer() { xcb_disconnect(c_); }

xcb_atom_t Observer::atom(const char* name) {
    auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_NONE;
    std::free(r);
    return a;
}

std::vector<xcb_window_t> Observer::windowList(xcb_window_t w, const char* property) {
    std::vector<xcb_window_t> out;
    // The length limit counts 4-byte units, so 1 << 16 allows 256 KiB. A destroyed window gives a
    // null reply and a missing property gives format 0; both end as an empty list.
    auto* r = xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16), nullptr);
    if (r && r->format == 32) {
        const auto* v = static_cast<const xcb_window_t*>(xcb_get_property_value(r));
        // The value length is in bytes: 12 bytes are 3 entries. Atoms and plain numbers are 32
        // bits wide too, so other properties can be read the same way.
        out.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    return out;
}

std::vector<xcb_window_t> Observer::stackingTopFirst() {
    auto s = windowList(root_, "_NET_CLIENT_LIST_STACKING");
    // The window manager publishes this list from the bottom up.
    std::reverse(s.begin(), s.end());
    return s;
}

xcb_window_t Observer::activeWindow() {
    auto list = windowList(root_, "_NET_ACTIVE_WINDOW");
    return list.empty() ? XCB_NONE : list.front();
}

bool Observer::hasState(xcb_window_t w, const char* state) {
    auto states = windowList(w, "_NET_WM_STATE");
    return std::find(states.begin(), states.end(), atom(state)) != states.end();
}

bool Observer::exists(xcb_window_t w) {
    // For a destroyed window the server answers with an error, which arrives here as a null reply.
    auto* r = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
    std::free(r);
    return r != nullptr;
}

bool Observer::viewable(xcb_window_t w) {
    auto* r = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
    // Viewable means that the window and all its ancestors are mapped, so a mapped window inside
    // an unmapped frame does not count.
    const bool v = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(r);
    return v;
}

::testing::AssertionResult Observer::onlyThePanelIsManaged() {
    if (eventually([&] { return clientList().size() <= 1; })) return ::testing::AssertionSuccess();
    std::ostringstream listed;
    // The list is read again for the message. A window marked as destroyed is one that the window
    // manager has not yet dropped.
    for (xcb_window_t w : clientList()) {
        listed << "\n  0x" << std::hex << w << (exists(w) ? "" : " (destroyed)") << (viewable(w) ? " viewable" : "");
    }
    return ::testing::AssertionFailure() << "the window manager lists more than the panel:" << listed.str();
}

bool Observer::managed(xcb_window_t w) {
    auto list = clientList();
    return std::find(list.begin(), list.end(), w) != list.end();
}

void Observer::setTitle(xcb_window_t w, const std::string& utf8) {
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
                        static_cast<uint32_t>(utf8.size()), utf8.data());
    // The server handles the requests of one connection in order, so this reply proves that the
    // new title is in place for every other connection.
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

void Observer::requestState(xcb_window_t w, bool add, const char* state1, const char* state2) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = w;
    e.type = atom("_NET_WM_STATE");
    // 1 adds the states and 0 removes them; one message can carry two, so both maximized
    // directions change together.
    e.data.data32[0] = add ? 1 : 0;
    e.data.data32[1] = atom(state1);
    e.data.data32[2] = state2 ? atom(state2) : 0;
    e.data.data32[3] = 2;
    // The message goes to the root window with these masks so that the window manager receives it.
    // Nothing waits for the effect, so callers must poll hasState().
    xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(c_);
}

// --- walking ---------------------------------------------------------------------------------

std::vector<std::string> titles(const std::vector<Walked>& walked, bool visible) {
    std::vector<std::string> out;
    for (const auto& w : walked) {
        if (!w.title.empty() && w.visible == visible) out.push_back(w.title);
    }
    // Sorting makes the result independent of the stacking order. It goes by bytes, so "Hide me"
    // comes before "tint2", and equal titles are all kept.
    std::sort(out.begin(), out.end());
    return out;
}

// --- StderrCapture ---------------------------------------------------------------------------

StderrCapture::StderrCapture() {
    // mkstemp() writes the final name into this array, so it cannot be a string literal.
    char name[] = "/tmp/wendrix-stderr.XXXXXX";
    const int fd = mkstemp(name);
    path_ = name;
    // Text still buffered belongs to the old stderr and must go out before the descriptor is
    // replaced.
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    dup2(fd, STDERR_FILENO);
    close(fd);
}

StderrCapture::~StderrCapture() {
    // The flush comes before the descriptor is restored, so captured text cannot spill onto the
    // real stderr.
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    unlink(path_.c_str());
}

std::string StderrCapture::text() {
    // The whole file is read from its start and nothing is cleared, so a later call returns the
    // earlier text as well.
    std::fflush(stderr);
    std::ifstream in(path_);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void ProgramOnDesktopTest::SetUp() {
    if (!testDisplay()) GTEST_SKIP() << "runs on the test desktop (tests/desktop/x11-session.sh)";
    resetProcessState();
    observer_ = std::make_unique<Observer>();
    desktop_ = std::make_shared<X11Desktop>(testDisplay());
    ui_ = std::make_shared<HeadlessToolkit>();
    setWindowSystem(desktop_);
    setToolkit(ui_);
    char folder[] = "/tmp/wendrix-x11-program.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir_ = folder;
    App() = AppInfo{};
    App().path = dir_.string();
    App().exeName = "wendrix";
    // Code under test that ends the process returns to the test instead.
    endProcess = [](int) {};
    // The path is built from the two App() fields, so they have to be set first.
    gIniFile = IniFilePath(App().path, App().exeName);
}

void ProgramOnDesktopTest::TearDown() {
    // TearDown runs after a skipped SetUp too, and a null desktop_ then means that nothing was set
    // up.
    if (!desktop_) return;
    resetProcessState();
    // With an error code, a folder that cannot be removed does not throw out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

}  // namespace wendrix::x11test
