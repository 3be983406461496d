// Starts a program and times it until a top-level window with the given title is shown
// (viewable, its frame mapped too), then reads the program's resident memory at that moment,
// prints "MILLISECONDS KILOBYTES" and ends the program. Exit status 1 when no such window
// came within the time limit or the program ended first.
//
//   wendrix_startup_probe [--timeout SECONDS] TITLE PROGRAM [ARGS...]
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <class T>
Reply<T> reply(T* r) {
    return Reply<T>(r, &std::free);
}

[[noreturn]] void fail(const char* why) {
    std::fprintf(stderr, "wendrix_startup_probe: %s\n", why);
    std::exit(1);
}

class Watcher {
public:
    explicit Watcher(std::string title) : title_(std::move(title)) {
        c_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c_)) fail("cannot open the display");
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        netWmName_ = atom("_NET_WM_NAME");
        utf8_ = atom("UTF8_STRING");
        // New top-level windows, and the mapping of the window manager's frames.
        const uint32_t mask[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, mask);
        xcb_flush(c_);
    }
    ~Watcher() { xcb_disconnect(c_); }

    int fd() const { return xcb_get_file_descriptor(c_); }

    // Handles the events that have come; true once the window is shown.
    bool shown() {
        bool changed = false;
        while (auto* event = xcb_poll_for_event(c_)) {
            const auto type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                watch(reinterpret_cast<xcb_create_notify_event_t*>(event)->window);
            }
            changed = changed || type == XCB_CREATE_NOTIFY || type == XCB_MAP_NOTIFY ||
                      type == XCB_PROPERTY_NOTIFY || type == XCB_REPARENT_NOTIFY;
            std::free(event);
        }
        if (xcb_connection_has_error(c_)) fail("lost the display");
        if (!changed) return false;
        for (const xcb_window_t w : windows_) {
            if (titled(w) && viewable(w)) return true;
        }
        return false;
    }

private:
    xcb_atom_t atom(const char* name) {
        auto r = reply(xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
        if (!r) fail("cannot intern an atom");
        return r->atom;
    }

    // The window's own map and its title come to us as it changes.
    void watch(xcb_window_t w) {
        const uint32_t mask[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE};
        xcb_change_window_attributes(c_, w, XCB_CW_EVENT_MASK, mask);
        windows_.insert(w);
        xcb_flush(c_);
    }

    bool titled(xcb_window_t w) {
        auto r = reply(xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, w, netWmName_, utf8_, 0, 256), nullptr));
        if (!r) return false;
        const auto length = static_cast<size_t>(xcb_get_property_value_length(r.get()));
        return std::string(static_cast<const char*>(xcb_get_property_value(r.get())), length) == title_;
    }

    bool viewable(xcb_window_t w) {
        auto r = reply(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr));
        return r && r->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    std::string title_;
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t netWmName_ = 0, utf8_ = 0;
    std::set<xcb_window_t> windows_;
};

long residentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    double timeoutSeconds = 20;
    if (argc > 2 && std::strcmp(argv[1], "--timeout") == 0) {
        timeoutSeconds = std::atof(argv[2]);
        first = 3;
    }
    if (argc - first < 2) fail("usage: wendrix_startup_probe [--timeout SECONDS] TITLE PROGRAM [ARGS...]");

    // Watching before the program starts, so that no window of its escapes us.
    Watcher watcher(argv[first]);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[first + 1], nullptr, nullptr, argv + first + 1, environ) != 0) {
        fail("cannot start the program");
    }
    const auto deadline = start + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(timeoutSeconds));
    bool shown = false;
    while (!(shown = watcher.shown()) && Clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) fail("the program ended before its window was shown");
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(watcher.fd(), &fds);
        timeval tick{0, 20000};
        select(watcher.fd() + 1, &fds, nullptr, nullptr, &tick);
    }
    const auto elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const long rss = shown ? residentKilobytes(pid) : -1;
    // Ended at once; a program that ignores SIGTERM gets SIGKILL after a second.
    kill(pid, SIGTERM);
    for (int tick = 0; waitpid(pid, nullptr, WNOHANG) == 0; ++tick) {
        if (tick == 100) kill(pid, SIGKILL);
        usleep(10000);
    }
    if (!shown) fail("no window with that title was shown in time");
    std::printf("%.1f %ld\n", elapsed, rss);
    return 0;
}
