/*
 * Keeps the state of forms, controls and menus and tells the toolkit about changes. A setter
 * stores its value first and then notifies through the owning form, which forwards the change only
 * while it is loaded and a toolkit is set; earlier changes are simply held in the model. Input
 * travels the other way: the user* methods record or filter it and run the handlers. Load, show
 * and unload are guarded by flags that are set early, because handlers run in the middle of them
 * and may call back in.
 */
#include "platform/forms/forms.h"

#include <algorithm>
#include <cstring>

#include "platform/errors/runtime_error.h"
#include "platform/forms/form_events.h"
#include "platform/forms/model_registry.h"
#include "platform/os/text.h"
#include "platform/forms/toolkit.h"
#include "platform/winsys/win_constants.h"
#include "platform/winsys/window_system.h"

namespace wendrix {

using detail::runHandler;

namespace {

// Design frame of a sizable window at 96 dpi: 4-pixel borders, a 18-pixel title bar and,
// with menus, a 19-pixel menu bar. A renderer replaces these with the real ones.
constexpr int kBorderTwips = 4 * 15;
// A pixel is 15 twips at 96 dpi (1440 / 96), so this is 270.
constexpr int kTitleTwips = 18 * 15;
constexpr int kToolTitleTwips = 15 * 15;
constexpr int kMenuTwips = 19 * 15;

}  // namespace

std::function<void(const Form&, const RuntimeError&)>& detail::unhandledErrorHandler() {
    static std::function<void(const Form&, const RuntimeError&)> handler;
    return handler;
}

void setUnhandledErrorHandler(std::function<void(const Form&, const RuntimeError&)> handler) {
    detail::unhandledErrorHandler() = std::move(handler);
}


// ---------------------------------------------------------------------------------------
MenuItem::MenuItem(Form& form, std::string name, std::string caption, Shortcut shortcut)
    : form_(form), name_(std::move(name)), caption_(std::move(caption)), shortcut_(shortcut) {}

void MenuItem::setCaption(const std::string& caption) {
    caption_ = caption;
    form_.notify(*this, Prop::Caption);
}
void MenuItem::setChecked(bool checked) {
    checked_ = checked;
    form_.notify(*this, Prop::Checked);
}
void MenuItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    form_.notify(*this, Prop::Enabled);
}
MenuItem& MenuItem::add(std::string name, std::string caption, Shortcut shortcut) {
    // Items are held by pointer, so the returned reference stays valid when later additions make
    // the vector grow.
    items_.push_back(std::make_unique<MenuItem>(form_, std::move(name), std::move(caption), shortcut));
    return *items_.back();
}
void MenuItem::userClick() {
    // The form goes along so that the unhandled-error handler learns where the error arose.
    if (enabled_ && !isSeparator()) runHandler(form_, onClick);
}

// ---------------------------------------------------------------------------------------
Control::Control(Form& form, std::string name, Kind kind, int left, int top, int width,
                 int height)
    : form_(form),
      name_(std::move(name)),
      kind_(kind),
      hwnd_(model::registerControl(*this)),
      controlId_(form.allocateControlId()),
      left_(left),
      top_(top),
      width_(width),
      height_(height) {}

// Ends the handle's registration, so that a later message to it cannot be routed to a destroyed
// control.
Control::~Control() { model::unregisterControl(hwnd_); }

void Control::move(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    // One notification after all four values are stored, so the toolkit does not see a half-moved
    // control. setLeft() and the other single setters end here too.
    changed(Prop::Geometry);
}
void Control::setEnabled(bool enabled) {
    enabled_ = enabled;
    changed(Prop::Enabled);
}
void Control::setVisible(bool visible) {
    visible_ = visible;
    changed(Prop::Visible);
}
void Control::setToolTipText(const std::string& text) {
    toolTip_ = text;
    changed(Prop::ToolTip);
}
// The answer of controls that handle no messages, such as labels and buttons; the list controls
// override it.
LRESULT Control::handleMessage(UINT, WPARAM, LPARAM) { return 0; }
void Control::changed(Prop what) { form_.notify(*this, what); }

Label::Label(Form& form, std::string name, std::string caption, int left, int top, int width,
             int height)
    : Control(form, std::move(name), Kind::Label, left, top, width, height),
      caption_(std::move(caption)) {}
void Label::setCaption(const std::string& caption) {
    caption_ = caption;
    changed(Prop::Caption);
}

