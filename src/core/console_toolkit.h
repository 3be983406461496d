// The toolkit of a task command: no windows; a message box's text goes to the console, and
// the one question (hide the Program Manager?) is answered as the command line says.
#pragma once

#include <optional>
#include <string>

#include "core/command_line.h"
#include "platform/forms/toolkit.h"

namespace wendrix {

class ConsoleToolkit : public Toolkit {
public:
    ConsoleToolkit(Console& console, bool yes) : console_(console), yes_(yes) {}
    const char* name() const override { return "console"; }
    HWND createWindow(Form&) override { return 0; }
    void destroyWindow(Form&) override {}
    void showWindow(Form&) override {}
    void runModal(Form& form) override { form.unload(); }
    void formChanged(Form&, Prop) override {}
    void controlChanged(Control&, Prop) override {}
    void menuChanged(MenuItem&, Prop) override {}
    void activate(Form&) override {}
    void runEventLoop() override {}
    void quit() override {}
    int messageBox(const std::string& text, UINT style, const std::string& title) override;
    bool setClipboardText(const std::string&) override { return false; }
    std::string clipboardText() override { return {}; }
    ScreenInfo screen() override { return {}; }
    void setMousePointer(int pointer) override { pointer_ = pointer; }
    int mousePointer() override { return pointer_; }
    std::optional<Picture> loadPicture(const std::string&) override { return std::nullopt; }

    // What the last command showed: a message (something was not done), the question.
    int told() const { return told_; }
    bool asked() const { return asked_; }
    void forget() {
        told_ = 0;
        asked_ = false;
    }

private:
    Console& console_;
    bool yes_;
    int pointer_ = 0;
    int told_ = 0;
    bool asked_ = false;
};


}  // namespace wendrix
