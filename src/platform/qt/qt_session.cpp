/*
 * Turns each way the process can be ended from outside, or by Qt itself, into one call of a
 * function the caller gave. Signals travel as bytes through a pipe to a socket notifier on the
 * event loop, a lost Wayland connection is recognised by the text of Qt's message, and exit() is
 * met by an atexit handler. The exit and Wayland functions sit in process-wide statics, where a
 * later registration replaces the earlier one. A detached thread ends the process when the event
 * loop stops turning.
 */
#include "platform/qt/qt_session.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <xcb/xcb.h>

namespace wendrix::qt {
namespace {

// Read end, then write end; both stay -1 until watchEndSignals has made the pipe.
int signalPipe[2] = {-1, -1};

// In a signal handler only async-signal-safe calls such as write are allowed, so the number just
// goes into the pipe as one byte. If the pipe is full the byte is dropped, but the unread ones
// already wake the loop.
void onSignal(int number) {
    const int saved = errno;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

std::function<void()>& exitHandler() {
    static std::function<void()> handler;
    return handler;
}

// The flag is set before the call, so entering again while the handler runs does nothing.
void runExitHandler() {
    static bool ran = false;
    if (ran || !exitHandler()) return;
    ran = true;
    exitHandler()();
}

std::function<void(const std::string&)>& waylandLost() {
    static std::function<void(const std::string&)> handler;
    return handler;
}
QtMessageHandler previousMessages = nullptr;

// The event loop's thread and a waiting Qt thread can both arrive here; the atomic exchange lets
// only the first through.
void runWaylandLost(const std::string& message) {
    static std::atomic<bool> ran{false};
    if (ran.exchange(true)) return;
    waylandLost()(message);
}

void watchWaylandMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (waylandLost() && text.startsWith(QLatin1String("The Wayland connection"))) {
        const std::string message = text.toStdString();
        if (!qApp || QThread::currentThread() == qApp->thread()) {
            runWaylandLost(message);
        } else {
            // Qt's own thread met it: the main thread saves and ends; this one waits for that
            // (Qt ends the process the moment this returns), and does it itself if it must.
            QMetaObject::invokeMethod(qApp, [message] { runWaylandLost(message); }, Qt::QueuedConnection);
            std::this_thread::sleep_for(std::chrono::seconds(5));
            runWaylandLost(message);
        }
    }
    // An installed handler replaces Qt's own output, so every message must be passed on or printed
    // here.
    if (previousMessages) {
        previousMessages(type, context, text);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    }
}

int64_t steadySeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void onWaylandConnectionLost(std::function<void(const std::string& message)> lost) {
    waylandLost() = std::move(lost);
    static bool installed = false;
    // Installing twice would make previousMessages point at watchWaylandMessages itself, which
    // would then call itself without end.
    if (!installed) previousMessages = qInstallMessageHandler(watchWaylandMessages);
    installed = true;
}

void watchEventLoop(int seconds, const std::string& message) {
    static std::atomic<int64_t> lastTurn{0};
    static std::string text;  // read by the thread, which outlives everything
    text = "wendrix: " + message + "\n";
    // Counting starts now; left at zero, the thread's first look could already exceed the limit.
    lastTurn.store(steadySeconds());
    auto* turn = new QTimer(QCoreApplication::instance());
    QObject::connect(turn, &QTimer::timeout, [] {
        // A round trip on Qt's own X connection: Qt reads the X server in a thread of its
        // own, so its loop turns on while the server answers no one; this turn waits then.
        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        if (xcb_connection_t* c = x11 ? x11->connection() : nullptr; c && !xcb_connection_has_error(c))
            std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        lastTurn.store(steadySeconds());
    });
    turn->start(1000);
    std::thread([seconds] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            // With seconds = 10 and a last turn at 100, the thread goes on at 109 and ends the
            // process at 110. The timer turns once a second, so the limit must be well above that.
            if (steadySeconds() - lastTurn.load() < seconds) continue;
            std::fputs(text.c_str(), stderr);
            // _Exit flushes no stdio buffers and runs no exit handlers, so pending output is
            // written here.
            std::fflush(nullptr);
            std::_Exit(EXIT_FAILURE);  // the event loop's thread is stuck in Qt's connection
        }
    }).detach();
}

void watchEndSignals(std::function<void()> end) {
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [end = std::move(end)] {
        char buffer[16];
        // The notifier fires as long as bytes remain, so the pipe is emptied; being non-blocking,
        // it ends the loop with an error once empty.
        while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        static bool ended = false;
        if (ended) return;
        ended = true;
        end();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by these signals resume where they can instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(number, &action, nullptr);
}

bool displayConnectionBroken() {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    return connection && xcb_connection_has_error(connection);
}

void onToolkitExit(std::function<void()> ended) {
    static bool registered = false;
    // This call also constructs the static in exitHandler() before atexit registers. exit() works
    // in reverse order, so the function still exists when runExitHandler needs it.
    exitHandler() = std::move(ended);
    if (!registered) registered = std::atexit(runExitHandler) == 0;
}

}  // namespace wendrix::qt
