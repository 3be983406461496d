// Global keys on Windows (RegisterHotKey on a message-only window of ours), and the one copy
// of the program that owns them: a named mutex says one runs, and its message window takes a
// second start's request to show the main window.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/os/global_keys.h"

namespace wendrix {

class Win32Hotkeys : public GlobalKeys {
public:
    Win32Hotkeys();
    ~Win32Hotkeys() override;
    const char* name() const override { return "win32"; }
    // RegisterHotKey; a key another program registered is refused by Windows and named.
    std::string grab(int id, const KeyChord& chord) override;
    void releaseAll() override;

    // Takes the named mutex: true when no other copy holds it; then the request of a second
    // start calls onShow.
    bool claimInstance(std::function<void()> onShow);
    // Asks the copy that owns the mutex to show its window; true when one was found.
    static bool askOwnerToShow();

    struct State;

private:
    std::unique_ptr<State> state_;
};

namespace win32 {
// Keeps the toolkit's event loop running while no form is open (the program in the
// background); the loop ends only at quit() then.
void keepEventLoop(bool keep);
bool eventLoopKept();
}  // namespace win32

}  // namespace wendrix
