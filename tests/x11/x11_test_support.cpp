#include "x11_test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "core/app.h"
#include "core/test_reset.h"
#include "platform/os/app_info.h"
#include "platform/errors/faults.h"
#include "platform/forms/toolkit.h"
#include "platform/winsys/win_constants.h"

extern char** environ;

namespace wendrix::x11test {

const char* testDisplay() {
    const char* d = std::getenv("WENDRIX_TEST_DISPLAY");
    return d && *d ? d : nullptr;
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// --- Process ---------------------------------------------------------------------------------

Process::Process(const std::vector<std::string>& argv, const char* display) {
    int pipefd[2];
    if (pipe2(pipefd, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], STDOUT_FILENO);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
    }
    env.push_back(std::string("DISPLAY=") + (display ? display : testDisplay()));
    std::vector<char*> envp, args;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> copy = argv;
    for (auto& a : copy) args.push_back(a.data());
    args.push_back(nullptr);
    const int rc = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipefd[1]);
    out_ = pipefd[0];
    if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
}

Process::~Process() {
    if (!reaped_) {
        kill(pid_, SIGTERM);
        if (!waitExit(2s)) {
            kill(pid_, SIGKILL);
            waitExit(2s);
        }
    }
    close(out_);
}

std::string Process::readLine(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (auto nl = buffered_.find('\n'); nl != std::string::npos) {
            std::string line = buffered_.substr(0, nl);
            buffered_.erase(0, nl + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return {};
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
        char chunk[4096];
        const ssize_t n = read(out_, chunk, sizeof chunk);
        if (n <= 0) return {};
        buffered_.append(chunk, static_cast<size_t>(n));
    }
}

bool Process::running() {
    if (reaped_) return false;
    int s = 0;
    if (waitpid(pid_, &s, WNOHANG) == pid_) {
        reaped_ = true;
        status_ = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
    }
    return !reaped_;
}

bool Process::waitExit(std::chrono::milliseconds timeout, int* status) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (running()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    if (status) *status = status_;
    return true;
}

// --- Client ----------------------------------------------------------------------------------

std::string Client::path() { return WENDRIX_X11_CLIENT; }

namespace {
std::vector<std::string> clientArgv(const std::vector<std::string>& options) {
    std::vector<std::string> argv{Client::path()};
    argv.insert(argv.end(), options.begin(), options.end());
    return argv;
}
}  // namespace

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
    auto* r = xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16), nullptr);
    if (r && r->format == 32) {
        const auto* v = static_cast<const xcb_window_t*>(xcb_get_property_value(r));
        out.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    return out;
}

std::vector<xcb_window_t> Observer::stackingTopFirst() {
    auto s = windowList(root_, "_NET_CLIENT_LIST_STACKING");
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
    auto* r = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
    std::free(r);
    return r != nullptr;
}

bool Observer::viewable(xcb_window_t w) {
    auto* r = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
    const bool v = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(r);
    return v;
}

::testing::AssertionResult Observer::onlyThePanelIsManaged() {
    if (eventually([&] { return clientList().size() <= 1; })) return ::testing::AssertionSuccess();
    std::ostringstream listed;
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
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

void Observer::requestState(xcb_window_t w, bool add, const char* state1, const char* state2) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = w;
    e.type = atom("_NET_WM_STATE");
    e.data.data32[0] = add ? 1 : 0;
    e.data.data32[1] = atom(state1);
    e.data.data32[2] = state2 ? atom(state2) : 0;
    e.data.data32[3] = 2;
    xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(c_);
}

// --- walking ---------------------------------------------------------------------------------

std::vector<Walked> walk(WindowSystem& ws) {
    std::vector<Walked> out;
    for (HWND h = ws.GetWindow(ws.GetDesktopWindow(), GW_HWNDFIRST); h; h = ws.GetWindow(h, GW_HWNDNEXT)) {
        const int length = ws.GetWindowTextLengthA(h);
        std::string buffer(static_cast<size_t>(length) + 1, '\0');
        const int copied = ws.GetWindowTextA(h, buffer.data(), length + 1);
        buffer.resize(static_cast<size_t>(std::max(copied, 0)));
        out.push_back({h, buffer, ws.IsWindowVisible(h) != 0});
        if (out.size() > 100000) break;  // a walk that never ends fails its test
    }
    return out;
}

std::vector<std::string> titles(const std::vector<Walked>& walked, bool visible) {
    std::vector<std::string> out;
    for (const auto& w : walked) {
        if (!w.title.empty() && w.visible == visible) out.push_back(w.title);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// --- StderrCapture ---------------------------------------------------------------------------

StderrCapture::StderrCapture() {
    char name[] = "/tmp/wendrix-stderr.XXXXXX";
    const int fd = mkstemp(name);
    path_ = name;
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    dup2(fd, STDERR_FILENO);
    close(fd);
}

StderrCapture::~StderrCapture() {
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    unlink(path_.c_str());
}

std::string StderrCapture::text() {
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
    endProcess = [](int) {};
    gIniFile = IniFilePath(App().path, App().exeName);
}

void ProgramOnDesktopTest::TearDown() {
    if (!desktop_) return;
    resetProcessState();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

}  // namespace wendrix::x11test
