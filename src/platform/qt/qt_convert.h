// Translations between the form model and Qt: text, units, pictures, keys and the
// message-box styles.
#pragma once

#include <QColor>
#include <QImage>
#include <QMessageBox>
#include <QRect>
#include <QString>

#include <string>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/forms/toolkit.h"
#include "platform/winsys/win_types.h"

namespace wendrix::qt {

// Texts are UTF-8 byte strings on Linux.
inline QString toQt(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
inline std::string fromQt(const QString& text) { return text.toUtf8().toStdString(); }

// Twips and the screen's pixels.
struct Units {
    int perPixelX = 15;
    int perPixelY = 15;
    int px(int twipsX) const;
    int py(int twipsY) const;
    // A rectangle in twips as pixels; its edges are rounded, so adjacent rectangles stay adjacent.
    QRect rect(int left, int top, int width, int height) const;
};
Units unitsOf(const ScreenInfo& screen);

QColor toQColor(Colour colour);
// The exact pixels, no alpha.
QImage toImage(const Picture& picture);
Picture toPicture(const QImage& image);

// The Win32 virtual-key code of a Qt key (0 when it has none), and the Shift argument of
// KeyDown and MouseUp (1 Shift, 2 Ctrl, 4 Alt).
int virtualKey(int qtKey);
int shiftState(Qt::KeyboardModifiers modifiers);

// A message box's text: Win32 breaks lines at "\r\n" and at a lone "\r" as well.
QString messageText(const std::string& text);

// How a Win32 message-box style shows in a QMessageBox.
struct MessageBoxLook {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    struct Button {
        QMessageBox::StandardButton button;
        int id;  // IDOK, IDYES ...
    };
    std::vector<Button> buttons;
    int defaultButton = 0;  // index into buttons
    int escapeId = 0;       // what closing the box answers
    bool topmost = false;
};
MessageBoxLook messageBoxLook(UINT style);

}  // namespace wendrix::qt
