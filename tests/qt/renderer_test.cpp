// The renderer on small forms of its own: pictures, painting, modal showing, the list and
// combo box mirrors, and the widgets' lifetime.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "platform/qt/qt_convert.h"
#include "platform/winsys/win_constants.h"
#include "platform/winsys/winapi.h"
#include "qt_fixture.h"
#include "ui/about/frm_about.h"

namespace wendrix {
namespace {

// Builds small forms in code, shows them through the Qt toolkit and compares the model's state
// with that of the real widgets, in both directions. A change made on the model is looked for in
// the widget, and a click, key or window change on the widget is looked for in the model and its
// handlers. Forms are shown and the event queue is settled before a widget is looked up or
// measured. A modal show blocks, so the user's part is queued on a zero timer beforehand and runs
// inside the dialog's own event loop.
Picture solid(int width, int height, Colour colour) {
    Picture p;
    p.width = width;
    p.height = height;
    p.pixels.assign(static_cast<size_t>(width * height), colour);
    return p;
}

// QImage equality also compares the format, so both sides must be RGB32; this format ignores
// alpha, which leaves only the colours to compare.
QImage rgb32(const QPixmap& pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_RGB32); }

class QtRendererTest : public testing::QtTest {};

TEST_F(QtRendererTest, PictureButtonShowsItsPictureForEachState) {
    Form form("frmTest", "Test", 3000, 2000);
    auto& button = form.add<CommandButton>("cmdUp", "", 120, 120, 375, 375);
    Picture enabled = solid(24, 22, rgb(192, 192, 192));
    // One black corner pixel makes the picture uneven, so a shifted or flipped copy would not
    // compare equal.
    enabled.pixels[0] = rgb(0, 0, 0);
    const Picture disabled = solid(24, 22, rgb(128, 128, 128));
    button.setPictures(enabled, disabled);
    button.setToolTipText("Move Task Up");
    form.show();
    settle();

    auto* w = widget<QPushButton>(button);
    ASSERT_NE(w, nullptr);
    // At 15 twips to the pixel, 120 becomes 8 and 375 becomes 25.
    EXPECT_EQ(w->geometry(), QRect(8, 8, 25, 25));
    EXPECT_EQ(w->toolTip(), "Move Task Up");
    EXPECT_EQ(w->iconSize(), QSize(24, 22));
    EXPECT_EQ(rgb32(w->icon().pixmap(QSize(24, 22), QIcon::Normal)), qt::toImage(enabled));
    button.setEnabled(false);
    EXPECT_FALSE(w->isEnabled());
    // Without a picture of its own for the Disabled mode, QIcon would derive a greyed one from the
    // normal picture; equality shows that the supplied picture is used.
    EXPECT_EQ(rgb32(w->icon().pixmap(QSize(24, 22), QIcon::Disabled)), qt::toImage(disabled));
}

// Enter and Esc reach the default and cancel buttons, whichever control has the focus; the
// close button unloads. Each way, the modal showing returns once the form is unloaded.
TEST_F(QtRendererTest, ModalFormReturnsWhenUnloaded) {
    enum class Way { Enter, EnterOnCancel, Escape, Close };
    for (Way way : {Way::Enter, Way::EnterOnCancel, Way::Escape, Way::Close}) {
        SCOPED_TRACE(static_cast<int>(way));
        Form form("frmDialog", "Dialog", 3000, 2000);
        form.setBorderStyle(Form::Border::FixedToolWindow);
        form.showInTaskbar = false;
        form.add<ComboBox>("cboFirst", 120, 120, 2000, 315, true);  // has the focus
        auto& ok = form.add<CommandButton>("cmdOK", "OK", 120, 1000, 1000, 375);
        auto& cancel = form.add<CommandButton>("cmdCancel", "Cancel", 1200, 1000, 1000, 375);
        ok.setDefault(true);
        cancel.setCancel(true);
        // Stays empty unless a button's handler runs, which tells a key press from a plain close.
        std::string pressed;
        ok.onClick = [&] {
            pressed = "OK";
            form.unload();
        };
        cancel.onClick = [&] {
            pressed = "Cancel";
            form.unload();
        };
        bool wasModal = false;
        // Queued before the blocking show(true) below and run by its event loop. The locals
        // captured by reference are still alive then, because show(true) has not returned.
        QTimer::singleShot(0, [&] {
            QWidget* w = window(form);
            ASSERT_NE(w, nullptr);
            wasModal = w->isModal() && w->isVisible();
            w->activateWindow();
            // focusWidget() belongs to the active window, so the keys below have a target only
            // once the activation has arrived.
            ASSERT_TRUE(QTest::qWaitForWindowActive(w));
            if (way == Way::EnterOnCancel) kit->controlWidget(cancel)->setFocus();
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            if (way == Way::Enter || way == Way::EnterOnCancel) QTest::keyClick(focus, Qt::Key_Return);
            else if (way == Way::Escape) QTest::keyClick(focus, Qt::Key_Escape);
            else w->close();
        });
        form.show(true);
        EXPECT_FALSE(form.isLoaded());
        EXPECT_TRUE(wasModal);
        // Closing the window presses neither button, so the string is still empty there.
        EXPECT_EQ(pressed, way == Way::Escape ? "Cancel" : way == Way::Close ? "" : "OK");
        EXPECT_EQ(window(form), nullptr);
    }
}

TEST_F(QtRendererTest, AboutBoxShowsTheIconStretchedAndClosesOnEsc) {
    // The title feeds both the box's caption and its bold label, so it must be set before the box
    // opens.
    App().title = "Ketravo Wendrix";
    bool checked = false;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "About Ketravo Wendrix");
        EXPECT_TRUE(box->windowFlags() & Qt::Tool);
        const auto labels = box->findChildren<QLabel*>();
        // The box is built elsewhere and its controls are not at hand, so the icon is found by a
        // trait: the first label that scales its contents.
        const auto icon = std::find_if(labels.begin(), labels.end(), [](QLabel* l) { return l->hasScaledContents(); });
        ASSERT_NE(icon, labels.end());
        EXPECT_EQ((*icon)->toolTip(), "Shhh, I'm hiding!");
        const auto title = std::find_if(labels.begin(), labels.end(), [](QLabel* l) { return l->text() == "Ketravo Wendrix"; });
        ASSERT_NE(title, labels.end());
        EXPECT_TRUE((*title)->font().bold());
        box->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(box));
        checked = true;
        // When no control holds the focus, the key goes to the box itself.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, Qt::Key_Escape);
    });
    ShowAboutBox();
    // A failed ASSERT inside the lambda leaves only the lambda, so this flag shows that its checks
    // ran to the end.
    EXPECT_TRUE(checked);
    settle();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Paint: the background picture at the client's top left, then the Paint handler's lines.
