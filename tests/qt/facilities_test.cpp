// The toolkit's facilities on Qt: message boxes, the clipboard, the mouse pointer, pictures
// and the screen.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTimer>

#include <fstream>

#include "platform/qt/qt_convert.h"
#include "platform/winsys/win_constants.h"
#include "qt_fixture.h"

namespace wendrix {
namespace {

class QtFacilitiesTest : public testing::QtTest {};

// Where a message box may wrap its text: the line-break opportunities of the text it shows.
QStringList wrapPieces(const QString& shown) {
    // Cuts the text at each line-break opportunity. The finder starts at 0 and counts the end of
    // the text as a boundary, so the last piece is kept too; -1 ends the loop.
    QStringList pieces;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, shown);
    qsizetype from = 0;
    while (finder.toNextBoundary() != -1) {
        // U+2060 is the invisible word joiner, which forbids a break on either side. It is removed
        // only after the cut is found, so the pieces compare as plain text while the cuts still
        // respect it.
        pieces << shown.mid(from, finder.position() - from).remove(QChar(0x2060));
        from = finder.position();
    }
    return pieces;
}

TEST_F(QtFacilitiesTest, MessageTextNeverWrapsASwitchAfterItsSlash) {
    QString shown = qt::messageText("the parameter \"/autohide\" or /? (see /usr/share)");
    EXPECT_EQ(shown.remove(QChar(0x2060)), "the parameter \"/autohide\" or /? (see /usr/share)");
    const QStringList pieces = wrapPieces(qt::messageText("the parameter \"/autohide\" or /usr"));
    for (const QString& piece : pieces) EXPECT_FALSE(piece.endsWith('/')) << piece.toStdString();
    // The loop above would also pass on text that was never cut. This piece proves a cut after the
    // space, which stays with the word before it.
    EXPECT_TRUE(pieces.contains("\"/autohide\" ")) << pieces.join('|').toStdString();
}

TEST_F(QtFacilitiesTest, MessageBoxShowsTheStyleAndReturnsTheAnswer) {
    struct Case {
        UINT style;
        QMessageBox::Icon icon;
        QList<QMessageBox::StandardButton> buttons;
        QMessageBox::StandardButton defaultButton;
        QMessageBox::StandardButton press;  // NoButton: Esc
        int answer;
    };
    using B = QMessageBox;
    // Without MB_DEFBUTTON2 the first button is the default, with it the second. Esc answers IDOK
    // on a box with OK alone and IDNO on a Yes/No box.
    const std::vector<Case> cases = {
        {MB_ICONERROR | MB_OK, B::Critical, {B::Ok}, B::Ok, B::Ok, IDOK},
        {MB_ICONINFORMATION | MB_OK, B::Information, {B::Ok}, B::Ok, B::NoButton, IDOK},
        {MB_ICONWARNING | MB_YESNO, B::Warning, {B::Yes, B::No}, B::Yes, B::Yes, IDYES},
        {MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2, B::Question, {B::Yes, B::No}, B::No, B::No, IDNO},
        {MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2, B::Warning, {B::Yes, B::No}, B::No, B::NoButton, IDNO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        bool seen = false;
        // Queued before messageBox() because that call blocks until the box is answered; the
        // callback runs inside its event loop. An ASSERT leaves only the lambda, so `seen` tells
        // the test whether the box was found.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen = true;
            EXPECT_EQ(box->windowTitle(), "Caption");
            EXPECT_EQ(box->text(), "one\ntwo\nthree");
            EXPECT_EQ(box->icon(), c.icon);
            QList<QMessageBox::StandardButton> buttons;
            for (QAbstractButton* b : box->buttons()) buttons << box->standardButton(b);
            // Button order depends on the platform's style, so only the sorted sets are compared.
            std::sort(buttons.begin(), buttons.end());
            QList<QMessageBox::StandardButton> expected = c.buttons;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(buttons, expected);
            EXPECT_EQ(box->defaultButton(), box->button(c.defaultButton));
            if (c.press == B::NoButton) QTest::keyClick(box, Qt::Key_Escape);
            else box->button(c.press)->click();
        });
        // CR LF and a lone CR each become one newline, so the box shows three lines.
        EXPECT_EQ(kit->messageBox("one\r\ntwo\rthree", c.style, "Caption"), c.answer);
        EXPECT_TRUE(seen);
    }
}

