#include "sway_test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "core/app.h"
#include "core/test_reset.h"
#include "platform/errors/faults.h"
#include "platform/forms/toolkit.h"
#include "platform/os/app_info.h"
#include "platform/sway/sway_tree.h"
#include "ui/main/frm_main.h"

extern char** environ;

namespace wendrix::swaytest {

bool onTestDesktop() {
    const char* s = std::getenv("WENDRIX_TEST_SWAY");
    return s && *s && std::getenv("SWAYSOCK");
}

std::string testBin(const std::string& name) {
    const char* bin = std::getenv("WENDRIX_TEST_BIN");
    return std::string(bin ? bin : ".") + "/" + name;
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// --- Process ---------------------------------------------------------------------------------

Process::Process(const std::vector<std::string>& argv, const std::vector<std::string>& changes,
                 const std::string& workingDir) {
    int pipefd[2];
    if (pipe2(pipefd, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> env;
    const auto changed = [&](const std::string& entry) {
        const std::string name = entry.substr(0, entry.find('='));
        for (const std::string& c : changes) {
            const std::string cname = c[0] == '-' ? c.substr(1) : c.substr(0, c.find('='));
            if (cname == name) return true;
        }
        return false;
    };
    for (char** e = environ; *e; ++e)
        if (!changed(*e)) env.emplace_back(*e);
    for (const std::string& c : changes)
        if (c[0] != '-') env.push_back(c);
    std::vector<char*> envp, args;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> copy = argv;
    for (auto& a : copy) args.push_back(a.data());
    args.push_back(nullptr);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
        dup2(pipefd[1], STDOUT_FILENO);
        dup2(pipefd[1], STDERR_FILENO);
        if (!workingDir.empty() && chdir(workingDir.c_str()) != 0) _exit(126);
        execvpe(args[0], args.data(), envp.data());
        _exit(127);
    }
    close(pipefd[1]);
    out_ = pipefd[0];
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

void Process::drain(int timeoutMs) {
    pollfd p{out_, POLLIN, 0};
    while (poll(&p, 1, timeoutMs) > 0) {
        char chunk[4096];
        const ssize_t n = read(out_, chunk, sizeof chunk);
        if (n <= 0) return;
        all_.append(chunk, static_cast<size_t>(n));
        pending_.append(chunk, static_cast<size_t>(n));
        timeoutMs = 0;
    }
}

std::string Process::output() {
    drain(0);
    return all_;
}

std::string Process::readLine(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (auto nl = pending_.find('\n'); nl != std::string::npos) {
            std::string line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return {};
        drain(static_cast<int>(left.count()));
        if (pending_.find('\n') == std::string::npos && !running()) return {};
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
        drain(0);
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    drain(0);
    if (status) *status = status_;
    return true;
}

void Process::kill9() {
    kill(pid_, SIGKILL);
    waitExit(5s);
}

// --- Observer --------------------------------------------------------------------------------

Observer::Observer() : ipc_(std::make_unique<sway::Ipc>(std::getenv("SWAYSOCK"), 5s)) {}

namespace {

void collect(const nlohmann::json& node, const std::string& workspace, bool floating, bool restore,
             std::vector<Seen>& out) {
    const auto str = [&](const nlohmann::json& n, const char* key) {
        auto it = n.find(key);
        std::string s = it != n.end() && it->is_string() ? it->get<std::string>() : "";
        return restore ? sway::restoreBytes(s) : s;
    };
    const std::string type = str(node, "type");
    std::string ws = workspace;
    if (type == "workspace") ws = str(node, "name");
    if (node.contains("shell")) {
        Seen s;
        s.id = node.value("id", std::uint64_t{0});
        s.title = str(node, "name");
        s.workspace = ws;
        s.floating = floating;
        s.sticky = node.value("sticky", false);
        s.focused = node.value("focused", false);
        s.pid = node.value("pid", std::uint32_t{0});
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
        s.top = s.y;
        if (auto d = node.find("deco_rect"); d != node.end()) s.top -= d->value("height", 0);
        if (auto m = node.find("marks"); m != node.end())
            for (const auto& mark : *m) s.marks.push_back(mark.get<std::string>());
        out.push_back(s);
    }
    if (auto n = node.find("nodes"); n != node.end())
        for (const auto& c : *n) collect(c, ws, floating && type != "workspace", restore, out);
    if (auto n = node.find("floating_nodes"); n != node.end())
        for (const auto& c : *n) collect(c, ws, true, restore, out);
}

}  // namespace

std::vector<Seen> Observer::windows() {
    bool changed = false;
    const std::string raw = sway::protectInvalidUtf8(ipc_->request(sway::Message::GetTree), &changed);
    std::vector<Seen> out;
    collect(nlohmann::json::parse(raw), "", false, changed, out);
    return out;
}

std::optional<Seen> Observer::byTitle(const std::string& title) {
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
    return nlohmann::json::parse(reply).value("mode", "");
}

// --- clients ---------------------------------------------------------------------------------

Foot::Foot(const std::string& title) : Process({"foot", "-T", title, "sleep", "1000000"}) {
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
    std::istringstream line(readLine(15s));
    std::string word;
    line >> word;
    if (word != "ready") throw std::runtime_error("the X11 test client did not start: " + output());
    while (line >> word) windows.push_back(static_cast<std::uint32_t>(std::stoul(word, nullptr, 16)));
    Observer o;
    for (std::uint32_t w : windows)
        if (!eventually([&] { return o.byXWindow(w).has_value(); }, 10s))
            throw std::runtime_error("sway does not list an XWayland window of the test client");
}

// --- the program in this process --------------------------------------------------------------

void SwayProgramTest::SetUp() {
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
    endProcess = [this](int code) { exitCodes_.push_back(code); };
    resetProgramState();
    gIniFile = IniFilePath(App().path, App().exeName);
}

void SwayProgramTest::TearDown() {
    if (!desktop_) return;
    resetProgramState();
    endProcess = [](int) {};
    setToolkit(nullptr);
    setWindowSystem(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

void SwayProgramTest::start(const std::string& commandLine) {
    App().commandLine = commandLine;
    Main();
}

std::vector<std::string> SwayProgramTest::listed() {
    std::vector<std::string> out;
    if (FrmMain* main = mainWindow())
        for (const auto& item : main->lstTaskList.items()) out.push_back(item.text);
    return out;
}

bool SwayProgramTest::select(const std::string& title) {
    const auto items = listed();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == title) {
            mainWindow()->lstTaskList.userSelect(static_cast<int>(i));
            return true;
        }
    return false;
}

}  // namespace wendrix::swaytest