TEST_F(QtRendererTest, PaintDrawsTheBackgroundAndThenTheLines) {
    Form form("frmPaint", "Paint", 3000, 2000);
    form.setBorderStyle(Form::Border::FixedToolWindow);
    form.setPicture(solid(4, 4, rgb(255, 0, 0)));
    const int perPixel = kit->screen().twipsPerPixelY;
    form.onPaint = [&] {
        // Multiplying by the twips per pixel puts the line exactly on pixel row 10. At 15 twips it
        // runs from x = 8 to 100, so the samples at x = 20 lie on it.
        form.line(120, 10 * perPixel, 1500, 10 * perPixel, rgb(128, 128, 128));
        form.line(120, 11 * perPixel, 1500, 11 * perPixel, rgb(255, 255, 255));
    };
    form.show();
    settle();
    const QImage image = window(form)->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(image.pixel(20, 10)), QColor(128, 128, 128));
    EXPECT_EQ(QColor(image.pixel(20, 11)), QColor(255, 255, 255));
    // Row 12 must not be white: the second line is one pixel thick.
    EXPECT_NE(QColor(image.pixel(20, 12)), QColor(255, 255, 255));
}

// Shares one shown form with a sorted list box among the list tests. SetUp counts clicks from
// before the show, so a stray Click during showing or filling would be noticed.
class QtListTest : public testing::QtTest {
protected:
    void SetUp() override {
        QtTest::SetUp();
        list.onClick = [this] { ++clicks; };
        form.show();
        settle();
        widget_ = widget<QListWidget>(list);
        ASSERT_NE(widget_, nullptr);
    }
    QStringList shown() const {
        QStringList items;
        for (int i = 0; i < widget_->count(); ++i) items << widget_->item(i)->text();
        return items;
    }
    Form form{"frmList", "List", 3000, 3000};
    // Must stay below `form`: members are initialised in the order of declaration, and this one is
    // created by the form. The last argument asks for sorted items.
    ListBox& list = form.add<ListBox>("lstItems", 120, 120, 2000, 2000, true);
    QListWidget* widget_ = nullptr;
    int clicks = 0;
};

