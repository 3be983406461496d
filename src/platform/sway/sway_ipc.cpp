#include "platform/sway/sway_ipc.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace wendrix::sway {
namespace {

// A list of characters rather than a string literal, so sizeof is 6 with no terminating zero and
// the header comes to 14 bytes.
constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr std::size_t kHeaderSize = sizeof kMagic + 8;

int remainingMs(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Clamped at 0 because poll takes a negative timeout as waiting without limit.
    return left.count() <= 0 ? 0 : static_cast<int>(left.count());
}

// Waits until the socket is ready for events; false when the deadline passed first.
bool waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = poll(&p, 1, remainingMs(deadline));
        if (n > 0) return true;
        if (n == 0) return false;
        // A signal only restarts the wait, and the time left is worked out anew, so repeated
        // signals cannot stretch the deadline.
        if (errno != EINTR) return false;
    }
}

}  // namespace

Ipc::Ipc(const std::string& path, std::chrono::milliseconds timeout) : path_(path), timeout_(timeout) {
    sockaddr_un address{};
    // A path as long as the field is refused too, which leaves room for the terminating zero that
    // the cleared address supplies.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        throw IpcError("no usable sway socket path");
    }
    // Non-blocking, so that poll with its deadline does the waiting; close-on-exec, so that
    // programs we start do not inherit the connection.
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) throw IpcError(std::string("cannot create a socket: ") + std::strerror(errno));
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    if (connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Kept at once, because the calls that follow may overwrite errno before the message is
        // built.
        const int error = errno;
        bool connected = false;
        if (error == EINPROGRESS || error == EAGAIN) {
            // A listener whose backlog is full: wait for it, within the deadline.
            if (waitFor(fd_, POLLOUT, std::chrono::steady_clock::now() + timeout_)) {
                int soError = 0;
                socklen_t length = sizeof soError;
                connected = getsockopt(fd_, SOL_SOCKET, SO_ERROR, &soError, &length) == 0 && soError == 0;
            }
        }
        if (!connected) {
            // The destructor does not run when a constructor throws, so the descriptor is closed
            // by hand.
            close(fd_);
            fd_ = -1;
            throw IpcError("cannot connect to " + path + ": " + std::strerror(error));
        }
    }
}

Ipc::~Ipc() {
    if (fd_ >= 0) close(fd_);
}

// Always throws, so callers need no return after it. Setting fd_ to -1 makes usable() false and
// keeps the destructor from closing the descriptor twice.
void Ipc::fail(const std::string& why) {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    throw IpcError(why);
}

void Ipc::writeAll(const char* data, std::size_t size, std::chrono::steady_clock::time_point deadline) {
    while (size > 0) {
        const ssize_t n = ::send(fd_, data, size, MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd_, POLLOUT, deadline)) fail("sway does not take our request (no answer within the time allowed)");
            continue;
        }
        fail(std::string("the connection to sway broke: ") + std::strerror(errno));
    }
}

void Ipc::readAll(char* data, std::size_t size, std::chrono::steady_clock::time_point deadline) {
    while (size > 0) {
        const ssize_t n = recv(fd_, data, size, 0);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        // Zero bytes from recv means the other end closed the stream, so the rest will never come.
        if (n == 0) fail("sway closed the connection");
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!waitFor(fd_, POLLIN, deadline)) fail("sway does not answer (no reply within the time allowed)");
            continue;
        }
        fail(std::string("the connection to sway broke: ") + std::strerror(errno));
    }
}

void Ipc::send(Message type, const std::string& payload) {
    if (fd_ < 0) throw IpcError("the connection to sway is closed");
    if (payload.size() > kMaxPayload) throw IpcError("request too long");
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    std::vector<char> message(kHeaderSize + payload.size());
    std::memcpy(message.data(), kMagic, sizeof kMagic);
    const auto length = static_cast<std::uint32_t>(payload.size());
    const auto code = static_cast<std::uint32_t>(type);
    std::memcpy(message.data() + sizeof kMagic, &length, 4);
    std::memcpy(message.data() + sizeof kMagic + 4, &code, 4);
    if (!payload.empty()) std::memcpy(message.data() + kHeaderSize, payload.data(), payload.size());
    writeAll(message.data(), message.size(), deadline);
}

std::string Ipc::receive(Message type) {
    if (fd_ < 0) throw IpcError("the connection to sway is closed");
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    const auto code = static_cast<std::uint32_t>(type);
    // Events (the high bit of the type) come only to subscribers, which we never are; a
    // stray one is skipped all the same.
    for (int skipped = 0; skipped < 1000; ++skipped) {
        char header[kHeaderSize];
        readAll(header, sizeof header, deadline);
        if (std::memcmp(header, kMagic, sizeof kMagic) != 0) fail("sway answered something that is not i3 IPC");
        std::uint32_t replyLength = 0, replyType = 0;
        std::memcpy(&replyLength, header + sizeof kMagic, 4);
        std::memcpy(&replyType, header + sizeof kMagic + 4, 4);
        if (replyLength > kMaxPayload) fail("sway's reply is too long");
        std::string reply(replyLength, '\0');
        if (replyLength) readAll(reply.data(), replyLength, deadline);
        if (replyType == code) return reply;
        if (!(replyType & 0x80000000u)) fail("sway answered another request");
    }
    fail("sway sends events but no reply");
    return {};
}

std::string Ipc::request(Message type, const std::string& payload) {
    send(type, payload);
    return receive(type);
}

}  // namespace wendrix::sway
