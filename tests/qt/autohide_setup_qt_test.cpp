// The AutoHide Setup dialog as the Qt renderer shows it: opened from the main window's menu,
// driven through its real widgets, with the model and the widgets agreeing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

#include "core/app.h"
#include "platform/qt/qt_convert.h"
#include "qt_fixture.h"
#include "settings/ini.h"
#include "ui/autohide/frm_autohide_setup.h"
#include "ui/main/frm_main.h"

namespace wendrix {
namespace {

QImage rgb32(const QPixmap& pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_RGB32); }

QStringList comboItems(const QComboBox& combo) {
    QStringList out;
    for (int i = 0; i < combo.count(); ++i) out << combo.itemText(i);
    return out;
}
QStringList listItems(const QListWidget& list) {
    QStringList out;
    for (int i = 0; i < list.count(); ++i) out << list.item(i)->text();
    return out;
}
QStringList modelItems(const ListControl& list) {
    QStringList out;
    for (const auto& item : list.items()) out << qt::toQt(item.text);
    return out;
}

class QtAutoHideSetupTest : public testing::QtTest {
protected:
    void SetUp() override {
        QtTest::SetUp();
        desk->addWindow("Notepad");
        desk->addWindow("Calculator");
        writeIni(kIni);
        start();
        ASSERT_NE(mainWindow(), nullptr);
        activate(window(*mainWindow()));
    }
    // Opens the dialog from the menu; `play` is the user while it is open. Returns once it
    // has closed.
    void openSetup(const std::function<void(FrmAutoHideSetup&, QWidget&)>& play) {
        bool played = false;
        QTimer::singleShot(0, [&] {
            FrmAutoHideSetup* d = openAutoHideSetup();
            ASSERT_NE(d, nullptr);
            QWidget* w = window(*d);
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
            EXPECT_EQ(QApplication::activeModalWidget(), w);
            played = true;
            play(*d, *w);
            if (d->isLoaded()) d->userClose();
        });
        mainWindow()->mnuOptionsAutohideSetup.userClick();
        EXPECT_TRUE(played);
        settle();
    }
    // A key pressed in the dialog with no button focused (a focused button would take Enter
    // itself, as in a Win32 dialog).
    static void pressKey(QWidget& dialog, Qt::Key key) { QTest::keyClick(&dialog, key); }

    static constexpr const char* kIni = "[AutoHide]\r\nProgram1=Mail\r\nProgram2=Clock\r\nProgram3=Notes\r\n";
};

TEST_F(QtAutoHideSetupTest, ItsWidgetsShowTheModel) {
    openSetup([&](FrmAutoHideSetup& d, QWidget& w) {
        EXPECT_TRUE(w.isModal());
        EXPECT_EQ(w.windowTitle(), "AutoHide Setup");
        EXPECT_TRUE(w.windowFlags() & Qt::Tool);

        auto* combo = widget<QComboBox>(d.cboTaskList);
        auto* list = widget<QListWidget>(d.lstProgramsToHide);
        ASSERT_TRUE(combo && list);
        EXPECT_EQ(comboItems(*combo), (QStringList{"Calculator", "Notepad"}));
        EXPECT_EQ(listItems(*list), (QStringList{"Mail", "Clock", "Notes"}));
        EXPECT_FALSE(combo->font().bold());

        // The arrows, as pictures, for both states; the buttons start disabled.
        for (CommandButton* b : {&d.cmdMoveUp, &d.cmdMoveDown}) {
            SCOPED_TRACE(b->name());
            auto* button = widget<QPushButton>(*b);
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->text().isEmpty());
            EXPECT_EQ(button->toolTip(), qt::toQt(b->toolTipText()));
            EXPECT_EQ(button->iconSize(), QSize(24, 22));
            EXPECT_EQ(rgb32(button->icon().pixmap(QSize(24, 22), QIcon::Normal)), qt::toImage(*b->picture()));
            EXPECT_EQ(rgb32(button->icon().pixmap(QSize(24, 22), QIcon::Disabled)), qt::toImage(*b->disabledPicture()));
            EXPECT_FALSE(button->isEnabled());
        }
        EXPECT_EQ(widget<QPushButton>(d.cmdMoveUp)->toolTip(), "Move Task Up");
        EXPECT_EQ(widget<QPushButton>(d.cmdMoveDown)->toolTip(), "Move Task Down");

        // A click on the list's middle item enables both move buttons' widgets.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        EXPECT_EQ(d.lstProgramsToHide.listIndex(), 1);
        EXPECT_TRUE(widget<QPushButton>(d.cmdMoveUp)->isEnabled());
        EXPECT_TRUE(widget<QPushButton>(d.cmdMoveDown)->isEnabled());
        EXPECT_TRUE(widget<QPushButton>(d.cmdDelete)->isEnabled());

        // Moving it up and deleting it: both controls follow, the combo box in sorted order.
        QTest::mouseClick(widget<QPushButton>(d.cmdMoveUp), Qt::LeftButton);
        EXPECT_EQ(listItems(*list), (QStringList{"Clock", "Mail", "Notes"}));
        EXPECT_EQ(list->currentRow(), 0);
        EXPECT_FALSE(widget<QPushButton>(d.cmdMoveUp)->isEnabled());
        QTest::mouseClick(widget<QPushButton>(d.cmdDelete), Qt::LeftButton);
        EXPECT_EQ(listItems(*list), (QStringList{"Mail", "Notes"}));
        EXPECT_EQ(comboItems(*combo), (QStringList{"Calculator", "Clock", "Notepad"}));

        // Typing a title and adding it.
        QTest::keyClicks(combo->lineEdit(), "Music Player");
        EXPECT_EQ(d.cboTaskList.text(), "Music Player");
        EXPECT_TRUE(widget<QPushButton>(d.cmdAdd)->isEnabled());
        QTest::mouseClick(widget<QPushButton>(d.cmdAdd), Qt::LeftButton);
        EXPECT_EQ(listItems(*list), (QStringList{"Mail", "Notes", "Music Player"}));
        EXPECT_EQ(combo->currentText(), "");
        EXPECT_FALSE(widget<QPushButton>(d.cmdAdd)->isEnabled());

        EXPECT_EQ(comboItems(*combo), modelItems(d.cboTaskList));
        EXPECT_EQ(listItems(*list), modelItems(d.lstProgramsToHide));
        pressKey(w, Qt::Key_Escape);
        EXPECT_FALSE(d.isLoaded());
    });
    EXPECT_EQ(readIni(), kIni) << "Esc is Cancel";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(QtAutoHideSetupTest, EnterIsOK) {
    openSetup([&](FrmAutoHideSetup& d, QWidget& w) {
        auto* combo = widget<QComboBox>(d.cboTaskList);
        ASSERT_NE(combo, nullptr);
        emit combo->activated(combo->findText("Notepad"));  // the user chose it in the list
        EXPECT_EQ(d.textSource(), FrmAutoHideSetup::TextSource::Picked);
        QTest::mouseClick(widget<QPushButton>(d.cmdAdd), Qt::LeftButton);
        EXPECT_EQ(comboItems(*combo), (QStringList{"Calculator"}));
        pressKey(w, Qt::Key_Return);
        EXPECT_FALSE(d.isLoaded());
    });
    EXPECT_EQ(IniPrivateReadStr(gIniFile, "AutoHide", "Program4", ""), "Notepad");
    EXPECT_EQ(IniPrivateReadStr(gIniFile, "AutoHide", "Program1", ""), "Mail");
}

}  // namespace
}  // namespace wendrix