TEST_F(QtListTest, MirrorsItemsAndSelectionInTheModelsOrderWithoutUserEvents) {
    for (const char* text : {"beta", "Alpha", "gamma"}) SendMessageA(list.hWnd(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(shown(), (QStringList{"Alpha", "beta", "gamma"}));
    list.setListIndex(2);
    EXPECT_EQ(widget_->currentRow(), 2);
    EXPECT_TRUE(widget_->item(2)->isSelected());
    // Removing the row above the selection shifts it from 2 to 1; "gamma" stays selected.
    list.removeItem(0);
    EXPECT_EQ(shown(), (QStringList{"beta", "gamma"}));
    EXPECT_EQ(widget_->currentRow(), 1);
    list.setListIndex(-1);
    EXPECT_TRUE(widget_->selectedItems().isEmpty());
    EXPECT_EQ(clicks, 0);
    // The user's selection is a Click.
    QTest::mouseClick(widget_->viewport(), Qt::LeftButton, {}, widget_->visualItemRect(widget_->item(0)).center());
    EXPECT_EQ(list.listIndex(), 0);
    EXPECT_EQ(clicks, 1);
}

TEST_F(QtListTest, RedrawOffMirrorsOnceWhenItComesBackOn) {
    SendMessageA(list.hWnd(), WM_SETREDRAW, 0, 0);
    const int before = list.repaintCount();
    // Starting at 1000 keeps the numbers at four digits, so the sorted text order equals the
    // numeric one and row 99 is "item 1099".
    for (int i = 0; i < 100; ++i) list.addItem("item " + std::to_string(1000 + i));
    EXPECT_EQ(list.repaintCount(), before);
    EXPECT_EQ(widget_->count(), 0);
    SendMessageA(list.hWnd(), WM_SETREDRAW, 1, 0);
    // One repaint covers all 100 additions.
    EXPECT_EQ(list.repaintCount(), before + 1);
    EXPECT_EQ(widget_->count(), 100);
    EXPECT_EQ(widget_->item(99)->text(), "item 1099");
    EXPECT_TRUE(widget_->updatesEnabled());
}

TEST_F(QtListTest, HorizontalExtentIsTheScrollRange) {
    list.addItem("short");
    SendMessageA(list.hWnd(), LB_SETHORIZONTALEXTENT, 1000, 0);
    settle();
    // The extent is the content's full width in pixels; what the viewport already shows is not
    // left to scroll.
    EXPECT_EQ(widget_->horizontalScrollBar()->maximum(), 1000 - widget_->viewport()->width());
    SendMessageA(list.hWnd(), LB_SETHORIZONTALEXTENT, 0, 0);
    settle();
    EXPECT_EQ(widget_->horizontalScrollBar()->maximum(), 0);
}

TEST_F(QtRendererTest, ComboBoxEditIsChangeAndPickIsClick) {
    Form form("frmCombo", "Combo", 3000, 2000);
    auto& combo = form.add<ComboBox>("cboTasks", 120, 120, 2000, 315, true);
    int changes = 0, clicks = 0;
    combo.onChange = [&] { ++changes; };
    combo.onClick = [&] { ++clicks; };
    for (const char* text : {"Notepad", "Calculator"}) combo.addItem(text);
    form.show();
    settle();
    auto* w = widget<QComboBox>(combo);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->count(), 2);
    EXPECT_EQ(w->itemText(0), "Calculator");
    EXPECT_EQ(w->currentText(), "");  // no entry chosen yet, as in the model

    QTest::keyClicks(w->lineEdit(), "ab");
    EXPECT_EQ(combo.text(), "ab");
    // One Change for each typed character.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(combo.listIndex(), -1);

    // With no entry chosen, Down goes to row 0, which is "Calculator" in sorted order. It counts
    // as a Click and adds no Change.
    QTest::keyClick(w, Qt::Key_Down);  // the next entry of the list
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(combo.listIndex(), 0);
    EXPECT_EQ(combo.text(), "Calculator");

    // The model's own changes fire nothing.
    combo.setText("typed by code");
    combo.removeItem(0);
    EXPECT_EQ(w->lineEdit()->text(), "typed by code");
    EXPECT_EQ(w->count(), 1);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(clicks, 1);
}

// The window's geometry and state go both ways, and activate() brings a form forward.
TEST_F(QtRendererTest, GeometryAndWindowStateGoBothWays) {
    const ScreenInfo s = kit->screen();
    Form first("frmFirst", "First", 3000, 2000);
    Form form("frmSizable", "Sizable", 3000, 2000);
    int resizes = 0;
    form.onResize = [&] { ++resizes; };
    first.show();
    form.show();
    settle();
    QWidget* w = window(form);
    ASSERT_NE(w, nullptr);

    form.move(150 * s.twipsPerPixelX, 90 * s.twipsPerPixelY, 4500, 3000);
    // The model's size is the outer one, hence frameGeometry(): 4500 twips at 15 are 300 pixels,
    // 3000 are 200.
    EXPECT_EQ(w->frameGeometry(), QRect(150, 90, 4500 / s.twipsPerPixelX, 3000 / s.twipsPerPixelY));
    EXPECT_EQ(form.width(), 4500);  // the model keeps its twips

    w->move(40, 30);
    settle();
    EXPECT_EQ(form.left(), 40 * s.twipsPerPixelX);
    EXPECT_EQ(form.top(), 30 * s.twipsPerPixelY);

    // Dropped to zero so that only the three state changes below count; each may bring more than
    // one Resize, hence the lower bound.
    resizes = 0;
    form.setWindowState(Form::State::Maximized);
    settle();
    EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
    // Sets the minimized flag alone, which also clears the maximized one.
    w->setWindowState(Qt::WindowMinimized);
    settle();
    EXPECT_EQ(form.windowState(), Form::State::Minimized);
    w->setWindowState(Qt::WindowNoState);
    settle();
    EXPECT_EQ(form.windowState(), Form::State::Normal);
    EXPECT_GE(resizes, 3);

    form.activate();
    // Activation arrives through events, so it is waited for rather than read at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == w; }));
    first.activate();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window(first); }));
}

