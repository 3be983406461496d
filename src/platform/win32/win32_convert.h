// Conversions between the form model and the Win32 API: pictures as device-independent
// bitmaps and icons, the keyboard's shift state, texts, menu captions and window styles.
// Include after <windows.h> (through win32_handles.h).
#pragma once

#include "platform/win32/win32_handles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/win32/win32_text.h"

namespace wendrix::win32 {

// A picture as a device-independent bitmap, 32 bits a pixel, rows top to bottom.
struct Dib {
    BITMAPINFO info{};
    std::vector<std::uint32_t> bits;
    int width = 0, height = 0;
};

Dib makeDib(const Picture& picture);
void drawDib(HDC dc, const Dib& dib, int x, int y, int width, int height);

// An icon drawn on the dialog face, as a picture (what a form's Icon property reads).
std::optional<Picture> pictureOfIcon(HICON icon, int size);
HICON iconOfPicture(const Picture& picture);

// The shift state of keyboard and mouse events: 1 Shift, 2 Ctrl, 4 Alt.
int shiftState();

std::string windowText(::HWND hwnd);
std::string menuText(const MenuItem& item);

bool isSizable(const Form& form);
void formStyles(const Form& form, ::DWORD& style, ::DWORD& exStyle);

}  // namespace wendrix::win32
