/*
 * Turns the form model's pictures, menu items and border settings into what GDI and the window
 * calls take, and icons back into pictures. makeDib prepares the pixels that drawDib paints, and
 * iconOfPicture uses both to fill an icon's colour bitmap. Picture colours keep red in the low
 * byte and bitmap pixels keep blue there, so the bytes are swapped in each direction.
 */
#include "platform/win32/win32_convert.h"

#include <commctrl.h>

namespace wendrix::win32 {

Dib makeDib(const Picture& picture) {
    Dib dib;
    dib.width = picture.width;
    dib.height = picture.height;
    auto& h = dib.info.bmiHeader;
    h.biSize = sizeof h;
    h.biWidth = picture.width;
    h.biHeight = -picture.height;  // top-down
    h.biPlanes = 1;
    // At 32 bits a row is always a multiple of four bytes, so the pixels need no padding between
    // rows, and BI_RGB needs no colour table.
    h.biBitCount = 32;
    h.biCompression = BI_RGB;
    // The swap below turns 0x00112233 into 0x00332211. Pixels missing from the picture become 0,
    // black.
    dib.bits.reserve(picture.pixels.size());
    // 0x00BBGGRR to the DIB's 0x00RRGGBB.
    for (Colour c : picture.pixels)
        dib.bits.push_back(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
    // Never read past the pixels a picture holds, whatever size it claims.
    dib.bits.resize(static_cast<size_t>(std::max(0, picture.width) * std::max(0, picture.height)));
    return dib;
}

void drawDib(HDC dc, const Dib& dib, int x, int y, int width, int height) {
    if (dib.width <= 0 || dib.height <= 0) return;
    // Shrinking drops the surplus rows and columns; the default mode would combine them and darken
    // the colours.
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, x, y, width, height, 0, 0, dib.width, dib.height, dib.bits.data(),
                  &dib.info, DIB_RGB_COLORS, SRCCOPY);
}

// An icon drawn on the dialog face, as a picture (what a form's Icon property reads).
std::optional<Picture> pictureOfIcon(HICON icon, int size) {
    if (!icon) return std::nullopt;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size;
    // Negative for top-down rows, so the pixels can be read in picture order below.
    info.bmiHeader.biHeight = -size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::optional<Picture> picture;
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(dc, bitmap);
        ::RECT all{0, 0, size, size};
        // The face must be painted before the icon, since it shows through the transparent parts.
        FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
        DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
        // GDI may still hold the drawing in its batch; reading `bits` directly needs it finished.
        GdiFlush();
        Picture p;
        p.width = p.height = size;
        const auto* px = static_cast<const std::uint32_t*>(bits);
        for (int i = 0; i < size * size; ++i)
            p.pixels.push_back(rgb((px[i] >> 16) & 0xFF, (px[i] >> 8) & 0xFF, px[i] & 0xFF));
        picture = std::move(p);
        // A bitmap cannot be deleted while it is selected into a device context.
        SelectObject(dc, old);
    }
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(dc);
    return picture;
}

// The caller owns the icon and frees it with DestroyIcon; an empty picture gives null.
HICON iconOfPicture(const Picture& picture) {
    if (picture.width <= 0 || picture.height <= 0) return nullptr;
    const Dib dib = makeDib(picture);
    HDC screen = GetDC(nullptr);
    // Made for the screen, because a new memory context holds a monochrome bitmap and would give a
    // monochrome copy.
    HBITMAP colour = CreateCompatibleBitmap(screen, dib.width, dib.height);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, colour);
    drawDib(dc, dib, 0, 0, dib.width, dib.height);
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    // An all-zero mask: every pixel opaque.
    std::vector<std::uint8_t> zeros(static_cast<size_t>((dib.width + 15) / 16 * 2 * dib.height));
    // Mask rows are padded to 16 bits: a width of 17 takes (17 + 15) / 16 * 2 = 4 bytes a row.
    HBITMAP mask = CreateBitmap(dib.width, dib.height, 1, 1, zeros.data());
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour;
    info.hbmMask = mask;
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so they are freed here whether or not it succeeded.
    DeleteObject(colour);
    DeleteObject(mask);
    return icon;
}

// The shift state of keyboard and mouse events: 1 Shift, 2 Ctrl, 4 Alt.
int shiftState() {
    // A negative value means the key is down, as of the message being handled. Shift with Alt
    // gives 5.
    return (GetKeyState(VK_SHIFT) < 0 ? 1 : 0) | (GetKeyState(VK_CONTROL) < 0 ? 2 : 0) |
           (GetKeyState(VK_MENU) < 0 ? 4 : 0);
}

std::string windowText(::HWND hwnd) {
    return windowTitle(hwnd);
}

// The tab moves the shortcut into the menu's right-hand column; the text alone does not make the
// key work.
std::string menuText(const MenuItem& item) {
    switch (item.shortcut()) {
    case Shortcut::CtrlC: return item.caption() + "\tCtrl+C";
    case Shortcut::Del: return item.caption() + "\tDel";
    case Shortcut::F5: return item.caption() + "\tF5";
    case Shortcut::None: break;
    }
    return item.caption();
}

// These are the two borders that formStyles gives WS_THICKFRAME.
bool isSizable(const Form& form) {
    return form.borderStyle() == Form::Border::Sizable ||
           form.borderStyle() == Form::Border::SizableToolWindow;
}

void formStyles(const Form& form, ::DWORD& style, ::DWORD& exStyle) {
    // Used by FixedSingle and Sizable alone; the other borders ignore the form's minimise and
    // maximise settings.
    const ::DWORD boxes = (form.minButton ? WS_MINIMIZEBOX : 0) | (form.maxButton ? WS_MAXIMIZEBOX : 0);
    // Cleared first, as several cases below set no extended style.
    exStyle = 0;
    switch (form.borderStyle()) {
    case Form::Border::None: style = WS_POPUP; break;
    case Form::Border::FixedSingle: style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | boxes; break;
    case Form::Border::Sizable:
        style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | boxes;
        break;
    case Form::Border::FixedDialog:
        style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
        exStyle = WS_EX_DLGMODALFRAME;
        break;
    case Form::Border::FixedToolWindow:
        style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
        exStyle = WS_EX_TOOLWINDOW;
        break;
    case Form::Border::SizableToolWindow:
        style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
        exStyle = WS_EX_TOOLWINDOW;
        break;
    }
    // Not WS_CLIPCHILDREN: transparent labels show the form's background through them.
    style |= WS_CLIPSIBLINGS;
}

}  // namespace wendrix::win32
