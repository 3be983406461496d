/*
 * Drives the autohide setup dialog from the main window's menu, picks and adds a task, and prints
 * the focused widget and active window along the way. The dialog steps are queued before the menu
 * click and run from the event loop while the dialog is open.
 */
#include <gtest/gtest.h>
#include <QTest>
#include <QTimer>
#include <QPushButton>
#include <QComboBox>
#include "core/app.h"
#include "qt_fixture.h"
#include "ui/main/frm_main.h"
#include "ui/autohide/frm_autohide_setup.h"
namespace wendrix { namespace {
class Dbg : public testing::QtTest {};
void where(const char* what) {
    QWidget* f = QApplication::focusWidget(); QWidget* a = QApplication::activeWindow();
    printf("%s: focus=%s(%s) active=%s\n", what, f ? f->metaObject()->className() : "-", f ? f->window()->windowTitle().toUtf8().data() : "", a ? a->windowTitle().toUtf8().data() : "-");
}
TEST_F(Dbg, Flow) {
    desk->addWindow("Notepad");
    start(); activate(window(*mainWindow()));
    where("main");
    QTimer::singleShot(0, [&] {
        FrmAutoHideSetup* d = openAutoHideSetup();
        QWidget* w = window(*d);
        where("dialog shown");
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        where("dialog active");
        auto* combo = widget<QComboBox>(d->cboTaskList);
        // Selecting an index from code does not emit activated in Qt, so the signal is sent by
        // hand.
        emit combo->activated(0);
        where("picked");
        QTest::mouseClick(widget<QPushButton>(d->cmdAdd), Qt::LeftButton);
        where("added");
        d->userClose();
    });
    mainWindow()->mnuOptionsAutohideSetup.userClick();
}
}}
