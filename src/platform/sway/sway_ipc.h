// One connection to sway's IPC socket ($SWAYSOCK): the i3 IPC protocol, a 14-byte header
// ("i3-ipc", the payload's length and the message type, in the machine's byte order) and a
// JSON payload.
//
// Every exchange has a deadline: a compositor that stops answering (stopped, wedged, a socket
// left behind by one that died) makes the call fail with IpcError, never wait for ever.
#pragma once

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace wendrix::sway {

enum class Message : std::uint32_t {
    RunCommand = 0,
    GetWorkspaces = 1,
    GetTree = 4,
    GetMarks = 5,
    GetBarConfig = 6,
    GetVersion = 7,
};

class IpcError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The largest reply taken: a tree of many thousand windows stays well below it.
constexpr std::uint32_t kMaxPayload = 64u << 20;

class Ipc {
public:
    // Connects to the socket at path. Throws IpcError when it cannot.
    Ipc(const std::string& path, std::chrono::milliseconds timeout);
    ~Ipc();
    Ipc(const Ipc&) = delete;
    Ipc& operator=(const Ipc&) = delete;

    // Sends one message and returns its reply's payload. Throws IpcError when the compositor
    // does not answer within the timeout, closes the connection or answers garbage; the
    // connection is unusable afterwards.
    std::string request(Message type, const std::string& payload = {});
    // The two halves of request, for messages sent one after another before their replies
    // are read: sway answers them in the order it got them, so a busy compositor makes the
    // caller wait once, not once a message.
    void send(Message type, const std::string& payload = {});
    std::string receive(Message type);
    bool usable() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

private:
    void fail(const std::string& why);
    void writeAll(const char* data, std::size_t size, std::chrono::steady_clock::time_point deadline);
    void readAll(char* data, std::size_t size, std::chrono::steady_clock::time_point deadline);

    int fd_ = -1;
    std::string path_;
    std::chrono::milliseconds timeout_;
};

}  // namespace wendrix::sway
