// The main window as the Qt renderer shows it: opened by start-up on the sim desktop, driven
// through its real widgets, with the model and the widgets agreeing.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <QTimer>

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "core/app.h"
#include "platform/winsys/win_constants.h"
#include "qt_fixture.h"
#include "ui/main/frm_main.h"

namespace wendrix {
namespace {

class QtMainWindowTest : public testing::QtTest {
protected:
    void SetUp() override {
        QtTest::SetUp();
        notepad = desk->addWindow("Notepad");
        calculator = desk->addWindow("Calculator");
        hiddenTool = desk->addWindow("Hidden Tool", false);
        start();
        ASSERT_NE(mainWindow(), nullptr);
        activate(window(main()));
        list = widget<QListWidget>(main().lstTaskList);
        ASSERT_NE(list, nullptr);
    }
    FrmMain& main() { return *mainWindow(); }
    QAction* action(const MenuItem& item) { return kit->menuAction(item); }
    QStringList shown() const {
        QStringList items;
        for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
        return items;
    }
    QPoint itemCentre(const QString& title) {
        const auto found = list->findItems(title, Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1) << title.toStdString();
        return found.isEmpty() ? QPoint() : list->visualItemRect(found.front()).center();
    }
    void clickItem(const QString& title) { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, itemCentre(title)); }

    HWND notepad = 0, calculator = 0, hiddenTool = 0;
    QListWidget* list = nullptr;
};

TEST_F(QtMainWindowTest, OpensWithTheCaptionLabelListAndMenus) {
    EXPECT_EQ(window(main())->windowTitle(), "Ketravo Wendrix");
    EXPECT_EQ(widget<QLabel>(main().lblTaskList)->text(), "Visible &Task List:");
    EXPECT_EQ(widget<QLabel>(main().lblTasks)->text(), "(Tasks: 2)");
    EXPECT_TRUE(widget<QLabel>(main().lblTasks)->alignment() & Qt::AlignRight);
    // Transparent: the background picture shows through.
    EXPECT_FALSE(widget<QLabel>(main().lblTaskList)->autoFillBackground());
    EXPECT_EQ(widget<QLabel>(main().lblTaskList)->buddy(), list);
    // The model's sorted order, never Qt's.
    EXPECT_FALSE(list->isSortingEnabled());
    EXPECT_EQ(shown(), (QStringList{"Calculator", "Notepad"}));

    QStringList bar;
    for (QAction* menu : window(main())->findChild<QMenuBar*>()->actions()) bar << menu->text();
    EXPECT_EQ(bar, (QStringList{"&File", "&Edit", "&View", "&Options", "&Help"}));

    struct Row {
        const MenuItem& item;
        QString text;
        QString shortcutColumn;
        bool enabled;
    };
    const std::vector<Row> rows = {
        {main().mnuEditCopyList, "&Copy Visible Task List", "Ctrl+C", true},
        {main().mnuEditHideTask, "&Hide Task", "Del", false},
        {main().mnuEditUnhideTask, "&Unhide Task\tIns", "Ins", false},
        {main().mnuViewRefresh, "&Refresh Task List", "F5", true},
        {main().mnuFileExit, "E&xit", "", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.item.name());
        QAction* a = action(row.item);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), row.text);
        EXPECT_EQ(a->isEnabled(), row.enabled);
        // Qt shows a text after a tab, or else the shortcut, in the shortcut column.
        const QString column = a->text().contains('\t') ? a->text().section('\t', 1)
                                                        : a->shortcut().toString(QKeySequence::NativeText);
        EXPECT_EQ(column, row.shortcutColumn);
        EXPECT_EQ(a->shortcutContext(), Qt::WindowShortcut);
    }
    // Separators are lines without text, in every menu.
    for (const MenuItem* sep : {&main().mnuEditSep1, &main().mnuEditSep2, &main().mnuViewSep1,
                                &main().mnuViewSep2, &main().mnuOptionsSep1}) {
        SCOPED_TRACE(sep->name());
        EXPECT_TRUE(action(*sep)->isSeparator());
        EXPECT_TRUE(action(*sep)->text().isEmpty());
    }
    EXPECT_TRUE(action(main().mnuViewVisibleTasks)->isChecked());
    EXPECT_FALSE(action(main().mnuViewHiddenTasks)->isChecked());
    EXPECT_FALSE(widget<QPushButton>(main().cmdHideTask)->isEnabled());
    EXPECT_EQ(widget<QPushButton>(main().cmdHideTask)->text(), "&Hide Task");
}

