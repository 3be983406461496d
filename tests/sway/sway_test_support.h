// Helpers for the tests on the private headless sway desktop (tests/desktop/sway-session.sh).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/headless/headless_toolkit.h"
#include "platform/sway/sway_desktop.h"
#include "platform/sway/sway_ipc.h"
#include "support/child_process.h"

namespace wendrix::swaytest {

using namespace std::chrono_literals;

// True inside the test desktop; the tests never use a desktop of the caller's.
bool onTestDesktop();
// A program copied into the session's own folder (sway-session.sh --with).
std::string testBin(const std::string& name);

inline bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s) {
    return testsupport::eventually(condition, timeout, 20ms);
}

// A program run for a test, in the session's environment with these changes ("NAME=value"
// sets, "-NAME" removes); its standard output and error come back through output() and
// readLine().
class Process : public testsupport::ChildProcess {
public:
    explicit Process(const std::vector<std::string>& argv, const std::vector<std::string>& env = {})
        : ChildProcess(argv, Options{env, true}) {}
};

// One window as sway shows it, read straight from the tree.
struct Seen {
    std::uint64_t id = 0;
    std::string title;
    std::string workspace;  // "__i3_scratch" in the scratchpad
    bool floating = false, sticky = false, focused = false;
    int x = 0, y = 0, width = 0, height = 0;  // below the title bar
    int top = 0;                              // the title bar's top, where the window is put
    std::uint32_t pid = 0;
    std::uint32_t xwindow = 0;  // an XWayland window's X11 id
    std::string appId;          // app_id, or an XWayland window's class
    std::vector<std::string> marks;
};

// A connection of its own to sway, for looking and for arranging the desktop.
class Observer {
public:
    Observer();
    std::vector<Seen> windows();
    std::optional<Seen> byTitle(const std::string& title);
    std::optional<Seen> byXWindow(std::uint32_t xwindow);
    int count(const std::string& title);
    std::string focusedWorkspace();
    // A command of the test's own (never with outside text in it); true when it succeeded.
    bool command(const std::string& text);
    std::string barMode();

private:
    std::unique_ptr<sway::Ipc> ipc_;
};

// foot, a native Wayland client, with this title; running once sway lists it.
class Foot : public Process {
public:
    explicit Foot(const std::string& title);
};

// wendrix_x11_client, an XWayland client, with these titles; running once sway lists them.
class XClient : public Process {
public:
    explicit XClient(const std::vector<std::string>& titles);
    std::vector<std::uint32_t> windows;  // their X11 ids
};

// The program's own code on the test desktop: the sway backend, the headless toolkit, a
// private program folder beside which gIniFile lies, and a process end that only records.
class SwayProgramTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the program (Main) with this command line.
    void start(const std::string& commandLine = "");
    std::vector<std::string> listed();
    bool select(const std::string& title);

    std::unique_ptr<Observer> observer_;
    std::shared_ptr<SwayDesktop> desktop_;
    std::shared_ptr<HeadlessToolkit> ui_;
    std::filesystem::path dir_;
    std::vector<int> exitCodes_;
};

}  // namespace wendrix::swaytest
