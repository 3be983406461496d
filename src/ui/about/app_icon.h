// The program's icon, compiled in: the main window and the About box both show it.
#pragma once

#include <optional>

#include "platform/forms/forms.h"

namespace wendrix {

// The icon at 32 x 32 pixels, its clear parts laid on the dialog face colour (a picture has
// no transparency).
std::optional<Picture> ProgramIcon();

}  // namespace wendrix