TEST_F(QtMainWindowTest, SelectingAnItemEnablesTheCommandsOfTheView) {
    clickItem("Notepad");
    EXPECT_EQ(main().lstTaskList.listIndex(), 1);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_TRUE(widget<QPushButton>(main().cmdHideTask)->isEnabled());
    EXPECT_TRUE(action(main().mnuEditHideTask)->isEnabled());
    EXPECT_FALSE(widget<QPushButton>(main().cmdUnhideTask)->isEnabled());
    EXPECT_FALSE(action(main().mnuEditUnhideTask)->isEnabled());
    EXPECT_TRUE(action(main().mnuViewBringTaskToTop)->isEnabled());
    EXPECT_TRUE(action(main().mnuViewTaskProperties)->isEnabled());
    // The keyboard selects too.
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(main().lstTaskList.listIndex(), 0);
}

TEST_F(QtMainWindowTest, F5RebuildsTheList) {
    desk->addWindow("Browser");
    QTest::keyClick(list, Qt::Key_F5);
    EXPECT_EQ(shown(), (QStringList{"Browser", "Calculator", "Notepad"}));
    EXPECT_EQ(widget<QLabel>(main().lblTasks)->text(), "(Tasks: 3)");
}

TEST_F(QtMainWindowTest, ATitlesControlCharactersShowAsSpacesAndItStillHides) {
    const HWND twoLines = desk->addWindow("two\nlines\tand a tab");
    QTest::keyClick(list, Qt::Key_F5);
    EXPECT_EQ(shown(), (QStringList{"Calculator", "Notepad", "two lines and a tab"}));
    clickItem("two lines and a tab");
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_FALSE(desk->IsWindowVisible(twoLines));
}

// "&Help" and "&Hide Task" share the letter: Alt+H opens the menu, the first time already.
TEST_F(QtMainWindowTest, AMenusAccessKeyComesBeforeAButtonsWithTheSameLetter) {
    clickItem("Notepad");
    ASSERT_TRUE(widget<QPushButton>(main().cmdHideTask)->isEnabled());
    QTest::keyClick(list, Qt::Key_H, Qt::AltModifier);
    auto* bar = window(main())->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->activeAction(), action(main().mnuHelp));
    EXPECT_TRUE(desk->IsWindowVisible(notepad));
    QTest::keyClick(bar, Qt::Key_Escape);
    QTest::keyClick(bar, Qt::Key_Escape);
    // A letter no menu has stays the button's: Alt+U is Unhide Task's (disabled here).
    QTest::keyClick(list, Qt::Key_U, Qt::AltModifier);
    EXPECT_EQ(bar->activeAction(), nullptr);
}

