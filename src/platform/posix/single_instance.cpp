#include "platform/posix/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>

namespace wendrix {
namespace {

constexpr char kShow[] = "show\n";

bool socketAddress(const std::string& path, sockaddr_un& address) {
    if (path.size() >= sizeof address.sun_path) return false;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    return true;
}

}  // namespace

InstanceLock::InstanceLock(std::string display) : display_(std::move(display)) {
    for (char& c : display_)
        if (c == '/') c = '_';
}

InstanceLock::~InstanceLock() {
    if (listen_ >= 0) {
        ::close(listen_);
        ::unlink((base() + ".socket").c_str());
    }
    if (lock_ >= 0) ::close(lock_);
}

std::string InstanceLock::base() const {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return {};
    return std::string(runtime) + "/wendrix/" + display_;
}

bool InstanceLock::claim(std::string* why) {
    auto fail = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    if (lock_ >= 0) return true;
    const std::string path = base();
    if (path.empty()) return fail("XDG_RUNTIME_DIR is not set");
    const std::string folder = path.substr(0, path.rfind('/'));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return fail(folder + ": " + std::strerror(errno));
    const int lock = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) return fail(path + ".lock: " + std::strerror(errno));
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        ::close(lock);
        return fail("another copy of the program runs");
    }
    const std::string socketPath = path + ".socket";
    sockaddr_un address;
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0 || !socketAddress(socketPath, address)) {
        if (s >= 0) ::close(s);
        ::close(lock);
        return fail(socketPath + ": cannot listen");
    }
    ::unlink(socketPath.c_str());  // left by an owner that was killed
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(s, 4) != 0) {
        const std::string reason = socketPath + ": " + std::strerror(errno);
        ::close(s);
        ::close(lock);
        return fail(reason);
    }
    lock_ = lock;
    listen_ = s;
    return true;
}

void InstanceLock::dispatch(const std::function<void()>& onShow) {
    if (listen_ < 0) return;
    for (;;) {
        const int client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        // A short request: wait a little for it, never for long.
        pollfd p{client, POLLIN, 0};
        char buffer[16] = {};
        ssize_t n = 0;
        if (::poll(&p, 1, 500) > 0) n = ::read(client, buffer, sizeof buffer - 1);
        const bool show = n > 0 && std::strncmp(buffer, kShow, sizeof kShow - 1) == 0;
        if (show) (void)!::write(client, "ok\n", 3);
        ::close(client);
        if (show && onShow) onShow();
    }
}

bool InstanceLock::askOwnerToShow() const {
    const std::string path = base();
    sockaddr_un address;
    if (path.empty() || !socketAddress(path + ".socket", address)) return false;
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    bool answered = false;
    if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::write(s, kShow, sizeof kShow - 1) == static_cast<ssize_t>(sizeof kShow - 1)) {
        pollfd p{s, POLLIN, 0};
        char reply[4] = {};
        answered = ::poll(&p, 1, 2000) > 0 && ::read(s, reply, 3) == 3 && std::strncmp(reply, "ok\n", 3) == 0;
    }
    ::close(s);
    return answered;
}

}  // namespace wendrix
