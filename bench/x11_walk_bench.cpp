// One full walk of the top-level windows, as the task list makes it (GetWindow from the first
// window to the last, with GetWindowTextLengthA, GetWindowTextA and IsWindowVisible for each),
// timed against the reference walk (bench/reference/: the least an X11 client must do for the
// same list), `wmctrl -l` and `xdotool search --name .` on the same desktop in the same run.
// Ours and the reference take turns, run by run. Runs on the test desktop with the windows
// already open: see bench/x11_walk.sh. The last line is "RESULT windows ours reference
// wmctrl xdotool" in milliseconds, for the script.
//
//   wendrix_x11_walk_bench --windows N [--runs K] [--peer-runs K]
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/winsys/win_constants.h"
#include "platform/x11/x11_desktop.h"
#include "x11_reference.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

double median(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

double medianMs(int runs, const std::function<void()>& once) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        once();
        ms.push_back(msSince(t0));
    }
    return median(ms);
}

struct WalkResult {
    int windows = 0, titled = 0, visibleTitled = 0;
};

WalkResult walk(wendrix::WindowSystem& ws) {
    using namespace wendrix;
    WalkResult r;
    std::string buffer;
    for (HWND h = ws.GetWindow(ws.GetDesktopWindow(), GW_HWNDFIRST); h; h = ws.GetWindow(h, GW_HWNDNEXT)) {
        ++r.windows;
        const int length = ws.GetWindowTextLengthA(h);
        buffer.assign(static_cast<size_t>(length) + 1, '\0');
        if (ws.GetWindowTextA(h, buffer.data(), length + 1) > 0) {
            ++r.titled;
            if (ws.IsWindowVisible(h)) ++r.visibleTitled;
        }
    }
    return r;
}

// Runs a program to its end with its output thrown away.
void run(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    std::vector<std::string> copy = argv;
    for (auto& a : copy) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        std::fprintf(stderr, "cannot run %s\n", args[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
    int windows = 0, runs = 15, peerRuns = 7;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--windows") windows = std::atoi(argv[i + 1]);
        else if (a == "--runs") runs = std::atoi(argv[i + 1]);
        else if (a == "--peer-runs") peerRuns = std::atoi(argv[i + 1]);
    }
    const char* display = std::getenv("WENDRIX_TEST_DISPLAY");
    if (!display || windows <= 0) {
        std::fprintf(stderr, "usage: wendrix_x11_walk_bench --windows N (on the test desktop: bench/x11_walk.sh)\n");
        return 2;
    }
    setenv("DISPLAY", display, 1);  // for the peers

    auto desktop = wendrix::makeX11Desktop(display);
    // Wait for the window manager to have taken every window.
    // Openbox takes minutes to manage some thousands of windows.
    const auto deadline = Clock::now() + std::chrono::seconds(std::max(120, windows / 5));
    WalkResult seen;
    while ((seen = walk(*desktop)).visibleTitled < windows) {
        if (Clock::now() > deadline) {
            std::fprintf(stderr, "only %d of %d windows appeared\n", seen.visibleTitled, windows);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(windows > 1000 ? 1000 : 100));
    }

    xcb_connection_t* rc = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(rc)) {
        std::fprintf(stderr, "cannot open %s for the reference\n", display);
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(rc)).data->root;
    const reference::Atoms atoms = reference::internAtoms(rc);
    const size_t referenceListed = reference::walk(rc, root, atoms).size();

    std::vector<double> ours, theirs;
    for (int i = 0; i < runs; ++i) {  // in turns, so that both meet the same server load
        auto t0 = Clock::now();
        walk(*desktop);
        ours.push_back(msSince(t0));
        t0 = Clock::now();
        reference::walk(rc, root, atoms);
        theirs.push_back(msSince(t0));
    }
    const double warm = median(ours), ref = median(theirs);
    const double cold = medianMs(runs, [&] { walk(*wendrix::makeX11Desktop(display)); });
    const double wmctrl = medianMs(peerRuns, [] { run({"wmctrl", "-l"}); });
    // xdotool takes seconds a search at a thousand windows: fewer runs as they grow.
    const int xdotoolRuns = windows >= 5000 ? 1 : windows >= 1000 ? 2 : std::max(1, peerRuns / 2);
    const double xdotool = medianMs(xdotoolRuns, [] { run({"xdotool", "search", "--name", "."}); });
    xcb_disconnect(rc);

    std::printf("%d windows (%d top-level windows walked, %d of them titled)\n", windows, seen.windows, seen.titled);
    std::printf("  wendrix walk, connected          %9.2f ms  (%.1f us a window)\n", warm, 1000.0 * warm / windows);
    std::printf("  reference walk (%zu listed)    %9.2f ms  wendrix / reference %.2fx\n", referenceListed, ref, warm / ref);
    std::printf("  wendrix walk, connecting first   %9.2f ms\n", cold);
    std::printf("  wmctrl -l                        %9.2f ms\n", wmctrl);
    std::printf("  xdotool search --name .          %9.2f ms\n", xdotool);
    std::printf("  wmctrl / wendrix                 %9.1fx connected, %.1fx connecting first\n", wmctrl / warm, wmctrl / cold);
    std::printf("  xdotool / wendrix                %9.1fx connected, %.1fx connecting first\n", xdotool / warm, xdotool / cold);
    std::printf("RESULT %d %.3f %.3f %.3f %.3f\n", windows, warm, ref, wmctrl, xdotool);
    return 0;
}
