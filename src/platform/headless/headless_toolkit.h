// The headless toolkit: shows nothing. Tests script the answers of message boxes and what
// the user does in modal forms, and read back what the program showed.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/forms/toolkit.h"

namespace wendrix {

class HeadlessToolkit : public Toolkit {
public:
    struct ShownBox {
        std::string text;
        UINT style;
        std::string caption;
        int answer;
    };

    // Answers for the coming message boxes, in order; when none is queued a box answers
    // IDOK (or IDYES for a Yes/No box).
    std::deque<int> answers;
    std::vector<ShownBox> boxes;
    // Called when a form is shown modally, by form name: the script plays the user. A form
    // still loaded when its script returns is closed as by its close button.
    std::map<std::string, std::function<void(Form&)>> modalScripts;
    // Called when a message box is shown (after it is recorded), e.g. to change the desktop.
    std::function<void(const ShownBox&)> onBox;
    bool clipboardLocked = false;  // the clipboard cannot be opened
    std::string clipboard;
    ScreenInfo screenInfo;
    std::vector<int> pointerHistory;
    int eventLoopRuns = 0;
    int quitCalls = 0;

    const char* name() const override { return "headless"; }
    HWND createWindow(Form&) override { return 0; }
    void destroyWindow(Form&) override {}
    void showWindow(Form&) override {}
    void runModal(Form& form) override;
    void formChanged(Form&, Prop) override {}
    void controlChanged(Control&, Prop) override {}
    void menuChanged(MenuItem&, Prop) override {}
    void activate(Form&) override {}
    void runEventLoop() override { ++eventLoopRuns; }
    void quit() override { ++quitCalls; }

    int messageBox(const std::string& text, UINT style, const std::string& caption) override;
    bool setClipboardText(const std::string& text) override;
    std::string clipboardText() override { return clipboard; }
    ScreenInfo screen() override { return screenInfo; }
    void setMousePointer(int pointer) override;
    int mousePointer() override { return pointer_; }
    std::optional<Picture> loadPicture(const std::string& path) override;

private:
    int pointer_ = 0;
};

}  // namespace wendrix
