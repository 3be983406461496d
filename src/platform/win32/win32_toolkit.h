// The win32 renderer of the form model: real top-level windows with native controls
// (LISTBOX, COMBOBOX, BUTTON, STATIC), menus with accelerators, tooltips, and the general
// facilities (MessageBoxA, the clipboard in CF_TEXT, the screen at its real DPI).
//
// The model stays the source of truth. The user's input goes to the model's user* methods;
// the model's changes come back through formChanged/controlChanged/menuChanged and are
// mirrored. A list's items are re-read from the model once per burst of changes (a posted
// message), so a long run of item changes costs one refill.
#pragma once

#include <memory>

#include "platform/forms/toolkit.h"

namespace wendrix {

class Win32Toolkit : public Toolkit {
public:
    Win32Toolkit();
    ~Win32Toolkit() override;

    const char* name() const override { return "win32"; }
    HWND createWindow(Form& form) override;
    void destroyWindow(Form& form) override;
    void showWindow(Form& form) override;
    void runModal(Form& form) override;
    void formChanged(Form& form, Prop what) override;
    void controlChanged(Control& control, Prop what) override;
    void menuChanged(MenuItem& item, Prop what) override;
    void activate(Form& form) override;
    void runEventLoop() override;
    void quit() override;

    int messageBox(const std::string& text, UINT style, const std::string& caption) override;
    bool setClipboardText(const std::string& text) override;
    std::string clipboardText() override;
    ScreenInfo screen() override;
    void setMousePointer(int pointer) override;
    int mousePointer() override;
    std::optional<Picture> loadPicture(const std::string& path) override;

    // For tests: the native window showing a control (0 when it has none), and a pass
    // over the messages waiting, pending list refills included.
    HWND nativeWindow(const Control& control) const;
    void processPendingMessages();

    struct State;

private:
    std::unique_ptr<State> state_;
};

std::shared_ptr<Toolkit> makeWin32Toolkit();

}  // namespace wendrix
