// A private session bus for the tests of our conversations with the compositors (KWin, GNOME
// Shell) against stand-ins: dbus-daemon on a socket of its own, gone with the test program
// however that ends. address() is empty when no bus could be started.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace wendrix::compositortest {

class PrivateBus {
public:
    PrivateBus() {
        if (access("/usr/bin/dbus-daemon", X_OK) != 0) return;
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            // It goes when the test program goes, however that ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            closefrom(3);
            execl("/usr/bin/dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile",
                  "--print-address=1", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        pollfd p{out[0], POLLIN, 0};
        char buf[512];
        ssize_t n = 0;
        if (pid_ > 0 && poll(&p, 1, 5000) > 0) n = read(out[0], buf, sizeof buf - 1);
        close(out[0]);
        if (n > 0) {
            address_.assign(buf, static_cast<size_t>(n));
            while (!address_.empty() && (address_.back() == '\n' || address_.back() == '\r')) address_.pop_back();
        }
    }
    ~PrivateBus() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const std::string& address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string address_;
};

}  // namespace wendrix::compositortest
