// Helpers for the tests on the private test desktop (tests/desktop/x11-session.sh).
#pragma once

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
#include "support/child_process.h"
#include "support/window_walk.h"

namespace wendrix::x11test {

using namespace std::chrono_literals;

// The display of the test desktop, or null outside one: the tests never use $DISPLAY.
const char* testDisplay();

// Polls until the condition holds; false when it still does not after the timeout.
inline bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s) {
    return testsupport::eventually(condition, timeout, 10ms);
}

// A program run for a test on the display (the test display unless given); its standard output
// comes back through readLine().
class Process : public testsupport::ChildProcess {
public:
    explicit Process(const std::vector<std::string>& argv, const char* display = nullptr);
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
using testsupport::walk;
using testsupport::Walked;
// The titles of the walk's windows of this visibility (not the empty ones), sorted.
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
