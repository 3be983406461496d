// A small Wayland client for the Wayland desktop tests: it opens titled top-level windows
// (Qt 6, QT_QPA_PLATFORM=wayland), prints "ready" and its process id once they are shown, and
// ends when its last window is closed or it is told to.
//
//   wendrix_wayland_client [--title TITLE | --title-hex HEX]... [--size WxH]
//     --title TITLE     one window with this title (repeatable)
//     --title-hex HEX   one window whose title is these bytes (as Qt reads a title it is given)
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

class Plain : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRect(QPoint(0, 0), size()), QColor(0x3d, 0x6e, 0xa8));
    }
    void closeEvent(QCloseEvent*) override { QTimer::singleShot(0, [] { check(); }); }

public:
    static void check() {
        for (QWindow* w : QGuiApplication::topLevelWindows()) {
            if (w->isVisible()) return;
        }
        QGuiApplication::quit();
    }
};

QByteArray fromHex(const std::string& hex) { return QByteArray::fromHex(QByteArray::fromStdString(hex)); }

}  // namespace

int main(int argc, char** argv) {
    std::vector<QString> titles;
    int width = 240, height = 120;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--title" && i + 1 < argc) {
            titles.push_back(QString::fromLocal8Bit(argv[++i]));
        } else if (a == "--title-hex" && i + 1 < argc) {
            titles.push_back(QString::fromUtf8(fromHex(argv[++i])));
        } else if (a == "--size" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2) return 2;
        } else {
            std::fprintf(stderr, "wendrix_wayland_client: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    if (titles.empty()) titles.push_back(QStringLiteral("Wayland Client"));
    QGuiApplication app(argc, argv);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    std::vector<std::unique_ptr<Plain>> windows;
    for (const QString& t : titles) {
        auto w = std::make_unique<Plain>();
        w->setTitle(t);
        w->resize(width, height);
        w->show();
        windows.push_back(std::move(w));
    }
    QTimer::singleShot(0, [] {
        std::printf("ready %d\n", static_cast<int>(getpid()));
        std::fflush(stdout);
    });
    return app.exec();
}
