// The form model: a portable model of forms, controls and menus (toolkit.h is what shows it).
//
// The program's forms (ui/) set and read these properties and handle these events; they
// never see a widget. A renderer (headless, qt, win32) shows a form model and turns the
// user's input into the model's events by calling the user* methods below. Positions and
// sizes are in twips (1440 to the inch) unless a name says pixels.
//
// Our list and combo boxes own their items: they answer the Win32 list and combo box
// messages sent to their handle (SendMessageA), and a renderer only mirrors the items.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/winsys/win_types.h"

namespace wendrix {

class Form;
class RuntimeError;

// Where a run-time error goes that escaped an event handler of the user's input (the
// program reports it); without one it passes on to the renderer.
void setUnhandledErrorHandler(std::function<void(const Form&, const RuntimeError&)> handler);

// What changed, for the renderer.
enum class Prop {
    Caption,
    Enabled,
    Visible,
    Geometry,
    Items,      // items added, removed or replaced
    Selection,  // ListIndex or Selected(i)
    Text,       // a combo box's edit text
    Checked,
    Picture,
    ToolTip,
    Redraw,     // WM_SETREDRAW switched repainting on or off
    Other,
};

// A colour as 0x00BBGGRR, like a Win32 COLORREF.
using Colour = std::uint32_t;
constexpr Colour rgb(int r, int g, int b) {
    return static_cast<Colour>(r) | (static_cast<Colour>(g) << 8) | (static_cast<Colour>(b) << 16);
}

// A picture in memory: rows top to bottom, each pixel 0x00BBGGRR.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;
    std::string sourcePath;  // where it was loaded from, when it was
    Colour at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

enum class MouseButton { Left = 1, Right = 2, Middle = 4 };
constexpr int kKeyInsert = 45;
constexpr int kKeyDelete = 46;
constexpr int kKeyReturn = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeyF5 = 116;

enum class Shortcut { None, CtrlC, Del, F5 };

// ---------------------------------------------------------------------------------------
class MenuItem {
public:
    MenuItem(Form& form, std::string name, std::string caption, Shortcut shortcut = Shortcut::None);

    const std::string& name() const { return name_; }
    Form& form() { return form_; }

    const std::string& caption() const { return caption_; }
    void setCaption(const std::string& caption);
    bool checked() const { return checked_; }
    void setChecked(bool checked);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    Shortcut shortcut() const { return shortcut_; }
    bool isSeparator() const { return caption_ == "-"; }

    MenuItem& add(std::string name, std::string caption, Shortcut shortcut = Shortcut::None);
    const std::vector<std::unique_ptr<MenuItem>>& items() const { return items_; }

    std::function<void()> onClick;
    // A click by the user (mouse, access key or shortcut): only an enabled item reacts.
    void userClick();

private:
    Form& form_;
    std::string name_;
    std::string caption_;
    Shortcut shortcut_;
    bool checked_ = false;
    bool enabled_ = true;
    std::vector<std::unique_ptr<MenuItem>> items_;
};

// ---------------------------------------------------------------------------------------
class Control {
public:
    enum class Kind { Label, CommandButton, ListBox, ComboBox, Image };

    Control(Form& form, std::string name, Kind kind, int left, int top, int width, int height);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& name() const { return name_; }
    Kind kind() const { return kind_; }
    Form& form() { return form_; }
    const Form& form() const { return form_; }
    // The control's window handle: a model handle that SendMessageA routes to this control.
    HWND hWnd() const { return hwnd_; }
    // The control's identifier within its form (DlgDirListComboBoxA names it so).
    int controlId() const { return controlId_; }

    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }
    void setLeft(int v) { move(v, top_, width_, height_); }
    void setTop(int v) { move(left_, v, width_, height_); }
    void setWidth(int v) { move(left_, top_, v, height_); }
    void setHeight(int v) { move(left_, top_, width_, v); }
    void move(int left, int top, int width, int height);

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool visible() const { return visible_; }
    void setVisible(bool visible);
    const std::string& toolTipText() const { return toolTip_; }
    void setToolTipText(const std::string& text);
    bool bold() const { return bold_; }
    void setBold(bool bold) { bold_ = bold; }

    // Win32 messages sent to this control's handle.
    virtual LRESULT handleMessage(UINT msg, WPARAM wParam, LPARAM lParam);

protected:
    void changed(Prop what);

private:
    Form& form_;
    std::string name_;
    Kind kind_;
    HWND hwnd_;
    int controlId_;
    int left_, top_, width_, height_;
    bool enabled_ = true;
    bool visible_ = true;
    bool bold_ = false;
    std::string toolTip_;
};

