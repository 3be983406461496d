// The program's toolkit on Linux: Qt, started only when something is to be shown. Until the
// first window or message box it loads nothing (the Qt module, qt_module.h, is loaded then),
// so a command or an AutoHide pass that shows nothing costs no GUI start.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/toolkit.h"
#include "platform/forms/tray_icon.h"

namespace wendrix::qt {
struct ModuleApi;
}

namespace wendrix {

class LazyQtToolkit : public Toolkit {
public:
    // argv[0] stays valid for the process's life. startFailed must end the process.
    LazyQtToolkit(char* argv0, bool nativeHandles, std::function<void(const std::string&)> startFailed);

    // Runs once Qt has started (the end signals, the display's loss), with the module.
    void onStarted(std::function<void(const qt::ModuleApi&)> started) { onStarted_ = std::move(started); }
    bool started() const { return real_ != nullptr; }
    // Runs `use` with the module once Qt has started: now if it has, else at its start (what
    // only the event loop can do, such as reading a descriptor, waits for Qt so).
    void whenStarted(std::function<void(const qt::ModuleApi&)> use);
    // The real toolkit, started now if it has not been.
    Toolkit& real();
    const qt::ModuleApi* module() const { return module_; }

    const char* name() const override { return "qt"; }
    HWND createWindow(Form& form) override { return real().createWindow(form); }
    void destroyWindow(Form& form) override { if (real_) real_->destroyWindow(form); }
    void showWindow(Form& form) override { real().showWindow(form); }
    void runModal(Form& form) override { real().runModal(form); }
    void formChanged(Form& form, Prop what) override { if (real_) real_->formChanged(form, what); }
    void controlChanged(Control& control, Prop what) override { if (real_) real_->controlChanged(control, what); }
    void menuChanged(MenuItem& item, Prop what) override { if (real_) real_->menuChanged(item, what); }
    void activate(Form& form) override { real().activate(form); }
    void runEventLoop() override { real().runEventLoop(); }
    void quit() override { if (real_) real_->quit(); }
    int messageBox(const std::string& text, UINT style, const std::string& caption) override {
        return real().messageBox(text, style, caption);
    }
    bool setClipboardText(const std::string& text) override { return real().setClipboardText(text); }
    std::string clipboardText() override { return real().clipboardText(); }
    ScreenInfo screen() override { return real().screen(); }
    // The pointer is kept until there is a screen to show it on.
    void setMousePointer(int pointer) override;
    int mousePointer() override { return real_ ? real_->mousePointer() : pointer_; }
    std::optional<Picture> loadPicture(const std::string& path) override { return real().loadPicture(path); }

private:
    char* argv_[2];
    int argc_ = 1;
    bool native_;
    std::function<void(const std::string&)> startFailed_;
    std::function<void(const qt::ModuleApi&)> onStarted_;
    std::vector<std::function<void(const qt::ModuleApi&)>> waiting_;
    const qt::ModuleApi* module_ = nullptr;
    std::shared_ptr<Toolkit> real_;
    int pointer_ = 0;
};

// The tray icon of the lazy toolkit: Qt starts when the icon is first asked for (the option is
// on), never for a program that shows none.
class LazyQtTrayIcon : public TrayIcon {
public:
    explicit LazyQtTrayIcon(LazyQtToolkit& toolkit) : toolkit_(toolkit) {}

    bool available() override { return real().available(); }
    void show(const std::optional<Picture>& icon, const std::string& toolTip,
              std::function<std::vector<TrayMenuItem>()> menu) override {
        real().show(icon, toolTip, std::move(menu));
    }
    void hide() override { if (real_) real_->hide(); }
    bool shown() const override { return real_ && real_->shown(); }
    void popUpAtPointer(const std::vector<TrayMenuItem>& items) override { real().popUpAtPointer(items); }

private:
    TrayIcon& real();
    LazyQtToolkit& toolkit_;
    std::shared_ptr<TrayIcon> real_;
};

}  // namespace wendrix
