// The start-up floor: a Qt Widgets program that shows one empty window, as large as the main
// window of wendrix, and waits. What wendrix costs beyond this is its own.
//
//   wendrix_startup_floor TITLE
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("Startup Floor"));
    window.resize(297, 185);  // 4455 by 2775 twips at 15 twips a pixel
    window.show();
    return app.exec();
}