class Label : public Control {
public:
    enum class Alignment { Left = 0, Right = 1, Center = 2 };
    Label(Form& form, std::string name, std::string caption, int left, int top, int width,
          int height);
    const std::string& caption() const { return caption_; }
    void setCaption(const std::string& caption);
    Alignment alignment() const { return alignment_; }
    void setAlignment(Alignment a) { alignment_ = a; }
    bool transparent() const { return transparent_; }
    void setTransparent(bool t) { transparent_ = t; }

private:
    std::string caption_;
    Alignment alignment_ = Alignment::Left;
    bool transparent_ = false;
};

class CommandButton : public Control {
public:
    CommandButton(Form& form, std::string name, std::string caption, int left, int top,
                  int width, int height);
    const std::string& caption() const { return caption_; }
    void setCaption(const std::string& caption);
    // The default button answers Enter, the cancel button Esc (see Form::userKey).
    bool isDefault() const { return default_; }
    void setDefault(bool d) { default_ = d; }
    bool isCancel() const { return cancel_; }
    void setCancel(bool c) { cancel_ = c; }
    // A picture button shows `picture` when enabled and `disabledPicture` when disabled.
    const std::optional<Picture>& picture() const { return picture_; }
    const std::optional<Picture>& disabledPicture() const { return disabledPicture_; }
    void setPictures(Picture enabled, Picture disabled);
    std::optional<Colour> backColour;

    std::function<void()> onClick;
    void userClick();  // only an enabled button reacts

private:
    std::string caption_;
    bool default_ = false;
    bool cancel_ = false;
    std::optional<Picture> picture_;
    std::optional<Picture> disabledPicture_;
};

class ImageBox : public Control {
public:
    ImageBox(Form& form, std::string name, int left, int top, int width, int height);
    const std::optional<Picture>& picture() const { return picture_; }
    void setPicture(std::optional<Picture> picture);
    bool stretch() const { return stretch_; }
    void setStretch(bool s) { stretch_ = s; }

private:
    std::optional<Picture> picture_;
    bool stretch_ = false;
};

// The items of a list box or of a combo box's list, and the Win32 messages over them.
class ListControl : public Control {
public:
    struct Item {
        std::string text;
        LONG data = 0;
        bool selected = false;
    };

    ListControl(Form& form, std::string name, Kind kind, int left, int top, int width,
                int height, bool sorted);

    bool sorted() const { return sorted_; }
    int listCount() const { return static_cast<int>(items_.size()); }
    // List(i): raises RuntimeError for an index outside the list.
    const std::string& list(int index) const;
    void setList(int index, const std::string& text);
    LONG itemData(int index) const;
    void setItemData(int index, LONG data);
    // The toolkit's AddItem: at its sorted place (or the end) without an index; at `index`
    // otherwise (an index outside 0..ListCount raises RuntimeError).
    void addItem(const std::string& text, std::optional<int> index = std::nullopt);
    // AddItem of each text in turn, with the same result (the same places, letter case and
    // ties as one AddItem after another), in O(n log n) and with one change for the renderer.
    void addItems(const std::vector<std::string>& texts);
    void removeItem(int index);
    void clear();
    int newIndex() const { return newIndex_; }
    int listIndex() const { return listIndex_; }
    // Setting ListIndex selects that item (-1: none). Raises for an index below -1 or past
    // the end. It does not fire Click: only the user's selection does (userSelect).
    void setListIndex(int index);
    const std::vector<Item>& items() const { return items_; }
    bool redrawEnabled() const { return redraw_; }
    // How often the list was redrawn for item changes (a renderer counts its repaints here).
    int repaintCount() const { return repaintCount_; }
    void countRepaint() { ++repaintCount_; }

    LRESULT handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    std::function<void()> onClick;
    std::function<void()> onDblClick;

protected:
    // The order of a sorted list: <0, 0, >0. Every sorted insert compares with it.
    static int compareItems(const std::string& a, const std::string& b);
    // The list's place for a new text: its sorted place, or the end.
    int insertPosition(const std::string& text) const;
    int insertAt(int index, const std::string& text);
    LRESULT findString(int start, const char* text, bool exact) const;

    // The item messages that list boxes and combo boxes share, each under its own name
    // (LB_ADDSTRING and CB_ADDSTRING ...): the answer, with -1 (LB_ERR, CB_ERR) for a refusal.
    enum class ItemMessage {
        Add, Insert, Delete, Reset, Count, FindExact, Find, GetText, GetTextLength, GetData,
        SetData, Dir,
    };
    LRESULT itemMessage(ItemMessage message, WPARAM wParam, LPARAM lParam);
    void itemsChanged();

