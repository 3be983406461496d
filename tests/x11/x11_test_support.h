// Helpers for the tests on the private test desktop (tests/desktop/x11-session.sh).
#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "platform/headless/headless_toolkit.h"
#include "platform/winsys/window_system.h"
#include "platform/x11/x11_desktop.h"

namespace wendrix::x11test {

using namespace std::chrono_literals;

// The display of the test desktop, or null outside one: the tests never use $DISPLAY.
const char* testDisplay();

// Polls until the condition holds; false when it still does not after the timeout.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s);

// A program run for a test: killed and reaped at the end of the test unless it ended.
class Process {
public:
    // Starts argv on the display (the test display unless given); stdout comes back through
    // readLine().
    explicit Process(const std::vector<std::string>& argv, const char* display = nullptr);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    std::string readLine(std::chrono::milliseconds timeout = 10s);
    bool running();
    // Waits for the program to end; true with its exit status in *status.
    bool waitExit(std::chrono::milliseconds timeout, int* status = nullptr);

private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool reaped_ = false;
    int status_ = -1;
    std::string buffered_;
};

// wendrix_x11_client with the given options; its windows, once it reports them ready.
class Client : public Process {
public:
    explicit Client(const std::vector<std::string>& options, const char* display = nullptr);
    static std::string path();
    std::vector<HWND> windows;
};

// A connection of its own that reads the desktop as the window manager publishes it.
class Observer {
public:
    explicit Observer(const char* display = nullptr);
    ~Observer();
    xcb_connection_t* xcb() const { return c_; }
    xcb_window_t root() const { return root_; }
    xcb_atom_t atom(const char* name);

    std::vector<xcb_window_t> windowList(xcb_window_t w, const char* property);
    std::vector<xcb_window_t> clientList() { return windowList(root_, "_NET_CLIENT_LIST"); }
    // Managed clients topmost first.
    std::vector<xcb_window_t> stackingTopFirst();
    xcb_window_t activeWindow();
    bool hasState(xcb_window_t w, const char* state);
    bool exists(xcb_window_t w);
    bool viewable(xcb_window_t w);
    bool managed(xcb_window_t w);  // in _NET_CLIENT_LIST
    void setTitle(xcb_window_t w, const std::string& utf8);
    void requestState(xcb_window_t w, bool add, const char* state1, const char* state2 = nullptr);
    // Waits until the window manager lists the panel alone (the windows of earlier tests are
    // gone); otherwise the failure names each window still listed.
    ::testing::AssertionResult onlyThePanelIsManaged();

private:
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
};

// One walk of the top-level windows as the task list makes it.
struct Walked {
    HWND hwnd;
    std::string title;
    bool visible;
};
std::vector<Walked> walk(WindowSystem& ws);
std::vector<std::string> titles(const std::vector<Walked>& walked, bool visible);

// Redirects stderr to a file while it lives; what() is what was written there.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    std::string text();

private:
    int saved_ = -1;
    std::string path_;
};

// The program's own code on the test desktop: the X11 backend, the headless toolkit (the
// forms' windows are real X11 windows), a private program folder beside which gIniFile lies,
// and a process end that only records. Skips outside the test desktop.
class ProgramOnDesktopTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<Observer> observer_;
    std::shared_ptr<X11Desktop> desktop_;
    std::shared_ptr<HeadlessToolkit> ui_;
    std::filesystem::path dir_;
};

}  // namespace wendrix::x11test
