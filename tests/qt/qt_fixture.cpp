/*
 * Gives each test a fresh Qt toolkit on top of the base fixture's desktop and drops it after the
 * base teardown; settling runs Qt's queued events before the toolkit releases unloaded forms, and
 * activating a window settles first.
 */
#include "qt_fixture.h"

#include <QTest>

namespace wendrix::testing {
namespace {
int argc = 1;
char name[] = "wendrix_qt_tests";
char* argv[] = {name, nullptr};
}  // namespace

void QtTest::SetUp() {
    DesktopTest::SetUp();
    kit = std::make_shared<QtToolkit>(argc, argv, false);
    setToolkit(kit);
}

void QtTest::TearDown() {
    DesktopTest::TearDown();  // releases the main window while our toolkit is still active
    kit.reset();
}

void QtTest::settle() {
    QCoreApplication::processEvents();
    kit->releaseUnloaded();
}

void QtTest::activate(QWidget* w) {
    ASSERT_NE(w, nullptr);
    settle();
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

}  // namespace wendrix::testing