    std::vector<Item> items_;
    bool sorted_;
    int listIndex_ = -1;
    int newIndex_ = -1;
    bool redraw_ = true;
    int repaintCount_ = 0;
};

class ListBox : public ListControl {
public:
    ListBox(Form& form, std::string name, int left, int top, int width, int height, bool sorted);

    // 0 single selection, 1 simple, 2 extended.
    int multiSelect() const { return multiSelect_; }
    void setMultiSelect(int mode) { multiSelect_ = mode; }
    bool selected(int index) const;
    // Selected(i) = value; the index -1 stands for every item.
    void setSelected(int index, bool value);
    int topIndex() const { return topIndex_; }
    void setTopIndex(int index);
    int horizontalExtent() const { return horizontalExtent_; }
    int itemHeightPixels() const { return itemHeightPixels_; }
    void setItemHeightPixels(int px) { itemHeightPixels_ = px; }

    LRESULT handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    std::function<void(int keyCode, int shift)> onKeyDown;
    std::function<void(int button, int shift, double x, double y)> onMouseUp;

    // The user's input, as a renderer (or a test) reports it.
    void userSelect(int index);  // selection changed: sets ListIndex, fires Click
    void userDoubleClick();
    void userKeyDown(int keyCode, int shift = 0);
    void userMouseUp(int button, int shift = 0, double x = 0, double y = 0);

private:
    int multiSelect_ = 0;
    int topIndex_ = 0;
    int horizontalExtent_ = 0;
    int itemHeightPixels_ = 13;
};

class ComboBox : public ListControl {
public:
    ComboBox(Form& form, std::string name, int left, int top, int width, int height, bool sorted);

    const std::string& text() const { return text_; }
    // Setting Text from code fires no Change.
    void setText(const std::string& text);
    // The window height, drop-down list included, in pixels (MoveWindow sets it).
    int windowHeightPixels() const { return windowHeightPixels_; }
    void setWindowHeightPixels(int px) { windowHeightPixels_ = px; }

    LRESULT handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    std::function<void()> onChange;
    // The user's input: editing the field fires Change; choosing a list entry fires Click.
    void userEdit(const std::string& text);
    void userPick(int index);

private:
    std::string text_;
    int windowHeightPixels_ = 0;
};

// ---------------------------------------------------------------------------------------
class Form {
public:
    enum class Border { None = 0, FixedSingle = 1, Sizable = 2, FixedDialog = 3,
                        FixedToolWindow = 4, SizableToolWindow = 5 };
    enum class State { Normal = 0, Minimized = 1, Maximized = 2 };
    enum class StartUp { Manual = 0, CenterOwner = 1, CenterScreen = 2 };
    enum class ScaleMode { Twips = 1, Pixels = 3 };

    // clientWidth/clientHeight: the client area at design, in twips.
    Form(std::string name, std::string caption, int clientWidth, int clientHeight);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const std::string& name() const { return name_; }
    // The form's top-level window: 0 until it is loaded.
    HWND hWnd() const { return hwnd_; }

    const std::string& caption() const { return caption_; }
    void setCaption(const std::string& caption);
    Border borderStyle() const { return border_; }
    // Sets the border style; the frame follows it and the client area keeps its size.
    void setBorderStyle(Border b);
    // A modal dialog's look: a fixed tool-window border, no minimize or maximize button, not
    // in the taskbar, centred on its owner.
    void setToolDialogStyle();
    bool minButton = true;
    bool maxButton = true;
    bool showInTaskbar = true;
    StartUp startUpPosition = StartUp::CenterScreen;
    // The form that opens this one; CenterOwner centres over it (on the screen without one).
    const Form* owner = nullptr;
    bool bold = false;  // the form's font
    // The smallest outer size, in twips, that the form's layout has room in (0: any size).
    // A window-position value below it is never saved, and one read back is not used; the
    // renderers make it the window's minimum size (the window manager's size hints, Win32's
    // WM_GETMINMAXINFO).
    int minLayoutWidth = 0;
    int minLayoutHeight = 0;

