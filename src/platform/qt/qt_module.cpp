#include "platform/qt/qt_module.h"

#include <QSocketNotifier>
#include <QString>
#include <QtGlobal>

#include "platform/qt/qt_session.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/qt/qt_tray.h"

namespace wendrix::qt {
namespace {

std::function<void(const std::string&)>& startFailedHandler() {
    static std::function<void(const std::string&)> handler;
    return handler;
}

// Qt ends a start it cannot make with a fatal message and an abort: the caller's one line
// stands in for them. Qt's warnings on the way there (a plugin it tried) would only bury it.
void startUpMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg && startFailedHandler()) startFailedHandler()(message.section('\n', 0, 0).toStdString());
}

std::shared_ptr<Toolkit> makeToolkit(int& argc, char** argv, bool nativeHandles,
                                     std::function<void(const std::string&)> startFailed) {
    startFailedHandler() = std::move(startFailed);
    const QtMessageHandler previous = qInstallMessageHandler(startUpMessages);
    auto made = makeQtToolkit(argc, argv, nativeHandles);
    qInstallMessageHandler(previous);
    return made;
}

void detach(Toolkit& toolkit) {
    if (auto* qt = dynamic_cast<QtToolkit*>(&toolkit)) qt->detachFromDisplay();
}

void watchReadable(int fd, std::function<bool()> ready) {
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    // A descriptor whose peer is gone would stay readable for ever: no more reading then.
    QObject::connect(notifier, &QSocketNotifier::activated, [notifier, ready = std::move(ready)] {
        if (!ready()) notifier->setEnabled(false);
    });
}

}  // namespace
}  // namespace wendrix::qt

extern "C" const wendrix::qt::ModuleApi* wendrix_qt_module() {
    static const wendrix::qt::ModuleApi api = [] {
        wendrix::qt::ModuleApi a;
        a.makeToolkit = wendrix::qt::makeToolkit;
        a.watchEndSignals = wendrix::qt::watchEndSignals;
        a.onToolkitExit = wendrix::qt::onToolkitExit;
        a.onWaylandConnectionLost = wendrix::qt::onWaylandConnectionLost;
        a.watchEventLoop = wendrix::qt::watchEventLoop;
        a.detachFromDisplay = wendrix::qt::detach;
        a.watchReadable = wendrix::qt::watchReadable;
        a.makeTrayIcon = wendrix::makeQtTrayIcon;
        return a;
    }();
    return &api;
}
