// Handles of the form model's own windows: the controls (model handles that SendMessageA
// routes to the control) and the loaded forms (by their top-level window).
#pragma once

#include "platform/winsys/win_types.h"

namespace wendrix {

class Control;
class Form;

namespace model {

// Model handles live above every handle a desktop hands out (X11 ids stay below 2^29;
// Win32 window handles below 2^31), so the two never meet.
constexpr HWND kFirstControlHandle = 0xC0000001u;

HWND registerControl(Control& control);
void unregisterControl(HWND hwnd);
Control* control(HWND hwnd);

void registerForm(HWND hwnd, Form& form);
void unregisterForm(HWND hwnd);
Form* form(HWND hwnd);

}  // namespace model
}  // namespace wendrix
