// The Qt 6 Widgets renderer of the form model (Linux), with the toolkit's facilities:
// message boxes, the clipboard, the screen, the mouse pointer, pictures and the event loop.
//
// The model stays the source of truth. Each loaded form is a top-level widget with its
// controls and menu bar; the user's input goes to the model's user* methods, and the model's
// changes come back through formChanged/controlChanged/menuChanged and are mirrored, with the
// widgets' signals blocked, so that mirroring never looks like the user's input.
#pragma once

#include <map>
#include <memory>

#include "platform/forms/toolkit.h"
#include "platform/qt/qt_view_host.h"

class QAction;
class QApplication;
class QObject;
class QWidget;

namespace wendrix {

namespace qt {
class FormView;
}

class QtToolkit : public Toolkit, public qt::ViewHost {
public:
    // Uses the running QApplication, or creates one (and then owns it). With nativeHandles,
    // on the xcb platform, a form's window handle is its X11 window.
    QtToolkit(int& argc, char** argv, bool nativeHandles);
    ~QtToolkit() override;
    QtToolkit(const QtToolkit&) = delete;
    QtToolkit& operator=(const QtToolkit&) = delete;

    const char* name() const override { return "qt"; }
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
    int mousePointer() override { return pointer_; }
    std::optional<Picture> loadPicture(const std::string& path) override;

    // The widgets showing the model (null when there are none), for tests and tools.
    QWidget* formWidget(const Form& form) const;
    QWidget* controlWidget(const Control& control) const;
    QAction* menuAction(const MenuItem& item) const;
    // Deletes now the widgets of forms unloaded from within their own event handlers
    // (otherwise they go when control is back in the event loop).
    void releaseUnloaded();

    // The display has gone: from now on no widget is touched (they are left as they are, for
    // the process is ending), the event loop is not run again and a message box's text goes
    // to the standard error instead, answered with its default button.
    void detachFromDisplay();
    bool detached() const { return detached_; }

    // The views call these around every event of theirs that they hand to the model.
    void enterUserInput() override { ++inputDepth_; }
    void leaveUserInput() override { --inputDepth_; }

private:
    qt::FormView* find(const Form& form) const;
    // The active form's window, else a visible one; null when none is shown.
    QWidget* activeFormWindow() const;

    std::unique_ptr<QApplication> ownApp_;
    std::unique_ptr<QObject> inputRouter_;
    bool nativeHandles_ = false;
    std::map<const Form*, std::unique_ptr<qt::FormView>> views_;
    int inputDepth_ = 0;
    int pointer_ = 0;
    bool pointerOverridden_ = false;
    bool detached_ = false;
};

std::shared_ptr<Toolkit> makeQtToolkit(int& argc, char** argv, bool nativeHandles);

}  // namespace wendrix