// Del is the Hide Task item's shortcut even while the list has the focus; Ctrl+C copies.
TEST_F(QtMainWindowTest, ShortcutsReachTheMenuItemsFromTheList) {
    clickItem("Notepad");
    ASSERT_TRUE(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_FALSE(desk->IsWindowVisible(notepad));
    EXPECT_EQ(shown(), QStringList{"Calculator"});
    EXPECT_FALSE(widget<QPushButton>(main().cmdHideTask)->isEnabled());

    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(kit->clipboardText().rfind("Ketravo Wendrix - Visible Task List", 0), 0u) << kit->clipboardText();
}

TEST_F(QtMainWindowTest, InsertInTheHiddenViewUnhidesTheSelectedTask) {
    action(main().mnuViewHiddenTasks)->trigger();
    EXPECT_TRUE(action(main().mnuViewHiddenTasks)->isChecked());
    EXPECT_FALSE(action(main().mnuViewVisibleTasks)->isChecked());
    EXPECT_EQ(widget<QLabel>(main().lblTaskList)->text(), "Hidden &Task List:");
    EXPECT_EQ(shown(), QStringList{"Hidden Tool"});
    clickItem("Hidden Tool");
    EXPECT_TRUE(widget<QPushButton>(main().cmdUnhideTask)->isEnabled());
    QTest::keyClick(list, Qt::Key_Insert);
    EXPECT_TRUE(desk->IsWindowVisible(hiddenTool));
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(QtMainWindowTest, DoubleClickHidesTheTask) {
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, itemCentre("Calculator"));
    EXPECT_FALSE(desk->IsWindowVisible(calculator));
    EXPECT_EQ(shown(), QStringList{"Notepad"});
}

// MouseUp has the Win32 button number and the position in twips; only the left button
// selects, as in a Win32 list box.
TEST_F(QtMainWindowTest, MouseUpReportsTheButtonAndThePositionInTwips) {
    struct Up {
        int button, shift;
        double x, y;
    };
    std::vector<Up> ups;
    main().lstTaskList.onMouseUp = [&](int button, int shift, double x, double y) { ups.push_back({button, shift, x, y}); };
    const int perPixel = kit->screen().twipsPerPixelX;
    const QPoint at = itemCentre("Notepad");
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, at);
    EXPECT_EQ(main().lstTaskList.listIndex(), -1);
    QTest::mouseClick(list->viewport(), Qt::MiddleButton, Qt::ShiftModifier, at);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(main().lstTaskList.listIndex(), 1);
    ASSERT_EQ(ups.size(), 3u);
    EXPECT_EQ(ups[0].button, 2);
    EXPECT_EQ(ups[1].button, 4);
    EXPECT_EQ(ups[1].shift, 1);
    EXPECT_EQ(ups[2].button, 1);
    EXPECT_DOUBLE_EQ(ups[0].x, at.x() * perPixel);
    EXPECT_DOUBLE_EQ(ups[0].y, at.y() * kit->screen().twipsPerPixelY);
}

// The layout follows the outer size: 600 twips more window give 600 twips more list.
TEST_F(QtMainWindowTest, ResizingTheWindowLaysTheControlsOut) {
    const ScreenInfo s = kit->screen();
    QWidget* w = window(main());
    QWidget* label = kit->controlWidget(main().lblTasks);
    QWidget* button = kit->controlWidget(main().cmdHideTask);
    const QRect listBefore = list->geometry();
    const int labelX = label->x(), buttonY = button->y();
    const int modelWidth = main().width(), modelListWidth = main().lstTaskList.width();

    w->resize(w->width() + 600 / s.twipsPerPixelX, w->height() + 600 / s.twipsPerPixelY);
    settle();
    EXPECT_EQ(main().width(), modelWidth + 600);
    EXPECT_EQ(main().lstTaskList.width(), modelListWidth + 600);
    EXPECT_EQ((list->width() - listBefore.width()) * s.twipsPerPixelX, 600);
    EXPECT_EQ((list->height() - listBefore.height()) * s.twipsPerPixelY, 600);
    EXPECT_EQ((label->x() - labelX) * s.twipsPerPixelX, 600);
    EXPECT_EQ((button->y() - buttonY) * s.twipsPerPixelY, 600);
    // As much room right of the list as left of it, below the buttons as above the labels.
    EXPECT_EQ(list->parentWidget()->width() - (list->x() + list->width()), list->x());
    EXPECT_EQ(button->parentWidget()->height() - (button->y() + button->height()),
              kit->controlWidget(main().lblTaskList)->y());
    // The outer size is the widget's with the menu bar (and no frame, offscreen).
    EXPECT_EQ(main().width(), w->frameGeometry().width() * s.twipsPerPixelX);
    EXPECT_EQ(main().clientHeight(), (w->height() - w->findChild<QMenuBar*>()->height()) * s.twipsPerPixelY);
}

