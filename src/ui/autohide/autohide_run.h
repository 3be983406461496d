// The AutoHide pass: hides every window on the saved AutoHide list.
#pragma once

namespace wendrix {

void AutoHideRun();

}  // namespace wendrix
