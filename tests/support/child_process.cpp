/*
 * Starts programs for tests and collects what they print. Every read of a ChildProcess's pipe goes
 * through drain(), which appends each chunk to both all_ and pending_; readLine() and readAll()
 * take from pending_, while output() copies all_. running() reaps the child once and stores its
 * status, and waitExit() polls it while still draining, so a child that prints a lot cannot block
 * on a full pipe.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace wendrix::testsupport {

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
                std::chrono::milliseconds every) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the clock, so it runs at least once: with a timeout of 10 ms
    // and steps of 4 ms, it is tested at about 0, 4, 8 and 12 ms.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(every);
    }
    return true;
}

std::string shellOutput(const std::string& commandLine, int* status) {
    if (status) *status = -1;
    FILE* pipe = popen(commandLine.c_str(), "r");
    if (!pipe) return {};
    std::string all;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) all.append(buffer, n);
    const int rc = pclose(pipe);
    if (status) *status = rc != -1 && WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return all;
}

namespace {

std::string nameOf(const std::string& change) {
    return change[0] == '-' ? change.substr(1) : change.substr(0, change.find('='));
}

// This process's environment with the changes made.
std::vector<std::string> changedEnvironment(const std::vector<std::string>& changes) {
    const auto changed = [&](const std::string& entry) {
        const std::string name = entry.substr(0, entry.find('='));
        for (const std::string& c : changes) {
            if (!c.empty() && nameOf(c) == name) return true;
        }
        return false;
    };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        // With the change PATH=/x the inherited PATH is dropped here and the new one added below,
        // so the child sees one value.
        if (!changed(*e)) env.emplace_back(*e);
    }
    for (const std::string& c : changes) {
        if (!c.empty() && c[0] != '-') env.push_back(c);
    }
    return env;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Options& options)
    : exitPoll_(options.exitPoll) {
    if (argv.empty()) throw std::invalid_argument("no program to start");
    int pipefd[2];
    // Close-on-exec keeps both original ends out of the child; the dup2 copies lose the flag and
    // stay open.
    if (pipe2(pipefd, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], STDOUT_FILENO);
    if (options.withStderr) posix_spawn_file_actions_adddup2(&actions, pipefd[1], STDERR_FILENO);
    std::vector<std::string> env = changedEnvironment(options.env);
    // These hold pointers into the strings of env and copy, which must stay unchanged until the
    // spawn.
    std::vector<char*> envp, args;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> copy = argv;
    for (auto& a : copy) args.push_back(a.data());
    args.push_back(nullptr);
    const int rc = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a write end, reading would never reach the end of the output.
    close(pipefd[1]);
    out_ = pipefd[0];
    if (rc != 0) {
        // The destructor does not run when the constructor throws.
        close(out_);
        throw std::runtime_error("cannot start " + argv[0]);
    }
}

ChildProcess::~ChildProcess() {
    if (!reaped_) {
        ::kill(pid_, SIGTERM);
        if (!waitExit(3s)) {
            ::kill(pid_, SIGKILL);
            waitExit(3s);
        }
    }
    close(out_);
}

void ChildProcess::kill(int signal) { ::kill(pid_, signal); }

void ChildProcess::drain(int timeoutMs) {
    if (ended_) return;
    pollfd p{out_, POLLIN, 0};
    while (poll(&p, 1, timeoutMs) > 0) {
        char chunk[4096];
        const ssize_t n = read(out_, chunk, sizeof chunk);
        if (n <= 0) {
            ended_ = true;
            return;
        }
        all_.append(chunk, static_cast<size_t>(n));
        pending_.append(chunk, static_cast<size_t>(n));
        // Only the first chunk is waited for; later rounds take what is already there.
        timeoutMs = 0;
    }
}

namespace {
int millisecondsUntil(std::chrono::steady_clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    return static_cast<int>(left.count());
}
}  // namespace

std::string ChildProcess::readLine(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (auto nl = pending_.find('\n'); nl != std::string::npos) {
            std::string line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return line;
        }
        const int left = millisecondsUntil(end);
        // After "ab\ncd" and the end of the output, the first call gives "ab", the next gives
        // nothing, and "cd" stays for readAll().
        if (left <= 0 || ended_) return {};
        drain(left);
    }
}

std::string ChildProcess::readAll(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (int left = millisecondsUntil(end); left > 0 && !ended_; left = millisecondsUntil(end)) drain(left);
    std::string all;
    all.swap(pending_);
    return all;
}

std::string ChildProcess::output() {
    drain(0);
    return all_;
}

bool ChildProcess::running() {
    if (reaped_) return false;
    int s = 0;
    if (waitpid(pid_, &s, WNOHANG) == pid_) {
        reaped_ = true;
        // SIGTERM is 15, so it gives 143. Once reaped, the pid may be reused, so waitpid() is not
        // called again.
        status_ = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
    }
    return !reaped_;
}

bool ChildProcess::waitExit(std::chrono::milliseconds timeout, int* status) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (running()) {
        drain(0);
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(exitPoll_);
    }
    // Takes what was written between the last drain and the exit.
    drain(0);
    if (status) *status = status_;
    return true;
}

}  // namespace wendrix::testsupport
