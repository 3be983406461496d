// What the tests on the private headless Wayland desktops (KWin, GNOME Shell) share: programs
// run for a test, waiting, our test clients and one walk of the windows as the task list makes it.
// Each desktop's own support (tests/kwin, tests/gnome) adds what differs.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/winsys/window_system.h"
#include "support/child_process.h"
#include "support/window_walk.h"

namespace wendrix::compositortest {

using namespace std::chrono_literals;

// A desktop the tests run on, as its session script (tests/desktop/<name>-session.sh) sets it up.
struct TestDesktop {
    const char* flagVariable;  // set to 1 inside its session (see inTestDesktop)
    const char* binVariable;   // the folder of the programs the suite copied there
    const char* name;          // in the names of the tests' folders: "kwin", "gnome"
    const char* where;         // for the skip message: "the headless KWin desktop (...)"
};

// True when the variable flagVariable is "1" and there is a Wayland display: inside the test
// desktop that sets it, and nowhere else.
bool inTestDesktop(const char* flagVariable);
// A program of the folder named by the variable binVariable (copied there by the suite).
std::string binary(const char* binVariable, const std::string& name);
// The session's temporary folder ($TMPDIR; /tmp without it), where a test makes its folders: the
// GNOME session lets the program copies there call its Shell extension.
std::string tempFolder();

// Polls every 50 ms (the conditions ask the compositor) until the condition holds.
inline bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s) {
    return testsupport::eventually(condition, timeout, 50ms);
}

// A program run for a test, in the session's environment with these changes ("NAME=value" sets,
// "-NAME" removes); its standard output comes back through readLine() and readAll(). Whether it
// has ended is looked at every 50 ms, as eventually() looks: a window closed by the end of one
// test then has the compositor's time to go before the next test opens its windows.
class Process : public testsupport::ChildProcess {
public:
    explicit Process(const std::vector<std::string>& argv, const std::vector<std::string>& env = {})
        : ChildProcess(argv, Options{env, false, 50ms}) {}
};

// Our Qt 6 Wayland client (the program at `program`) with windows of these titles (bytes, as Qt
// reads them as UTF-8).
std::unique_ptr<Process> waylandClientAt(const std::string& program, const std::vector<std::string>& titles);
// Our X client on XWayland (the program at `program`) with windows of these titles
// (_NET_WM_NAME, UTF-8).
std::unique_ptr<Process> xwaylandClientAt(const std::string& program, const std::vector<std::string>& titles);

// The desktop of this test program, defined by its suite (tests/kwin, tests/gnome). The calls
// below are for that desktop (compositor_suite.cpp); each suite offers them under its own
// namespace through `using namespace compositortest`.
const TestDesktop& testDesktop();
// True inside the test desktop; the tests never touch another desktop or session bus.
bool inTestDesktop();
// A program of the test desktop's bin folder (copied there by the suite).
std::string binary(const std::string& name);
// Our Qt 6 Wayland client with windows of these titles (bytes, as Qt reads them as UTF-8).
std::unique_ptr<Process> waylandClient(const std::vector<std::string>& titles);
// Our X client on XWayland with windows of these titles (_NET_WM_NAME, UTF-8).
std::unique_ptr<Process> xwaylandClient(const std::vector<std::string>& titles);

// A test on the suite's desktop with a backend of its own for it (`desk`); skipped anywhere
// else.
template <class Desktop>
class CompositorTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!inTestDesktop()) GTEST_SKIP() << "runs on " << testDesktop().where;
        desk = std::make_shared<Desktop>();
    }
    std::shared_ptr<Desktop> desk;
};

// What a desktop backend (a fresh one of its own) shows of the windows of this title now.
template <class Desktop>
auto windowsTitledOn(const std::string& title) {
    Desktop probe;
    decltype(probe.windows()) out;
    for (const auto& w : probe.windows()) {
        if (w.title == title) out.push_back(w);
    }
    return out;
}
// The one window of this title, if there is exactly one.
template <class Desktop>
auto windowTitledOn(const std::string& title) {
    auto all = windowsTitledOn<Desktop>(title);
    using Window = typename decltype(all)::value_type;
    if (all.size() != 1) return std::optional<Window>{};
    return std::optional<Window>{all.front()};
}

// One walk of the top-level windows as the task list makes it.
using testsupport::walk;
using testsupport::Walked;
int countTitled(const std::vector<Walked>& walked, const std::string& title, bool visible);

}  // namespace wendrix::compositortest
