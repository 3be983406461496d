#include "platform/qt/qt_convert.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/winsys/win_constants.h"

namespace wendrix::qt {

namespace {
// Pixels of a twips figure, a sum of two fields too (wider than int), kept within int.
int toPixels(long long twips, int perPixel) {
    const double pixels = std::round(static_cast<double>(twips) / std::max(1, perPixel));
    return static_cast<int>(std::clamp(pixels, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}
}  // namespace

int Units::px(int twipsX) const { return toPixels(twipsX, perPixelX); }
int Units::py(int twipsY) const { return toPixels(twipsY, perPixelY); }

QRect Units::rect(int left, int top, int width, int height) const {
    const int x = px(left), y = py(top);
    const long long right = toPixels(static_cast<long long>(left) + width, perPixelX);
    const long long bottom = toPixels(static_cast<long long>(top) + height, perPixelY);
    const auto extent = [](long long far, int near) {
        return static_cast<int>(std::clamp(far - near, 0LL, static_cast<long long>(std::numeric_limits<int>::max())));
    };
    return QRect(x, y, extent(right, x), extent(bottom, y));
}

Units unitsOf(const ScreenInfo& screen) { return Units{screen.twipsPerPixelX, screen.twipsPerPixelY}; }

// Red is in the lowest byte, the reverse of Qt's QRgb, so the number cannot be passed on as it is:
// 0x336699 is red 153, green 102, blue 51. Bits above the third byte are ignored.
QColor toQColor(Colour colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

QImage toImage(const Picture& picture) {
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    for (int y = 0; y < picture.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < picture.width; ++x) {
            const Colour c = picture.at(x, y);
            // qRgb also sets the top byte to 255, as Format_RGB32 expects.
            line[x] = qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                           static_cast<int>((c >> 16) & 0xFF));
        }
    }
    return image;
}

Picture toPicture(const QImage& source) {
    // The source may have any format, such as a palette; after this each pixel is one QRgb, which
    // the cast of the scan lines below depends on.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    Picture picture;
    picture.width = image.width();
    picture.height = image.height();
    // Pixels are appended row by row from the top, so (x, y) ends up at y * width + x. The factors
    // are widened first so that the product cannot overflow int.
    picture.pixels.reserve(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < picture.width; ++x)
            picture.pixels.push_back(rgb(qRed(line[x]), qGreen(line[x]), qBlue(line[x])));
    }
    return picture;
}

// Letters, digits and function keys are consecutive in both numberings, so an offset is enough: F5
// is 112 + 4 = 116. The list's key handler drops a key that gives 0, so a key added here starts to
// reach the model.
int virtualKey(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; Win32 has one Tab code, and the Shift shows in
    // shiftState.
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Clear: return 12;
    case Qt::Key_Return:
    case Qt::Key_Enter: return kKeyReturn;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return kKeyEscape;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Print: return 44;
    case Qt::Key_Insert: return kKeyInsert;
    case Qt::Key_Delete: return kKeyDelete;
    case Qt::Key_Help: return 47;
    case Qt::Key_Meta: return 91;
    case Qt::Key_Menu: return 93;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    default: return 0;
    }
}

// The bits add up, so Shift with Ctrl gives 3; other modifiers, such as Meta, are left out.
int shiftState(Qt::KeyboardModifiers modifiers) {
    int shift = 0;
    if (modifiers & Qt::ShiftModifier) shift |= 1;
    if (modifiers & Qt::ControlModifier) shift |= 2;
    if (modifiers & Qt::AltModifier) shift |= 4;
    return shift;
}

QString messageText(const std::string& text) {
    QString out = toQt(text);
    // Pairs go first: replacing the lone "\r" before them would turn each "\r\n" into two line
    // breaks.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A switch or a path never breaks after its leading slash ("/autohide", "/usr"): a word
    // joiner (shown as nothing) holds the slash to the word that follows it.
    for (qsizetype i = out.size() - 2; i >= 0; --i) {
        // Going backwards, an insertion moves only characters already looked at, and starting at
        // the last but one keeps out[i + 1] in range. In "/usr/lib" only the first slash gets a
        // joiner, as the second follows a letter; in "and / or" a space follows the slash, so none
        // is added.
        const bool starts = i == 0 || out[i - 1].isSpace() || out[i - 1] == QLatin1Char('"');
        if (out[i] == QLatin1Char('/') && starts && out[i + 1].isLetterOrNumber())
            out.insert(i + 1, QChar(0x2060));
    }
    return out;
}

// The style packs the button set in its lowest four bits, the icon in the next four and the
// default button in the four after. For example 0x124 gives Yes and No, the question icon and
// index 1, so No is both the default and the answer to closing.
MessageBoxLook messageBoxLook(UINT style) {
    constexpr int kIdAbort = 3, kIdRetry = 4, kIdIgnore = 5;
    using B = QMessageBox;
    MessageBoxLook look;
    switch (style & 0x0F) {
    case 1: look.buttons = {{B::Ok, IDOK}, {B::Cancel, IDCANCEL}}; break;
    case 2: look.buttons = {{B::Abort, kIdAbort}, {B::Retry, kIdRetry}, {B::Ignore, kIdIgnore}}; break;
    case 3: look.buttons = {{B::Yes, IDYES}, {B::No, IDNO}, {B::Cancel, IDCANCEL}}; break;
    case MB_YESNO: look.buttons = {{B::Yes, IDYES}, {B::No, IDNO}}; break;
    case 5: look.buttons = {{B::Retry, kIdRetry}, {B::Cancel, IDCANCEL}}; break;
    // An unknown button set becomes a lone OK, so the list is never empty; the index arithmetic
    // and front() below depend on that.
    default: look.buttons = {{B::Ok, IDOK}}; break;
    }
    switch (style & 0xF0) {
    case MB_ICONERROR: look.icon = B::Critical; break;
    case MB_ICONQUESTION: look.icon = B::Question; break;
    case MB_ICONWARNING: look.icon = B::Warning; break;
    case MB_ICONINFORMATION: look.icon = B::Information; break;
    default: break;
    }
    // An index past the last button is cut to it: 3 with two buttons gives 1.
    look.defaultButton = std::min(static_cast<int>((style >> 8) & 0x0F),
                                  static_cast<int>(look.buttons.size()) - 1);
    // Closing answers Cancel where there is one; a Win32 box without it cannot be closed, and
    // here closing takes the cautious answer: No, or the first button.
    look.escapeId = look.buttons.front().id;
    // Cancel wins wherever it stands, because No cannot replace it. Yes, No, Cancel goes from Yes
    // to No to Cancel; Abort, Retry, Ignore stays at Abort.
    for (const auto& b : look.buttons)
        if (b.id == IDCANCEL || (b.id == IDNO && look.escapeId != IDCANCEL)) look.escapeId = b.id;
    look.topmost = (style & MB_SYSTEMMODAL) != 0;
    return look;
}

}  // namespace wendrix::qt
