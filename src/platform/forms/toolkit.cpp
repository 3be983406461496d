/*
 * Holds the one active toolkit and forwards the forms' general calls to it; toolkit() throws until
 * setToolkit has been given one.
 */
#include "platform/forms/toolkit.h"

#include "platform/errors/faults.h"
#include "platform/errors/runtime_error.h"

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

int MsgBox(const std::string& text, UINT style, const std::string& caption) {
    faults::check("MsgBox");
    return toolkit().messageBox(text, style, caption);
}

// Without a toolkit the defaults answer, 1024 by 768 pixels at 15 twips each, where MsgBox would
// throw.
ScreenInfo Screen() { return hasToolkit() ? toolkit().screen() : ScreenInfo{}; }

}  // namespace wendrix
