// frmAboutApp: the About box.
#pragma once

#include "platform/forms.h"

namespace wendrix {

// Opens the About box modally, created afresh, and returns when it has closed.
void ShowAboutBox();

}  // namespace wendrix
