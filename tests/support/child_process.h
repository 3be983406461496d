// Programs run by the tests on the private desktops (X11, sway, KWin, GNOME Shell), and waiting
// for what they do. POSIX only.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace wendrix::testsupport {

using namespace std::chrono_literals;

// Checks the condition every `every` until it holds; false when it still does not after the
// timeout.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
                std::chrono::milliseconds every);

// Runs a command line with /bin/sh and gives back what it printed on standard output, byte for
// byte; its exit code (-1 when it did not end normally or could not start) in *status.
std::string shellOutput(const std::string& commandLine, int* status = nullptr);

// A program run for a test, killed (SIGTERM, then SIGKILL) and reaped at the end of the test
// unless it ended. Its standard output (and standard error, if asked) comes back through
// readLine(), readAll() and output().
class ChildProcess {
public:
    struct Options {
        // Changes to this process's environment: "NAME=value" sets NAME, "-NAME" removes it.
        std::vector<std::string> env;
        // Standard error joins standard output; otherwise it is this process's.
        bool withStderr = false;
        // How often waitExit() (and the end of the test) looks whether it has ended.
        std::chrono::milliseconds exitPoll = 5ms;
    };

    // Throws when the program cannot be started.
    ChildProcess(const std::vector<std::string>& argv, const Options& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    // The next whole line it writes, without its newline; empty when none comes in time or the
    // output ends first.
    std::string readLine(std::chrono::milliseconds timeout = 10s);
    // What it writes until its output ends or the timeout, with what readLine() has not taken.
    std::string readAll(std::chrono::milliseconds timeout = 30s);
    // Everything it has written so far.
    std::string output();
    bool running();
    // Waits for it to end; true, with its exit code (128 + the signal's number when a signal
    // ended it) in *status.
    bool waitExit(std::chrono::milliseconds timeout, int* status = nullptr);
    void kill(int signal);

private:
    // Reads what is there, waiting up to timeoutMs for the first of it.
    void drain(int timeoutMs);

    pid_t pid_ = -1;
    int out_ = -1;
    bool ended_ = false;  // its output ended
    bool reaped_ = false;
    int status_ = -1;
    std::chrono::milliseconds exitPoll_;
    std::string all_;      // all it wrote
    std::string pending_;  // what readLine() and readAll() have not taken
};

}  // namespace wendrix::testsupport