CommandButton::CommandButton(Form& form, std::string name, std::string caption, int left,
                             int top, int width, int height)
    : Control(form, std::move(name), Kind::CommandButton, left, top, width, height),
      caption_(std::move(caption)) {}
void CommandButton::setCaption(const std::string& caption) {
    caption_ = caption;
    changed(Prop::Caption);
}
void CommandButton::setPictures(Picture enabled, Picture disabled) {
    picture_ = std::move(enabled);
    disabledPicture_ = std::move(disabled);
    changed(Prop::Picture);
}
void CommandButton::userClick() {
    // A hidden button does not react either, even if Enter or Esc leads here through userKey().
    if (enabled() && visible()) runHandler(form(), onClick);
}

ImageBox::ImageBox(Form& form, std::string name, int left, int top, int width, int height)
    : Control(form, std::move(name), Kind::Image, left, top, width, height) {}
void ImageBox::setPicture(std::optional<Picture> picture) {
    picture_ = std::move(picture);
    changed(Prop::Picture);
}

// ---------------------------------------------------------------------------------------
Form::Form(std::string name, std::string caption, int clientWidth, int clientHeight)
    : name_(std::move(name)),
      caption_(std::move(caption)),
      frameWidth_(2 * kBorderTwips),
      frameHeight_(2 * kBorderTwips + kTitleTwips) {
    // The constructor is given the client size but the members hold the outer one: a client area
    // of 3000 x 2000 twips gives 3120 x 2390, with a frame of 120 x 390.
    width_ = clientWidth + frameWidth_;
    height_ = clientHeight + frameHeight_;
}

// A derived form's members are already destroyed when this runs, so an Unload handler that uses
// them must not be called. The window still has to be given back.
Form::~Form() {
    if (loaded_) {
        // Released without its close handling (as when the process ends).
        onUnload = nullptr;
        unload();
    }
}

void Form::setCaption(const std::string& caption) {
    caption_ = caption;
    // A window made by the window-system backend gets its title here; notifyForm() speaks only to
    // the toolkit.
    if (ownWindow_ && hwnd_) windowSystem().SetOwnWindowCaption(hwnd_, caption_);
    notifyForm(Prop::Caption);
}

void Form::setBorderStyle(Border b) {
    // Read before the frame changes, since both are computed from it. Without menus, going from a
    // sizable border to a tool window lowers the frame height from 390 to 345, and a 2000-twip
    // client area then needs an outer height of 2345 instead of 2390.
    const int clientW = clientWidth(), clientH = clientHeight();
    border_ = b;
    const bool tool = b == Border::FixedToolWindow || b == Border::SizableToolWindow;
    frameHeight_ = 2 * kBorderTwips + (tool ? kToolTitleTwips : kTitleTwips) +
                   (menus_.empty() ? 0 : kMenuTwips);
    width_ = clientW + frameWidth_;
    height_ = clientH + frameHeight_;
}

void Form::setToolDialogStyle() {
    setBorderStyle(Border::FixedToolWindow);
    minButton = false;
    maxButton = false;
    showInTaskbar = false;
    startUpPosition = StartUp::CenterOwner;
}

void Form::move(int left, int top, int width, int height) {
    // Compared before the members are overwritten. A change of position alone fires no Resize.
    const bool resized = width != width_ || height != height_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    notifyForm(Prop::Geometry);
    if (resized && loaded_) fireResize();
}

// An outer size smaller than the frame gives 0, not a negative client area: 100 twips wide with a
// 120-twip frame is 0.
int Form::clientWidth() const { return std::max(0, width_ - frameWidth_); }
int Form::clientHeight() const { return std::max(0, height_ - frameHeight_); }

void Form::setFrame(int frameWidth, int frameHeight) {
    // Reporting the same frame again costs nothing and sets off no new layout. Otherwise the outer
    // size stays and the client area absorbs the difference.
    if (frameWidth == frameWidth_ && frameHeight == frameHeight_) return;
    frameWidth_ = frameWidth;
    frameHeight_ = frameHeight;
    // The client area changed with the frame (a desktop that frames the window late, a
    // DPI change): a shown form lays itself out again.
    if (loaded_ && shown_) fireResize();
}

