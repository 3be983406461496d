// basFloat: keeping a form above other windows (source name "float").
#pragma once

#include "platform/forms/forms.h"

namespace wendrix {

// Puts the form into the topmost band (any nonzero flag) or takes it out; keeps its
// position and size. False when the desktop did not do it (a window manager that keeps no
// window on top), or an error was reported.
bool FloatOnDesktop(Form& form, Flag floatFlag);
// Makes `owner` the owner of `floating` (nonzero flag), or leaves `floating` without one.
void FloatOnParent(Form& owner, Form& floating, Flag floatFlag);
// Raises the form to the top of the Z order. Traps nothing.
void FloatBringToTop(Form& form);

}  // namespace wendrix
