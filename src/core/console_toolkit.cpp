/*
 * Splits message boxes by their button set: a yes/no box is only noted and answered from yes_,
 * while others become an error line that told() counts.
 */
#include "core/console_toolkit.h"

#include "platform/os/app_info.h"
#include "platform/winsys/win_constants.h"

namespace wendrix {

int ConsoleToolkit::messageBox(const std::string& text, UINT style, const std::string&) {
    if ((style & 0x0F) == MB_YESNO) {
        asked_ = true;
        return yes_ ? IDYES : IDNO;
    }
    std::string line = text;
    // Pairs go first, or the next loop would turn each into two line feeds.
    for (size_t at; (at = line.find("\r\n")) != std::string::npos;) line.replace(at, 2, "\n");
    for (char& c : line)
        if (c == '\r') c = '\n';
    console_.err(App().exeName + ": " + line + "\n");
    ++told_;
    return IDOK;
}

}  // namespace wendrix