double Form::scaleWidth() const {
    // Converted to double before dividing, so part pixels survive: 1000 twips at 15 to the pixel
    // are about 66.67.
    return scaleMode_ == ScaleMode::Pixels ? double(clientWidth()) / Screen().twipsPerPixelX
                                           : double(clientWidth());
}
double Form::scaleHeight() const {
    return scaleMode_ == ScaleMode::Pixels ? double(clientHeight()) / Screen().twipsPerPixelY
                                           : double(clientHeight());
}
double Form::pixelsToTwipsY(double px) const { return px * Screen().twipsPerPixelY; }
double Form::twipsToPixelsY(double twips) const { return twips / Screen().twipsPerPixelY; }
double Form::twipsToPixelsX(double twips) const { return twips / Screen().twipsPerPixelX; }

void Form::setWindowState(State s) {
    if (s == state_) return;
    state_ = s;
    notifyForm(Prop::Other);
    // A change of state counts as a resize, and the handler finds the new state already stored.
    if (loaded_) fireResize();
}

void Form::setPicture(std::optional<Picture> picture) {
    picture_ = std::move(picture);
    notifyForm(Prop::Picture);
}

Control* Form::findControl(const std::string& name) const {
    // With duplicate names the control created first wins; null means there is none.
    for (const auto& c : controls_)
        if (c->name() == name) return c.get();
    return nullptr;
}
Control* Form::findControlById(int id) const {
    for (const auto& c : controls_)
        if (c->controlId() == id) return c.get();
    return nullptr;
}

MenuItem& Form::addMenu(std::string name, std::string caption) {
    if (menus_.empty()) {
        // The menu bar takes its height from the client area's share of the outer size.
        frameHeight_ += kMenuTwips;
        // Raised by the same 285 twips as the frame, so clientHeight() is unchanged. Later menus
        // share the bar and add nothing.
        height_ += kMenuTwips;
    }
    menus_.push_back(std::make_unique<MenuItem>(*this, std::move(name), std::move(caption)));
    return *menus_.back();
}

MenuItem* Form::findMenu(const std::string& name) const {
    // A std::function, because the lambda has to call itself by name. The walk is depth first: an
    // item is compared before its own submenu is searched.
    std::function<MenuItem*(const std::vector<std::unique_ptr<MenuItem>>&)> search =
        [&](const std::vector<std::unique_ptr<MenuItem>>& items) -> MenuItem* {
        for (const auto& item : items) {
            if (item->name() == name) return item.get();
            if (MenuItem* found = search(item->items())) return found;
        }
        return nullptr;
    };
    return search(menus_);
}

void Form::line(int x1, int y1, int x2, int y2, Colour colour) {
    lines_.push_back(Line{x1, y1, x2, y2, colour});
}

void Form::paint() {
    // line() only appends, so without this each repaint would add its lines to the old ones.
    lines_.clear();
    if (onPaint) onPaint();
}

void Form::load() {
    if (loaded_) return;
    // Set before the window is made and onLoad runs: a nested load() returns at once, and
    // properties changed in onLoad reach the toolkit.
    loaded_ = true;
    if (startUpPosition == StartUp::CenterOwner && owner) {
        // An owner at 1000 that is 8000 wide puts a 3000-wide form at 1000 + 2500 = 3500.
        left_ = owner->left_ + (owner->width_ - width_) / 2;
        top_ = owner->top_ + (owner->height_ - height_) / 2;
    } else if (startUpPosition != StartUp::Manual) {
        const ScreenInfo s = Screen();
        left_ = (s.widthTwips - width_) / 2;
        top_ = (s.heightTwips - height_) / 2;
    }
    hwnd_ = hasToolkit() ? toolkit().createWindow(*this) : 0;
    // The fallback when no toolkit is set or it returned no handle. ownWindow_ records who made
    // the window, so that unload() gives it back to the same side.
    if (!hwnd_ && hasWindowSystem()) {
        hwnd_ = windowSystem().CreateOwnWindow(caption_);
        ownWindow_ = true;
    }
    // Registered before onLoad, so the handle already leads to this form while the handler runs.
    model::registerForm(hwnd_, *this);
    if (onLoad) onLoad();
}

void Form::show(bool modal) {
    load();
    if (!loaded_) return;  // Load unloaded the form again
    if (!shown_) {
        // Set first, so that a show() from the Resize or Paint handler does not repeat this block,
        // and a frame reported during showWindow() already triggers a layout.
        shown_ = true;
        if (ownWindow_) windowSystem().SetOwnWindowVisible(hwnd_, true);
        if (hasToolkit()) toolkit().showWindow(*this);
        // Layout comes before painting, so that Paint draws for the final positions.
        fireResize();
        paint();
    }
    // A form already shown modeless can still become modal, but a second modal show does not start
    // another modal run.
    if (modal && !modal_) {
        modal_ = true;
        if (hasToolkit()) toolkit().runModal(*this);
    }
}

