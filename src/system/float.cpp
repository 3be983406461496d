#include "system/float.h"

#include "core/errors.h"
#include "platform/winsys/winapi.h"

namespace wendrix {

bool FloatOnDesktop(Form& form, Flag floatFlag) {
    bool done = false;
    WENDRIX_TRAP("float", "FloatOnDesktop", {
        done = SetWindowPos(form.hWnd(), floatFlag ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                            SWP_NOSIZE | SWP_NOMOVE) != 0;
    })
    return done;
}

void FloatOnParent(Form& owner, Form& floating, Flag floatFlag) {
    WENDRIX_TRAP("float", "FloatOnParent", {
        SetWindowWord(floating.hWnd(), GWL_HWNDPARENT, floatFlag ? owner.hWnd() : 0);
    })
}

void FloatBringToTop(Form& form) { BringWindowToTop(form.hWnd()); }

}  // namespace wendrix