    // The outer rectangle (frame, title and menu bars included), in twips on the screen.
    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Moves and sizes the window in one move (Form.Move); fires Resize when the size changed.
    void move(int left, int top, int width, int height);
    void setLeft(int v) { move(v, top_, width_, height_); }
    void setTop(int v) { move(left_, v, width_, height_); }
    // The client area, in twips.
    int clientWidth() const;
    int clientHeight() const;
    // The frame: outer size minus client size, in twips (a renderer reports its own). A new
    // frame of a shown form fires Resize, as its client area changed.
    int frameWidth() const { return frameWidth_; }
    int frameHeight() const { return frameHeight_; }
    void setFrame(int frameWidth, int frameHeight);

    ScaleMode scaleMode() const { return scaleMode_; }
    void setScaleMode(ScaleMode m) { scaleMode_ = m; }
    double scaleWidth() const;
    double scaleHeight() const;
    // ScaleY from pixels (mode 3) to twips (mode 1) and back, at the screen's resolution.
    double pixelsToTwipsY(double px) const;
    double twipsToPixelsY(double twips) const;
    double twipsToPixelsX(double twips) const;

    State windowState() const { return state_; }
    void setWindowState(State s);

    const std::optional<Picture>& icon() const { return icon_; }
    void setIcon(std::optional<Picture> icon) { icon_ = std::move(icon); }
    // The background picture, drawn at the client's top left at its own size.
    const std::optional<Picture>& picture() const { return picture_; }
    void setPicture(std::optional<Picture> picture);

    // Controls and menus, in creation order (creation order is the tab order).
    template <class T, class... Args>
    T& add(Args&&... args) {
        auto control = std::make_unique<T>(*this, std::forward<Args>(args)...);
        T& ref = *control;
        controls_.push_back(std::move(control));
        return ref;
    }
    const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
    Control* findControl(const std::string& name) const;
    Control* findControlById(int id) const;
    MenuItem& addMenu(std::string name, std::string caption);
    const std::vector<std::unique_ptr<MenuItem>>& menus() const { return menus_; }
    MenuItem* findMenu(const std::string& name) const;

    // Lines drawn by the Paint handler, in twips; a renderer draws them after each Paint.
    struct Line {
        int x1, y1, x2, y2;
        Colour colour;
    };
    void line(int x1, int y1, int x2, int y2, Colour colour);
    const std::vector<Line>& lines() const { return lines_; }
    // Repaints: clears the lines, fires Paint.
    void paint();

    // Lifecycle. Load creates the window (hidden) and fires Load, once. Show loads when
    // needed, then shows: modeless returns at once; modal returns when the form has been
    // unloaded. Unload fires Unload and destroys the window; the object stays (its owner
    // releases it) and may be loaded again.
    void load();
    void show(bool modal = false);
    void unload();
    bool isLoaded() const { return loaded_; }
    bool isShown() const { return shown_; }
    bool isClosing() const { return closing_; }
    bool isModal() const { return modal_; }
    // The user pressed the close button, or the desktop asked the window to close.
    void userClose() { unload(); }
    // A key pressed while the form has the focus: Enter and Esc reach the default and
    // cancel buttons, the menu shortcuts their items. True when something took the key.
    bool userKey(int keyCode, bool ctrl = false);
    // The user resized the window (or a renderer learnt its real outer size).
    void userResize(int width, int height);
    void userMove(int left, int top);

    std::function<void()> onLoad;
    std::function<void()> onResize;
    std::function<void()> onPaint;
    std::function<void()> onUnload;

    // Called by controls and menus when a property changed.
    void notify(Control& control, Prop what);
    void notify(MenuItem& item, Prop what);

    // The focus: which control has it; activate() brings the form forward.
    Control* focus() const { return focus_; }
    void setFocus(Control* control);
    void activate();
    int activateCount() const { return activateCount_; }
    int allocateControlId() { return nextControlId_++; }

private:
    void notifyForm(Prop what);
    void fireResize();

    std::string name_;
    std::string caption_;
    HWND hwnd_ = 0;
    bool ownWindow_ = false;  // hwnd_ came from the window-system backend, not a renderer
    Border border_ = Border::Sizable;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int frameWidth_, frameHeight_;
    ScaleMode scaleMode_ = ScaleMode::Twips;
    State state_ = State::Normal;
    std::optional<Picture> icon_;
    std::optional<Picture> picture_;
    std::vector<std::unique_ptr<Control>> controls_;
    std::vector<std::unique_ptr<MenuItem>> menus_;
    std::vector<Line> lines_;
    bool loaded_ = false;
    bool shown_ = false;
    bool closing_ = false;
    bool modal_ = false;
    Control* focus_ = nullptr;
    int activateCount_ = 0;
    int nextControlId_ = 1;
};

}  // namespace wendrix
