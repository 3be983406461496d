#include "support/compositor_test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "platform/winsys/win_constants.h"

extern char** environ;

namespace wendrix::compositortest {

namespace {

std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

}  // namespace

bool inTestDesktop(const char* flagVariable) {
    const char* flag = std::getenv(flagVariable);
    return flag && std::string(flag) == "1" && std::getenv("WAYLAND_DISPLAY");
}

std::string binary(const char* binVariable, const std::string& name) {
    const char* bin = std::getenv(binVariable);
    return std::string(bin ? bin : ".") + "/" + name;
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(50ms);
    }
}

Process::Process(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv) {
    int pipefd[2];
    if (pipe2(pipefd, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], STDOUT_FILENO);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (const std::string& e : extraEnv) env.push_back(e);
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
        ::kill(pid_, SIGTERM);
        if (!waitExit(3s)) {
            ::kill(pid_, SIGKILL);
            waitExit(3s);
        }
    }
    close(out_);
}

void Process::kill(int signal) { ::kill(pid_, signal); }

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
        char buf[4096];
        const ssize_t n = read(out_, buf, sizeof buf);
        if (n <= 0) return {};
        buffered_.append(buf, static_cast<size_t>(n));
    }
}

std::string Process::readAll(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buf[4096];
        const ssize_t n = read(out_, buf, sizeof buf);
        if (n <= 0) break;
        buffered_.append(buf, static_cast<size_t>(n));
    }
    std::string all;
    all.swap(buffered_);
    return all;
}

bool Process::running() {
    if (reaped_) return false;
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
        reaped_ = true;
        status_ = status;
        return false;
    }
    return true;
}

bool Process::waitExit(std::chrono::milliseconds timeout, int* status) {
    const bool ended = eventually([&] { return !running(); }, timeout);
    if (ended && status) *status = status_;
    return ended;
}

std::unique_ptr<Process> waylandClientAt(const std::string& program, const std::vector<std::string>& titles) {
    std::vector<std::string> argv{program};
    for (const std::string& t : titles) {
        argv.push_back("--title-hex");
        argv.push_back(hex(t));
    }
    auto p = std::make_unique<Process>(argv, std::vector<std::string>{"QT_QPA_PLATFORM=wayland"});
    const std::string line = p->readLine();
    if (line.rfind("ready", 0) != 0) throw std::runtime_error("the Wayland client did not start");
    return p;
}

std::unique_ptr<Process> xwaylandClientAt(const std::string& program, const std::vector<std::string>& titles) {
    std::vector<std::string> argv{program};
    for (const std::string& t : titles) {
        argv.push_back("--title");
        argv.push_back(t);
    }
    auto p = std::make_unique<Process>(argv);
    const std::string line = p->readLine();
    if (line.rfind("ready", 0) != 0) throw std::runtime_error("the X client did not start");
    return p;
}

std::vector<Walked> walk(WindowSystem& ws) {
    std::vector<Walked> out;
    for (HWND h = ws.GetWindow(0, GW_HWNDFIRST); h; h = ws.GetWindow(h, GW_HWNDNEXT)) {
        const int length = ws.GetWindowTextLengthA(h);
        std::string title(static_cast<size_t>(length) + 1, '\0');
        const int n = ws.GetWindowTextA(h, title.data(), length + 1);
        title.resize(static_cast<size_t>(n > 0 ? n : 0));
        out.push_back({h, title, ws.IsWindowVisible(h) != 0});
    }
    return out;
}

int countTitled(const std::vector<Walked>& walked, const std::string& title, bool visible) {
    int n = 0;
    for (const Walked& w : walked) n += (w.title == title && w.visible == visible) ? 1 : 0;
    return n;
}

}  // namespace wendrix::compositortest