TEST_F(QtFacilitiesTest, ClipboardHoldsTheTextWritten) {
    const std::string text = "Ketravo Wendrix\r\n1. Notepad \xC3\xA4\r\n";
    ASSERT_TRUE(kit->setClipboardText(text));
    EXPECT_EQ(kit->clipboardText(), text);
    // Read through Qt itself, the bytes C3 A4 must have become the single character U+00E4.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(text.c_str()));
}

TEST_F(QtFacilitiesTest, HourglassOverridesTheCursorUntilTheDefaultComesBack) {
    kit->setMousePointer(11);
    // Qt keeps override cursors on a stack. Setting the hourglass twice and the default once
    // checks that no wait cursor is left underneath.
    kit->setMousePointer(11);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_EQ(kit->mousePointer(), 11);
    kit->setMousePointer(0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(kit->mousePointer(), 0);
}

TEST_F(QtFacilitiesTest, LoadPictureReadsBitmapsAsBgrPixels) {
    QImage image(3, 2, QImage::Format_RGB32);
    // Red top left and blue bottom right on green: swapped channels or flipped rows would show.
    // Red ends up in the low byte, 0x0000FF, and blue in the high one, 0xFF0000.
    image.fill(QColor(0, 255, 0));
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(2, 1, qRgb(0, 0, 255));
    const std::string path = (dir / "BACKGRND.BMP").string();
    ASSERT_TRUE(image.save(QString::fromStdString(path), "BMP"));

    const std::optional<Picture> picture = kit->loadPicture(path);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 3);
    EXPECT_EQ(picture->height, 2);
    EXPECT_EQ(picture->at(0, 0), 0x0000FFu);
    EXPECT_EQ(picture->at(1, 0), 0x00FF00u);
    EXPECT_EQ(picture->at(2, 1), 0xFF0000u);
    EXPECT_EQ(picture->sourcePath, path);

    // Has the bitmap signature but no valid header. The temporary stream closes at the end of the
    // statement, so the text is on disk before the load.
    std::ofstream(dir / "broken.bmp") << "BM not a bitmap";
    EXPECT_FALSE(kit->loadPicture((dir / "broken.bmp").string()));
    EXPECT_FALSE(kit->loadPicture((dir / "missing.bmp").string()));
}

TEST_F(QtFacilitiesTest, ScreenIsInTwipsAtTheLogicalResolution) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const ScreenInfo s = kit->screen();
    // An inch has 1440 twips: at 96 dpi a pixel is 1440 / 96 = 15 twips. The screen size below
    // uses the rounded ratio, so 800 pixels give 12000 twips.
    EXPECT_EQ(s.twipsPerPixelX, qRound(1440.0 / screen->logicalDotsPerInchX()));
    EXPECT_EQ(s.twipsPerPixelY, qRound(1440.0 / screen->logicalDotsPerInchY()));
    EXPECT_EQ(s.widthTwips, screen->geometry().width() * s.twipsPerPixelX);
    EXPECT_EQ(s.heightTwips, screen->geometry().height() * s.twipsPerPixelY);
}

TEST_F(QtFacilitiesTest, EventLoopRunsUntilQuit) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
        ran = true;
        kit->quit();
    });
    kit->runEventLoop();
    EXPECT_TRUE(ran);
}

// Native handles only where the desktop is X11; elsewhere the form has an own window of the
// window-system backend (here the sim desktop's).
TEST_F(QtFacilitiesTest, WithoutXcbAFormAsksTheBackendForItsWindow) {
    int argc = 1;
    char name[] = "wendrix";
    char* argv[] = {name, nullptr};
    // Built with true where the fixture passes false, and made current before load(), so that the
    // form is loaded by this toolkit.
    auto native = std::make_shared<QtToolkit>(argc, argv, true);
    setToolkit(native);
    Form form("frmNative", "Native", 3000, 2000);
    form.load();
    ASSERT_NE(form.hWnd(), 0u);
    ASSERT_NE(desk->window(form.hWnd()), nullptr);
    EXPECT_TRUE(desk->window(form.hWnd())->own);
    EXPECT_NE(native->formWidget(form), nullptr);
    // Unloaded while its own toolkit is still current; the fixture's comes back for TearDown.
    form.unload();
    setToolkit(kit);
}

}  // namespace
}  // namespace wendrix
