// F5 (View > Refresh Task List) in the main window shown by the Qt renderer, on the test
// desktop of $WENDRIX_TEST_DISPLAY, against the least it can cost: the reference walk
// (bench/reference/) and plain Qt's refill of a sorted QListWidget with the same titles.
// Ours and the reference take turns, run by run; medians. Qt's widgets live on the offscreen
// platform; the desktop's windows are read over X11.
//
//   wendrix_refresh_bench --windows N [--runs K]
#include <QApplication>
#include <QListWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/app.h"
#include "platform/forms/toolkit.h"
#include "platform/os/app_info.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/winsys/window_system.h"
#include "platform/x11/x11_desktop.h"
#include "ui/main/frm_main.h"
#include "x11_reference.h"

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }
// Takes a copy, so sorting leaves the caller's order alone. Nine values give the one at index 4;
// an even count gives the upper of the two middle values. The vector must not be empty.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int windows = 0, runs = 9;
    // Arguments are read as pairs of name and value; a last name without a value and unknown names
    // are ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--windows") windows = std::atoi(argv[i + 1]);
        else if (a == "--runs") runs = std::atoi(argv[i + 1]);
    }
    const char* display = std::getenv("WENDRIX_TEST_DISPLAY");
    if (!display || windows <= 0) {
        std::fprintf(stderr, "usage: wendrix_refresh_bench --windows N (on the test desktop: bench/refresh_bench.sh)\n");
        return 2;
    }
    // Must come before QApplication is constructed, because Qt chooses its platform plugin there.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);

    xcb_connection_t* rc = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(rc)) return 1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(rc)).data->root;
    const reference::Atoms atoms = reference::internAtoms(rc);
    // At least 120 seconds, and more above 600 windows: 1000 windows get 200 seconds.
    const auto deadline = Clock::now() + std::chrono::seconds(std::max(120, windows / 5));
    while (static_cast<int>(reference::walk(rc, root, atoms).size()) < windows) {
        if (Clock::now() > deadline) {
            std::fprintf(stderr, "the windows did not appear\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }

    // The process id in the name keeps runs at the same time from sharing a folder.
    const auto folder = std::filesystem::temp_directory_path() / ("wendrix-refresh-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // The application's path, name and command line, the window system and the toolkit are all in
    // place before Main is called.
    wendrix::App().path = folder.string();
    wendrix::App().exeName = "wendrix";
    wendrix::App().commandLine = "";
    wendrix::setWindowSystem(wendrix::makeX11Desktop(display));
    auto kit = std::make_shared<wendrix::QtToolkit>(argc, argv, false);
    wendrix::setToolkit(kit);
    wendrix::Main();
    QCoreApplication::processEvents();
    wendrix::FrmMain* main = wendrix::mainWindow();
    if (!main) return 1;

    QListWidget plain;
    // With sorting on, the plain list also pays for ordering its titles, as the task list it is
    // measured against does.
    plain.setSortingEnabled(true);
    plain.resize(400, 300);
    plain.show();
    QCoreApplication::processEvents();

    std::vector<double> ours, theirs;
    int listed = 0, plainListed = 0;
    for (int i = 0; i < runs; ++i) {
        auto t0 = Clock::now();
        main->mnuViewRefresh.userClick();
        // Events are processed inside the timed part, so the work that the click has posted to
        // Qt's queue is counted as well.
        QCoreApplication::processEvents();
        ours.push_back(msSince(t0));
        listed = main->lstTaskList.listCount();

        // The reference is timed over the same steps: reading the windows, converting the titles,
        // refilling the list and processing the events. Windows without a title or without the
        // viewable flag are left out.
        t0 = Clock::now();
        const auto walked = reference::walk(rc, root, atoms);
        QStringList titles;
        titles.reserve(static_cast<int>(walked.size()));
        for (const auto& w : walked)
            if (w.viewable && !w.title.empty()) titles << QString::fromUtf8(w.title.data(), static_cast<int>(w.title.size()));
        plain.clear();
        plain.addItems(titles);
        QCoreApplication::processEvents();
        theirs.push_back(msSince(t0));
        plainListed = plain.count();
    }
    const double a = median(ours), b = median(theirs);
    std::printf("F5 at %d windows: wendrix %.1f ms (%d listed), reference walk + plain Qt refill %.1f ms (%d listed), ratio %.2fx (goal 1.5x at most)\n",
                windows, a, listed, b, plainListed, a / b);
    // Fixed order for a script to read: window count, then the medians of wendrix and of the
    // reference in milliseconds.
    std::printf("RESULT %d %.3f %.3f\n", windows, a, b);
    // _Exit below does not flush the stdio buffers, so without this the results could be lost when
    // the output goes to a pipe.
    std::fflush(nullptr);
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing after the results are out.
    std::filesystem::remove_all(folder, ec);
    // Ends without running destructors or exit handlers, so neither the Qt objects nor the main
    // window are torn down.
    std::_Exit(0);
}
