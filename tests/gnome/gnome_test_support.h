// Helpers for the tests on the private headless GNOME desktop (tests/desktop/gnome-session.sh).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gnome/gnome_desktop.h"

namespace wendrix::gnometest {

using namespace std::chrono_literals;

// True inside the test desktop; the tests never touch another desktop or session bus.
bool inTestDesktop();
// A program of the test desktop's bin folder (copied there by the suite).
std::string binary(const std::string& name);

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s);

// A program run for a test: killed and reaped at the end of the test unless it ended.
class Process {
public:
    explicit Process(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {});
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    std::string readLine(std::chrono::milliseconds timeout = 15s);
    std::string readAll(std::chrono::milliseconds timeout = 30s);
    bool running();
    bool waitExit(std::chrono::milliseconds timeout, int* status = nullptr);
    void kill(int signal);

private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool reaped_ = false;
    int status_ = -1;
    std::string buffered_;
};

// Our Qt 6 Wayland client with windows of these titles (bytes, as Qt reads them as UTF-8).
std::unique_ptr<Process> waylandClient(const std::vector<std::string>& titles);
// Our X client on XWayland with windows of these titles (_NET_WM_NAME, UTF-8).
std::unique_ptr<Process> xwaylandClient(const std::vector<std::string>& titles);

// What the desktop shows of a window now (through a backend of its own).
std::optional<gnome::Window> windowTitled(const std::string& title);
std::vector<gnome::Window> windowsTitled(const std::string& title);
// Waits until a window of each title is there, and the Shell has placed it (its place and size
// stay the same for a moment): Mutter places and focuses a new window only once it is drawn.
bool settled(const std::vector<std::string>& titles);

// One walk of the top-level windows as the task list makes it.
struct Walked {
    HWND hwnd;
    std::string title;
    bool visible;
};
std::vector<Walked> walk(WindowSystem& ws);
int countTitled(const std::vector<Walked>& walked, const std::string& title, bool visible);

class GnomeTest : public ::testing::Test {
protected:
    void SetUp() override;
    std::shared_ptr<GnomeDesktop> desk;
};

}  // namespace wendrix::gnometest
