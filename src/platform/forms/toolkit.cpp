#include "platform/forms/toolkit.h"

#include "platform/errors/faults.h"
#include "platform/errors/runtime_error.h"
#include "platform/os/notices.h"
#include "platform/winsys/win_constants.h"

namespace wendrix {
namespace {
std::shared_ptr<Toolkit>& activeToolkit() {
    static std::shared_ptr<Toolkit> toolkit;
    return toolkit;
}
}  // namespace

Toolkit& toolkit() {
    auto& t = activeToolkit();
    if (!t) throw RuntimeError(err::kObjectRequired, "No toolkit");
    return *t;
}
void setToolkit(std::shared_ptr<Toolkit> t) { activeToolkit() = std::move(t); }
bool hasToolkit() { return activeToolkit() != nullptr; }

namespace {
// What a box answers when nobody is there to choose: the choice that changes nothing.
int unattendedAnswer(UINT style) { return (style & 0x0F) == MB_YESNO ? IDNO : IDOK; }
}  // namespace

int MsgBox(const std::string& text, UINT style, const std::string& caption) {
    faults::check("MsgBox");
    if (unattendedEnd()) {
        // An end nobody watches waits for nobody: the box's text goes to the report instead.
        reportUnattended(text);
        return unattendedAnswer(style);
    }
    return toolkit().messageBox(text, style, caption);
}

// Without a toolkit the defaults answer, 1024 by 768 pixels at 15 twips each, where MsgBox would
// throw.
ScreenInfo Screen() { return hasToolkit() ? toolkit().screen() : ScreenInfo{}; }

}  // namespace wendrix
