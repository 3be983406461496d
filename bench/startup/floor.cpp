// The start-up floor: a Qt Widgets program that shows one empty window, as large as the main
// window of wendrix, and waits. What wendrix costs beyond this is its own and its widgets'.
// With --widgets it shows instead what the main window of wendrix holds, made with plain Qt:
// a menu bar of five menus, two labels, a list of 20 titles and two buttons; what wendrix
// costs beyond that is its own code's.
//
//   wendrix_startup_floor [--widgets] TITLE
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <cstring>

namespace {

void addMainWindowWidgets(QWidget& window) {
    auto* layout = new QVBoxLayout(&window);
    auto* menus = new QMenuBar(&window);
    for (const char* menu : {"&File", "&Edit", "&View", "&Options", "&Help"}) {
        menus->addMenu(QString::fromLatin1(menu))->addAction(QStringLiteral("Item"));
    }
    layout->setMenuBar(menus);
    layout->addWidget(new QLabel(QStringLiteral("Visible &Task List:")));
    layout->addWidget(new QLabel(QStringLiteral("(Tasks: 20)")));
    auto* list = new QListWidget;
    for (int i = 1; i <= 20; ++i) list->addItem(QStringLiteral("Startup Bench Window %1").arg(i));
    list->sortItems();
    layout->addWidget(list);
    layout->addWidget(new QPushButton(QStringLiteral("&Hide Task")));
    layout->addWidget(new QPushButton(QStringLiteral("&Unhide Task")));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool widgets = argc > 1 && std::strcmp(argv[1], "--widgets") == 0;
    const int titleArg = widgets ? 2 : 1;
    QWidget window;
    window.setWindowTitle(argc > titleArg ? QString::fromUtf8(argv[titleArg]) : QStringLiteral("Startup Floor"));
    if (widgets) addMainWindowWidgets(window);
    window.resize(297, 185);  // 4455 by 2775 twips at 15 twips a pixel
    window.show();
    return app.exec();
}
