// One running copy of the program owns the global keys and the tray icon on a display: it
// holds a lock in the runtime folder ($XDG_RUNTIME_DIR/wendrix/) and listens on a UNIX
// socket beside it, so that a second start can ask it to show its main window, and end.
// A copy killed hard leaves the files behind; the lock goes with its process, and the next
// owner replaces the socket.
#pragma once

#include <functional>
#include <string>

namespace wendrix {

class InstanceLock {
public:
    // display names the desktop ("x11-:0", "wayland-wayland-0"): one owner on each.
    explicit InstanceLock(std::string display);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock and listens; false when another process holds it, or there is no
    // runtime folder ($XDG_RUNTIME_DIR unset), with the reason in *why.
    bool claim(std::string* why = nullptr);
    // The listening socket (-1 before claim): readable when a second start has asked.
    int fd() const { return listen_; }
    // Answers what came: onShow for each request to show the main window.
    void dispatch(const std::function<void()>& onShow);

    // Asks the owner to show its main window; true when one took the request.
    bool askOwnerToShow() const;

private:
    std::string base() const;  // the files' path without extension; "" without a folder

    std::string display_;
    int lock_ = -1;
    int listen_ = -1;
};

}  // namespace wendrix