void Form::unload() {
    // closing_ stops re-entry, as when the Unload handler itself calls unload().
    if (!loaded_ || closing_) return;
    closing_ = true;
    // The cleanup sits in a destructor so that it also happens when onUnload throws; the error
    // then travels on from a form that is already unloaded.
    struct Release {
        Form& f;
        ~Release() {
            if (hasToolkit()) toolkit().destroyWindow(f);
            if (f.ownWindow_ && f.hwnd_ && hasWindowSystem()) windowSystem().DestroyOwnWindow(f.hwnd_);
            // Needs the old handle, which is therefore zeroed only afterwards.
            model::unregisterForm(f.hwnd_);
            f.hwnd_ = 0;
            f.ownWindow_ = false;
            // closing_ falls only after the windows are gone, so a close request raised by their
            // destruction is still ignored. From here the form can be loaded again.
            f.loaded_ = f.shown_ = f.closing_ = f.modal_ = false;
            f.focus_ = nullptr;
        }
    } release{*this};
    if (onUnload) onUnload();
}

bool Form::userKey(int keyCode, bool ctrl) {
    auto clickButton = [&](bool wantDefault) {
        for (const auto& c : controls_) {
            auto* b = dynamic_cast<CommandButton*>(c.get());
            // Buttons are tried in creation order and disabled ones are passed over, so the first
            // enabled match wins.
            if (b && (wantDefault ? b->isDefault() : b->isCancel()) && b->enabled()) {
                b->userClick();
                return true;
            }
        }
        return false;
    };
    Shortcut wanted = Shortcut::None;
    // Ctrl must be held for C and must not be held for Del and F5.
    if (ctrl && (keyCode == 'C' || keyCode == 'c')) wanted = Shortcut::CtrlC;
    else if (!ctrl && keyCode == kKeyDelete) wanted = Shortcut::Del;
    else if (!ctrl && keyCode == kKeyF5) wanted = Shortcut::F5;
    if (wanted != Shortcut::None) {
        std::function<MenuItem*(const std::vector<std::unique_ptr<MenuItem>>&)> search =
            [&](const std::vector<std::unique_ptr<MenuItem>>& items) -> MenuItem* {
            for (const auto& item : items) {
                if (item->shortcut() == wanted) return item.get();
                if (MenuItem* found = search(item->items())) return found;
            }
            return nullptr;
        };
        if (MenuItem* item = search(menus_)) {
            item->userClick();
            // The key counts as taken even if the item is disabled and its click did nothing.
            return true;
        }
        return false;
    }
    // Ctrl is not looked at for Enter and Esc.
    if (keyCode == kKeyReturn) return clickButton(true);
    if (keyCode == kKeyEscape) return clickButton(false);
    return false;
}

void Form::userResize(int width, int height) {
    // Unlike move(), this tells the toolkit nothing, since the size came from the window. The
    // check also ends the echo of a size that move() has just set.
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    if (loaded_) fireResize();
}

void Form::userMove(int left, int top) {
    left_ = left;
    top_ = top;
}

void Form::notify(Control& control, Prop what) {
    // loaded_ stays true while onUnload runs, so changes made there are still forwarded.
    if (loaded_ && hasToolkit()) toolkit().controlChanged(control, what);
}
void Form::notify(MenuItem& item, Prop what) {
    if (loaded_ && hasToolkit()) toolkit().menuChanged(item, what);
}
void Form::notifyForm(Prop what) {
    if (loaded_ && hasToolkit()) toolkit().formChanged(*this, what);
}

void Form::setFocus(Control* control) {
    // Null stands for no focus. The pointer is not owned, and unload() clears it.
    focus_ = control;
    notifyForm(Prop::Other);
}
void Form::activate() {
    // Counts requests, including those made before load or without a toolkit.
    ++activateCount_;
    if (loaded_ && hasToolkit()) toolkit().activate(*this);
}

void Form::fireResize() {
    // Called directly and not through runHandler(), so an error in the handler reaches whoever
    // changed the size.
    if (onResize) onResize();
}

}  // namespace wendrix
