// The toolkit behind the form model: the renderer that shows forms, and the general
// facilities (message boxes, clipboard, screen, mouse pointer, pictures, event loop).
// Backends: headless (tests, no widgets), qt (Linux), win32 (Windows).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/winsys/win_types.h"

namespace wendrix {

// A rectangle of the desktop, in twips.
struct ScreenArea {
    int left = 0, top = 0, width = 0, height = 0;
};

struct ScreenInfo {
    // The primary screen.
    int widthTwips = 1024 * 15;
    int heightTwips = 768 * 15;
    int twipsPerPixelX = 15;
    int twipsPerPixelY = 15;
    // Every screen present, on the desktop's coordinates; empty: only the primary one, at 0, 0.
    std::vector<ScreenArea> screens;
    std::vector<ScreenArea> all() const {
        return screens.empty() ? std::vector<ScreenArea>{{0, 0, widthTwips, heightTwips}} : screens;
    }
};

class Toolkit {
public:
    virtual ~Toolkit() = default;
    virtual const char* name() const = 0;

    // --- Renderer ---------------------------------------------------------------------
    // Creates the form's real window (hidden); returns its native top-level window handle
    // on the active desktop, or 0 when the form has none there (the form then asks the
    // window-system backend for an own window).
    virtual HWND createWindow(Form& form) = 0;
    virtual void destroyWindow(Form& form) = 0;
    virtual void showWindow(Form& form) = 0;
    // Runs the form modally: returns once the form has been unloaded.
    virtual void runModal(Form& form) = 0;
    virtual void formChanged(Form& form, Prop what) = 0;
    virtual void controlChanged(Control& control, Prop what) = 0;
    virtual void menuChanged(MenuItem& item, Prop what) = 0;
    virtual void activate(Form& form) = 0;
    // Runs the event loop until quit().
    virtual void runEventLoop() = 0;
    virtual void quit() = 0;

    // --- Facilities -------------------------------------------------------------------
    // A modal message box; returns IDOK, IDYES, IDNO ...
    virtual int messageBox(const std::string& text, UINT style, const std::string& caption) = 0;
    // Puts text on the clipboard (CF_TEXT); false when the clipboard cannot be opened.
    virtual bool setClipboardText(const std::string& text) = 0;
    virtual std::string clipboardText() = 0;
    virtual ScreenInfo screen() = 0;
    // The screen-wide mouse pointer: 0 default, 11 hourglass.
    virtual void setMousePointer(int pointer) = 0;
    virtual int mousePointer() = 0;
    // Loads a picture file (BMP, and what else the platform reads); nullopt on failure.
    virtual std::optional<Picture> loadPicture(const std::string& path) = 0;
};

Toolkit& toolkit();
void setToolkit(std::shared_ptr<Toolkit> toolkit);
bool hasToolkit();

// The facilities as the forms' code calls them; each passes the fault injector first.
int MsgBox(const std::string& text, UINT style, const std::string& caption);
ScreenInfo Screen();

}  // namespace wendrix