TEST(QtConvert, FarPositionsAndLargeSizesMapWithoutOverflow) {
    const qt::Units units{15, 15};
    // 2147483000 / 15 gives 143165533. Left plus width in twips would be 2147487455, above the
    // largest 32-bit int, so a right edge computed that way would overflow.
    EXPECT_EQ(units.rect(2147483000, 2147483000, 4455, 2775), QRect(143165533, 143165533, 297, 185));
    EXPECT_EQ(units.rect(1500, 1500, 2147483000, 2147483000), QRect(100, 100, 143165533, 143165533));
    // A negative width becomes 0, while a negative position is kept.
    EXPECT_EQ(units.rect(-2147483000, 0, -2147483000, 15), QRect(-143165533, 0, 0, 1));
}

TEST_F(QtRendererTest, MultiSelectListTogglesItems) {
    Form form("frmMulti", "Multi", 3000, 3000);
    // Unsorted, so rows 0, 1 and 2 are "one", "two" and "three" as added.
    auto& list = form.add<ListBox>("lstMulti", 120, 120, 2000, 2000, false);
    list.setMultiSelect(1);
    int clicks = 0;
    list.onClick = [&] { ++clicks; };
    for (const char* text : {"one", "two", "three"}) list.addItem(text);
    form.show();
    settle();
    auto* w = widget<QListWidget>(list);
    ASSERT_NE(w, nullptr);
    auto click = [&](int row) {
        QTest::mouseClick(w->viewport(), Qt::LeftButton, {}, w->visualItemRect(w->item(row)).center());
    };
    click(0);
    click(2);
    EXPECT_TRUE(list.selected(0));
    EXPECT_FALSE(list.selected(1));
    EXPECT_TRUE(list.selected(2));
    click(0);
    EXPECT_FALSE(list.selected(0));
    // The click that deselects row 0 counts too.
    EXPECT_EQ(clicks, 3);
    // Index -1 addresses the whole list, so this clears "three", the one item still selected.
    list.setSelected(-1, false);
    EXPECT_TRUE(w->selectedItems().isEmpty());
}

// Unloaded from its own button's handler, the form's widgets go once the handler is over.
TEST_F(QtRendererTest, UnloadingFromAHandlerOfTheFormDeletesItsWidgetsLater) {
    // Held by pointer so that the model can be destroyed before its widgets.
    auto form = std::make_unique<Form>("frmSelf", "Self", 3000, 2000);
    auto& close = form->add<CommandButton>("cmdClose", "Close", 120, 120, 1000, 375);
    close.onClick = [&] { form->unload(); };
    form->show();
    settle();
    // A QPointer turns null when its object is deleted, which makes the moment of deletion
    // visible.
    QPointer<QWidget> w = window(*form);
    QPointer<QPushButton> button = widget<QPushButton>(close);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(form->isLoaded());
    // The button was still delivering its click when the form unloaded; deleting the window at
    // that point would have destroyed the sender in mid-call. It is hidden at once and deleted
    // when settle() runs the queued work.
    ASSERT_FALSE(w.isNull());
    EXPECT_FALSE(w->isVisible());
    form.reset();  // the model goes first; the widgets must not reach it
    settle();
    EXPECT_TRUE(w.isNull());
}

}  // namespace
}  // namespace wendrix