TEST_F(QtMainWindowTest, TheWindowsMinimumSizeIsTheLayoutsLeastRoom) {
    const ScreenInfo s = kit->screen();
    QWidget* w = window(main());
    // The widget's minimum and the desktop's frame around it make the form's least outer size.
    const QSize frame = w->frameGeometry().size() - w->size();
    EXPECT_EQ((w->minimumWidth() + frame.width()) * s.twipsPerPixelX, main().minLayoutWidth);
    EXPECT_EQ((w->minimumHeight() + frame.height()) * s.twipsPerPixelY, main().minLayoutHeight);
    EXPECT_GT(w->minimumWidth(), 200);
    // The user cannot squeeze it below, so what it saves is always a size it can use again.
    w->resize(56, 56);
    settle();
    EXPECT_EQ(w->size(), w->minimumSize());
    EXPECT_EQ(main().width(), main().minLayoutWidth);
    EXPECT_EQ(main().height(), main().minLayoutHeight);
    const QWidget* hide = kit->controlWidget(main().cmdHideTask);
    const QWidget* unhide = kit->controlWidget(main().cmdUnhideTask);
    EXPECT_LE(unhide->geometry().right(), unhide->parentWidget()->width());
    EXPECT_FALSE(hide->geometry().intersects(unhide->geometry()));
    EXPECT_FALSE(kit->controlWidget(main().lblTaskList)->geometry().intersects(kit->controlWidget(main().lblTasks)->geometry()));
    // A size given by the form's code below the minimum is raised to it as well.
    main().move(0, 0, 1500, 1500);
    settle();
    EXPECT_EQ(w->size(), w->minimumSize());
}

// The session manager's end (Qt sends the application a Quit event) leaves the event loop:
// the main window unloads and saves its settings, once, and the program ends.
TEST_F(QtMainWindowTest, TheSessionsEndUnloadsAndSavesOnce) {
    int unloads = 0;
    auto unload = main().onUnload;
    main().onUnload = [&] {
        ++unloads;
        unload();
    };
    main().move(1500, 1800, 6000, 4000);
    QTimer::singleShot(0, [] {
        QEvent quit(QEvent::Quit);
        QGuiApplication::sendEvent(qApp, &quit);
    });
    RunUntilExit();
    EXPECT_EQ(unloads, 1);
    EXPECT_EQ(mainWindow(), nullptr);
    EXPECT_GE(exitCalls, 1);
    EXPECT_EQ(lastExitCode, 0);
    EXPECT_NE(readIni().find("WinMain=1500, 1800, 6000, 4000"), std::string::npos) << readIni();
}

// A display lost under the program: the renderer lets go of every widget, and the unload
// still saves the last geometry the model knew; a message goes to the standard error.
TEST_F(QtMainWindowTest, DetachedFromTheDisplayTheUnloadSavesWithoutWidgets) {
    main().move(1500, 1800, 6000, 4000);
    kit->detachFromDisplay();
    EXPECT_EQ(kit->formWidget(main()), nullptr);
    EXPECT_EQ(kit->messageBox("gone", MB_OK, "Caption"), IDOK);
    AppExit(1);
    EXPECT_EQ(mainWindow(), nullptr);
    EXPECT_EQ(lastExitCode, 1);
    EXPECT_NE(readIni().find("WinMain=1500, 1800, 6000, 4000"), std::string::npos) << readIni();
}

TEST_F(QtMainWindowTest, TheCloseButtonRunsTheUnloadSequence) {
    QPointer<QWidget> w = window(main());
    w->close();
    EXPECT_EQ(mainWindow(), nullptr);
    EXPECT_EQ(exitCalls, 1);
    settle();
    EXPECT_TRUE(w.isNull());
}

}  // namespace
}  // namespace wendrix
