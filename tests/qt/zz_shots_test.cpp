/*
 * Saves pictures of the main window, two dialogs and a message box under /tmp/qtexp, and prints
 * the main form's sizes beside its widget's. Each modal window is grabbed and closed by a zero
 * timer queued just before the call that opens it; closing it lets that call return.
 */
#include <gtest/gtest.h>
#include <QTest>
#include <QTimer>
#include "core/app.h"
#include "qt_fixture.h"
#include "ui/main/frm_main.h"
#include "ui/about/frm_about.h"
#include "ui/autohide/frm_autohide_setup.h"
namespace wendrix { namespace {
class Shots : public testing::QtTest {};
TEST_F(Shots, Take) {
    desk->addWindow("Notepad"); desk->addWindow("Calculator - a long window title that goes on and on and on"); desk->addWindow("Hidden", false);
    start(); settle();
    QWidget* w = window(*mainWindow());
    activate(w);
    mainWindow()->lstTaskList.userSelect(0);
    w->grab().save("/tmp/qtexp/main.png");
    printf("main outer %d x %d  frame %d %d widget %d x %d\n", mainWindow()->width(), mainWindow()->height(), mainWindow()->frameWidth(), mainWindow()->frameHeight(), w->width(), w->height());
    QTimer::singleShot(0, [&] { QWidget* b = QApplication::activeModalWidget(); b->grab().save("/tmp/qtexp/about.png"); b->close(); });
    mainWindow()->mnuHelpAbout.userClick();
    // The 50 ms wait runs the event loop, so pending layout and paint work can finish before the
    // grab.
    QTimer::singleShot(0, [&] { QWidget* b = QApplication::activeModalWidget(); QTest::qWait(50); b->grab().save("/tmp/qtexp/autohide.png"); b->close(); });
    mainWindow()->mnuOptionsAutohideSetup.userClick();
    QTimer::singleShot(0, [&] { QWidget* b = QApplication::activeModalWidget(); b->grab().save("/tmp/qtexp/box.png"); b->close(); });
    MsgBox("Line one\r\nLine two\rLine three", 48|4|0x100, "Ketravo Wendrix");
}
}}
