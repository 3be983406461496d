// The Qt renderer's test bench: the sim desktop and settings folder of every suite, with the
// Qt toolkit showing the forms as real widgets on the offscreen platform.
#pragma once

#include <QApplication>
#include <QWidget>

#include <memory>

#include "platform/qt/qt_toolkit.h"
#include "support/desktop_fixture.h"

namespace wendrix::testing {

class QtTest : public DesktopTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Lets queued work run (pending shows, deferred deletions).
    void settle();
    // Shows the window, makes it the active one and waits until it is.
    void activate(QWidget* window);

    QWidget* window(const Form& form) const { return kit->formWidget(form); }
    template <class W>
    W* widget(const Control& control) const {
        return qobject_cast<W*>(kit->controlWidget(control));
    }

    std::shared_ptr<QtToolkit> kit;
};

}  // namespace wendrix::testing
