/*
 * Keeps native windows, menus and list contents in step with a model of forms and controls, and
 * passes what the user does back to that model. The create, place and sync methods push model
 * values into the windows; formProc and listBoxProc take the window messages, find their record
 * through GWLP_USERDATA, and call the model's user methods, directly or through onCommand and the
 * report methods. Two marks on the form record steer both ways: applying is above zero while the
 * program itself moves a window, and destroying stops calls into a form that is going away. The
 * model measures in twips, the windows in pixels, and px, py and tw convert at the dpi all forms
 * share.
 */
#include "platform/win32/win32_form_view.h"

#include <algorithm>
#include <cstdint>
#include <functional>

#include "platform/os/text.h"

namespace wendrix {

using win32::fromNative;
using win32::toNative;
using namespace win32;

namespace win32 {

// Needed by window procedures that have no other way to the state. toolkitProc tests it for null,
// listBoxProc does not, so it must be set as long as a list box can get messages.
Win32Toolkit::State* g_state = nullptr;

::LRESULT CALLBACK toolkitProc(::HWND hwnd, ::UINT msg, ::WPARAM wParam, ::LPARAM lParam) {
    // Posted by scheduleRefill. Without a state the message falls through to the default
    // procedure.
    if (msg == kRefillMessage && g_state) {
        g_state->refillPending();
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace win32

// ---------------------------------------------------------------------------------------
void Win32Toolkit::State::buildMenus(FormWindow& fw) {
    // A form without menus gets no bar and no accelerator table. The bar is only built here, not
    // attached to the window.
    if (fw.form->menus().empty()) return;
    fw.menuBar = CreateMenu();
    std::vector<ACCEL> accelerators;
    // A std::function and not auto, because the lambda calls itself for submenus.
    std::function<void(HMENU, const std::vector<std::unique_ptr<MenuItem>>&)> add =
        [&](HMENU parent, const std::vector<std::unique_ptr<MenuItem>>& items) {
            UINT position = 0;
            for (const auto& item : items) {
                // Every item uses up an id, separators and popups too, and the count is not reset
                // here, so ids go on from one form to the next. WM_COMMAND and ACCEL carry 16
                // bits, so an id has to stay below 65536.
                const UINT id = nextMenuId++;
                const std::string text = menuText(*item);
                if (item->isSeparator()) {
                    AppendMenuW(parent, MF_SEPARATOR, 0, nullptr);
                } else if (!item->items().empty()) {
                    HMENU popup = CreatePopupMenu();
                    // Once appended, the popup belongs to its parent menu and is destroyed with
                    // it. Its own id is not given to Windows; it is kept only in the two maps.
                    add(popup, item->items());
                    AppendMenuW(parent, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup),
                                wide(text).c_str());
                } else {
                    AppendMenuW(parent, MF_STRING, id, wide(text).c_str());
                }
                // By position, since separators and popups were appended without their id. This is
                // why position must step for every kind of item.
                EnableMenuItem(parent, position,
                               MF_BYPOSITION | (item->enabled() ? MF_ENABLED : MF_GRAYED));
                CheckMenuItem(parent, position,
                              MF_BYPOSITION | (item->checked() ? MF_CHECKED : MF_UNCHECKED));
                // menuById leads onCommand from an id to the item to click; menuIds is the way
                // back. Both hold plain pointers, so the model's items must outlive these entries.
                fw.menuById[id] = MenuEntry{item.get(), parent, position};
                fw.menuIds[item.get()] = id;
                // The accelerator carries the item's own id, so pressing the key arrives in
                // onCommand as the same WM_COMMAND as choosing the item. With FVIRTKEY, 'C' is a
                // key and not a character, so Caps Lock makes no difference.
                switch (item->shortcut()) {
                case Shortcut::CtrlC:
                    accelerators.push_back(ACCEL{FVIRTKEY | FCONTROL, 'C', static_cast<WORD>(id)});
                    break;
                case Shortcut::Del:
                    accelerators.push_back(ACCEL{FVIRTKEY, VK_DELETE, static_cast<WORD>(id)});
                    break;
                case Shortcut::F5:
                    accelerators.push_back(ACCEL{FVIRTKEY, VK_F5, static_cast<WORD>(id)});
                    break;
                case Shortcut::None: break;
                }
                ++position;
            }
        };
    add(fw.menuBar, fw.form->menus());
    // CreateAcceleratorTableW needs at least one entry. With none, the handle is left alone and
    // dispatch skips translation when it is null.
    if (!accelerators.empty())
        fw.accelerators =
            CreateAcceleratorTableW(accelerators.data(), static_cast<int>(accelerators.size()));
}

// Makes the native window with no size, ties it to its ControlWindow, then lets the look, place
// and sync methods fill it in. The order matters: those methods need the handle, and measuring a
// label needs the fonts.
void Win32Toolkit::State::createControl(FormWindow& fw, Control& control) {
    auto cw = std::make_unique<ControlWindow>();
    cw->owner = &fw;
    cw->control = &control;
    const wchar_t* windowClass = L"STATIC";
    ::DWORD style = WS_CHILD | (control.visible() ? WS_VISIBLE : 0) |
                    (control.enabled() ? 0 : WS_DISABLED);
    ::DWORD exStyle = 0;
    std::string text;
    switch (control.kind()) {
    case Control::Kind::Label:
        // SS_NOTIFY makes a static control take the mouse itself. Without it, hit testing passes
        // the mouse through to the form, and the label's tool tip would not come up.
        style |= SS_NOTIFY | SS_LEFT;  // alignment: applyControlLook
        text = static_cast<Label&>(control).caption();
        break;
    case Control::Kind::CommandButton: {
        auto& button = static_cast<CommandButton&>(control);
        windowClass = L"BUTTON";
        style |= WS_TABSTOP | BS_PUSHBUTTON;
        text = button.caption();
        break;
    }
    case Control::Kind::ListBox: {
        auto& list = static_cast<ListBox&>(control);
        windowClass = L"LISTBOX";
        // LBS_NOTIFY brings the LBN_ messages onCommand waits for. LBS_NOINTEGRALHEIGHT keeps the
        // height asked for; otherwise the box shrinks to whole items.
        style |= WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
        // 1 lets each click toggle an item, 2 selects ranges with Shift and Ctrl; with other
        // values the list keeps a single selection.
        if (list.multiSelect() == 1) style |= LBS_MULTIPLESEL;
        if (list.multiSelect() == 2) style |= LBS_EXTENDEDSEL;
        exStyle = WS_EX_CLIENTEDGE;
        break;
    }
    case Control::Kind::ComboBox:
        windowClass = L"COMBOBOX";
        // CBS_DROPDOWN has an edit field, so the text can differ from every item; the model
        // therefore keeps text and index apart.
        style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL;
        break;
    // An owner-drawn static sends WM_DRAWITEM to the form, which ends in onDrawItem.
    case Control::Kind::Image: style |= SS_OWNERDRAW | SS_NOTIFY; break;
    }
    cw->hwnd = CreateWindowExW(exStyle, windowClass, wide(text).c_str(), style, 0, 0, 0, 0, fw.hwnd,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(
                                   kControlIdBase + control.controlId())),
                               instance(), nullptr);
    // On failure the record is freed on return and never enters fw.controls, so a lookup such as
    // the one in syncFocus finds nothing.
    if (!cw->hwnd) return;
    // Must come before the list box is subclassed, as listBoxProc uses this pointer without a null
    // test. It points to the heap object, so it stays good when the unique_ptr moves into the map.
    SetWindowLongPtrW(cw->hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cw.get()));
    if (control.kind() == Control::Kind::ListBox) {
        // The original procedure is kept, since listBoxProc hands the messages on to it.
        cw->baseProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
            cw->hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(listBoxProc)));
    }
    // Taken before the move, which leaves cw empty.
    ControlWindow& ref = *cw;
    fw.controls[&control] = std::move(cw);
    applyControlLook(ref);
    placeControl(ref);
    if (control.kind() == Control::Kind::ListBox) {
        // The renderer knows the real item height; the model's LB_GETITEMHEIGHT answers it.
        const auto height = SendMessageW(ref.hwnd, LB_GETITEMHEIGHT, 0, 0);
        // Asked only after applyControlLook, because the list box works out its item height from
        // the font it was given.
        if (height > 0) static_cast<ListBox&>(control).setItemHeightPixels(static_cast<int>(height));
    }
    if (control.kind() == Control::Kind::ListBox || control.kind() == Control::Kind::ComboBox)
        refill(ref);
    syncPictures(ref);
    syncToolTip(ref);
}

// The properties the model sets without telling: font weight, label alignment, the default
// button. Applied when a control is made and again when its form is shown.
void Win32Toolkit::State::applyControlLook(ControlWindow& cw) {
    // A control keeps the font handle, not a copy of the font. After makeFonts has replaced the
    // fonts, this must run again for every control.
    Control& c = *cw.control;
    SendMessageW(cw.hwnd, WM_SETFONT,
                 reinterpret_cast<WPARAM>(c.bold() ? boldFont : normalFont), FALSE);
    if (c.kind() == Control::Kind::Label) {
        const auto& label = static_cast<const Label&>(c);
        // Replaces only the type bits that hold the alignment; SS_NOTIFY and the window styles
        // stay as they are. A static control does not repaint on a style change, hence the
        // InvalidateRect.
        LONG_PTR style = GetWindowLongPtrW(cw.hwnd, GWL_STYLE) & ~LONG_PTR(SS_TYPEMASK);
        style |= label.alignment() == Label::Alignment::Right    ? SS_RIGHT
                 : label.alignment() == Label::Alignment::Center ? SS_CENTER
                                                                 : SS_LEFT;
        SetWindowLongPtrW(cw.hwnd, GWL_STYLE, style);
        InvalidateRect(cw.hwnd, nullptr, TRUE);
    } else if (c.kind() == Control::Kind::CommandButton && !cw.ownerDrawn) {
        // Owner-drawn buttons are left out above because BM_SETSTYLE would overwrite BS_OWNERDRAW,
        // and the button would stop asking for its picture.
        const bool isDefault = static_cast<const CommandButton&>(c).isDefault();
        SendMessageW(cw.hwnd, BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
}

void Win32Toolkit::State::applyIcon(FormWindow& fw) {
    // A form without an icon of its own shows the program's; the model learns that picture
    // so that a form showing "the main window's icon" gets it.
    if (!fw.form->icon() && programIcon) fw.form->setIcon(pictureOfIcon(programIcon, 32));
    // fw.icon is made for this form and destroyed when replaced. programIcon is shared between
    // forms and is not destroyed here.
    if (fw.icon) DestroyIcon(fw.icon);
    fw.icon = fw.form->icon() ? iconOfPicture(*fw.form->icon()) : nullptr;
    // Also covers a picture that could not be turned into an icon: the program's icon is shown
    // then.
    HICON icon = fw.icon ? fw.icon : programIcon;
    SendMessageW(fw.hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageW(fw.hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

// ---------------------------------------------------------------------------------------
void Win32Toolkit::State::placeControl(ControlWindow& cw) {
    const Control& c = *cw.control;
    int height = py(c.height());
    if (c.kind() == Control::Kind::ComboBox) {
        // The window height of a combo box takes in its drop-down list.
        const int dropDown = static_cast<const ComboBox&>(c).windowHeightPixels();
        // Without a height from the model, 160 pixels are added for the open list: a closed height
        // of 21 gives 181.
        height = dropDown > 0 ? dropDown : height + 160;
    }
    int width = px(c.width());
    int left = px(c.left());
    if (c.kind() == Control::Kind::Label) {
        // With left 100, design width 50 and wanted width 62, a right-aligned label moves to left
        // 88, so its right edge stays at 150. Other alignments keep left and grow to the right.
        const int wanted = labelWidthPixels(cw, width);
        // A right-aligned label grows to the left, keeping its right edge.
        if (static_cast<const Label&>(c).alignment() == Label::Alignment::Right) left -= wanted - width;
        width = wanted;
    }
    MoveWindow(cw.hwnd, left, py(c.top()), width, height, TRUE);
}

// Gathers changes: a control stands in the set once however often its list changes, and one posted
// message serves all waiting controls. Adding many items thus costs one rebuild.
void Win32Toolkit::State::scheduleRefill(ControlWindow& cw) {
    pendingRefill.insert(&cw);
    if (!refillPosted && messageWindow) {
        refillPosted = PostMessageW(messageWindow, kRefillMessage, 0, 0) != 0;
        // If the message cannot be posted nothing would come to empty the set, so the refill is
        // done at once.
        if (!refillPosted) refillPending();
    }
}

void Win32Toolkit::State::refillPending() {
    // Cleared before the work, so a change made during a refill can post a new message.
    refillPosted = false;
    // The set is moved to a local one because refill erases from pendingRefill, which would upset
    // a loop over it. The entries are plain pointers: a ControlWindow must leave pendingRefill
    // before it is freed.
    const std::set<ControlWindow*> lists = std::move(pendingRefill);
    pendingRefill.clear();
    for (ControlWindow* cw : lists) refill(*cw);
}

// Empties the native list and builds it anew from the model. Only list boxes and combo boxes may
// come here, as the cast is not checked.
void Win32Toolkit::State::refill(ControlWindow& cw) {
    // A rebuild now also settles one that is still waiting.
    pendingRefill.erase(&cw);
    auto& list = static_cast<ListControl&>(*cw.control);
    const bool combo = list.kind() == Control::Kind::ComboBox;
    // Stops a repaint for every item added. If the model has redrawing off, it stays off after the
    // refill too.
    SendMessageW(cw.hwnd, WM_SETREDRAW, FALSE, 0);
    SendMessageW(cw.hwnd, combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
    // Reserves room for the item count in one go; the combo box branch does without.
    if (!combo) SendMessageW(cw.hwnd, LB_INITSTORAGE, list.items().size(), 0);
    // The native list is unsorted: items go in at the end, in the model's order.
    // A title's line breaks and other control characters show as spaces.
    for (const auto& item : list.items()) {
        // Every model item adds exactly one native item, so an index means the same on both sides.
        // syncSelection and onCommand rely on this.
        const std::wstring text = wide(text::controlsToSpaces(item.text));
        SendMessageW(cw.hwnd, combo ? CB_ADDSTRING : LB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(text.c_str()));
    }
    // The list keeps its scroll position; the selection then scrolls into view.
    syncListExtras(cw);
    syncSelection(cw);
    // countRepaint runs only when the list is really shown again, so a refill with redrawing off
    // is not counted.
    if (list.redrawEnabled()) {
        SendMessageW(cw.hwnd, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(cw.hwnd, nullptr, TRUE);
        list.countRepaint();
    }
}

// Pushes the model's selection to the window. These messages send no selection notification, so
// onCommand is not entered from here.
void Win32Toolkit::State::syncSelection(ControlWindow& cw) {
    if (cw.control->kind() == Control::Kind::ComboBox) {
        auto& combo = static_cast<ComboBox&>(*cw.control);
        // An index of -1 clears the selection. CB_SETCURSEL also changes the edit field, so the
        // model's text has to be put in afterwards.
        SendMessageW(cw.hwnd, CB_SETCURSEL, static_cast<WPARAM>(combo.listIndex()), 0);
        syncComboText(cw);
        return;
    }
    auto& list = static_cast<ListBox&>(*cw.control);
    if (list.multiSelect() == 0) {
        SendMessageW(cw.hwnd, LB_SETCURSEL, static_cast<WPARAM>(list.listIndex()), 0);
    } else {
        // Item -1 stands for all items: everything is deselected first, then the model's selected
        // items are set one by one.
        SendMessageW(cw.hwnd, LB_SETSEL, FALSE, -1);
        for (int i = 0; i < list.listCount(); ++i)
            if (list.items()[static_cast<size_t>(i)].selected) SendMessageW(cw.hwnd, LB_SETSEL, TRUE, i);
        // The caret goes last and scrolls its item into view. A negative index means there is no
        // current item, and the caret is left alone.
        if (list.listIndex() >= 0) SendMessageW(cw.hwnd, LB_SETCARETINDEX, list.listIndex(), FALSE);
    }
    reportTopIndex(cw);  // selecting may have scrolled the list
}

void Win32Toolkit::State::syncComboText(ControlWindow& cw) {
    const auto& combo = static_cast<const ComboBox&>(*cw.control);
    // Only a real change: setting the same text again would move the user's caret.
    if (windowText(cw.hwnd) != combo.text()) SetWindowTextW(cw.hwnd, wide(combo.text()).c_str());
}

void Win32Toolkit::State::syncListExtras(ControlWindow& cw) {
    if (cw.control->kind() != Control::Kind::ListBox) return;
    const auto& list = static_cast<const ListBox&>(*cw.control);
    SendMessageW(cw.hwnd, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(list.horizontalExtent()), 0);
    // Sent only on a difference, to avoid needless scrolling. Near the end, the list box may stop
    // at a smaller top index than asked; reportTopIndex then tells the model the real one.
    if (SendMessageW(cw.hwnd, LB_GETTOPINDEX, 0, 0) != list.topIndex())
        SendMessageW(cw.hwnd, LB_SETTOPINDEX, static_cast<WPARAM>(list.topIndex()), 0);
}

void Win32Toolkit::State::syncToolTip(ControlWindow& cw) {
    FormWindow& fw = *cw.owner;
    const std::string& wanted = cw.control->toolTipText();
    // cw.toolTip is the text the native tip holds now. Comparing it with the wanted text selects
    // one of three steps below: empty to text adds the tool, text to empty deletes it, text to
    // other text updates it.
    if (wanted == cw.toolTip) return;
    // One tip window serves the whole form and is made when first needed. If that fails,
    // cw.toolTip stays unchanged, so the next call tries again.
    if (!fw.toolTips) {
        fw.toolTips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                      WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, fw.hwnd,
                                      nullptr, instance(), nullptr);
        if (!fw.toolTips) return;
    }
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;  // the size every version of the common controls takes
    // TTF_IDISHWND says that uId is a window handle. With TTF_SUBCLASS the tip window watches the
    // control's mouse messages itself, so dispatch need not relay them.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = fw.hwnd;
    tool.uId = reinterpret_cast<UINT_PTR>(cw.hwnd);
    // A named string, because lpszText points into it until SendMessageW returns.
    std::wstring text = wide(wanted);
    tool.lpszText = text.data();
    if (cw.toolTip.empty()) SendMessageW(fw.toolTips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    else if (wanted.empty()) SendMessageW(fw.toolTips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    else SendMessageW(fw.toolTips, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    cw.toolTip = wanted;
}

// Converts the model's pictures to Dibs held in the ControlWindow, so onDrawItem need not convert
// at each paint.
void Win32Toolkit::State::syncPictures(ControlWindow& cw) {
    const Control& c = *cw.control;
    if (c.kind() == Control::Kind::CommandButton) {
        const auto& button = static_cast<const CommandButton&>(c);
        cw.picture = button.picture() ? std::optional<Dib>(makeDib(*button.picture())) : std::nullopt;
        cw.disabledPicture = button.disabledPicture()
                                 ? std::optional<Dib>(makeDib(*button.disabledPicture()))
                                 : std::nullopt;
        // A picture button draws itself: its picture follows its enabled state.
        const bool ownerDrawn = cw.picture.has_value();
        // The style changes only when a button gains or loses its picture. On the way back to a
        // native button, applyControlLook restores the default-button style that BS_PUSHBUTTON has
        // just removed.
        if (ownerDrawn != cw.ownerDrawn) {
            cw.ownerDrawn = ownerDrawn;
            SendMessageW(cw.hwnd, BM_SETSTYLE, ownerDrawn ? BS_OWNERDRAW : BS_PUSHBUTTON, TRUE);
            applyControlLook(cw);
        }
    } else if (c.kind() == Control::Kind::Image) {
        const auto& image = static_cast<const ImageBox&>(c);
        cw.picture = image.picture() ? std::optional<Dib>(makeDib(*image.picture())) : std::nullopt;
    } else {
        return;
    }
    InvalidateRect(cw.hwnd, nullptr, TRUE);
}

void Win32Toolkit::State::syncFormGeometry(FormWindow& fw) {
    const Form& f = *fw.form;
    if (IsIconic(fw.hwnd) || IsZoomed(fw.hwnd)) return;  // the model keeps the normal place
    ::RECT now{};
    GetWindowRect(fw.hwnd, &now);
    const int x = px(f.left()), y = py(f.top()), w = px(f.width()), h = py(f.height());
    if (now.left == x && now.top == y && now.right - now.left == w && now.bottom - now.top == h)
        return;
    // SetWindowPos sends WM_MOVE and WM_SIZE before it returns, and reportGeometry would write
    // them back rounded. At 96 dpi a pixel is 15 twips: 1000 twips lie between 66 pixels (990) and
    // 67 (1005), so the model's value would change. A counter lets such calls nest.
    ++fw.applying;
    SetWindowPos(fw.hwnd, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    --fw.applying;
}

void Win32Toolkit::State::syncFormState(FormWindow& fw) {
    // ShowWindow would bring up a form that has not been shown yet.
    if (!fw.shown) return;
    const Form::State wanted = fw.form->windowState();
    const Form::State now = IsIconic(fw.hwnd)   ? Form::State::Minimized
                            : IsZoomed(fw.hwnd) ? Form::State::Maximized
                                                : Form::State::Normal;
    if (wanted == now) return;
    // The change of state sends WM_SIZE too, which must not come back as the user's doing.
    ++fw.applying;
    ShowWindow(fw.hwnd, wanted == Form::State::Minimized   ? SW_MINIMIZE
                        : wanted == Form::State::Maximized ? SW_MAXIMIZE
                                                           : SW_RESTORE);
    --fw.applying;
}

void Win32Toolkit::State::syncFocus(FormWindow& fw) {
    Control* focus = fw.form->focus();
    if (!focus) return;
    auto it = fw.controls.find(focus);
    if (it == fw.controls.end()) return;
    // Noted even when the form is not active: WM_ACTIVATE gives the focus to this window later.
    // SetFocus is called only on the active form, since otherwise it would pull the form to the
    // front.
    fw.lastFocus = it->second->hwnd;
    if (GetActiveWindow() == fw.hwnd && GetFocus() != fw.lastFocus) SetFocus(fw.lastFocus);
}

// ---------------------------------------------------------------------------------------
namespace {

// Being called at all means the font exists, so one call is enough and 0 ends the enumeration.
int CALLBACK noteFontFamily(const LOGFONTW*, const TEXTMETRICW*, ::DWORD, ::LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool fontInstalled(const wchar_t* face) {
    LOGFONTW wanted{};
    // DEFAULT_CHARSET matches the name in any character set. If no font matches, the callback is
    // never called and found stays false.
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(wanted.lfFaceName, face, LF_FACESIZE);
    bool found = false;
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExW(dc, &wanted, noteFontFamily, reinterpret_cast<::LPARAM>(&found), 0);
    ReleaseDC(nullptr, dc);
    return found;
}

}  // namespace

// "MS Sans Serif" 8.25 point, regular and bold: the forms' fonts. Where the system has it,
// its scalable twin "Microsoft Sans Serif" (the same design and metrics), so that text is
// sharp at any DPI and not a bitmap font's nearest size.
void Win32Toolkit::State::makeFonts() {
    // Static, so the fonts are looked up once and the same face is used at every later dpi.
    static const wchar_t* const face =
        fontInstalled(L"Microsoft Sans Serif") ? L"Microsoft Sans Serif" : L"MS Sans Serif";
    auto font = [&](int weight) {
        // 8.25 points at 72 points per inch, times 100 to stay in whole numbers: 825 * 96 / 7200 =
        // 11 pixels at 96 dpi, and 13.75, rounded to 14, at 120. The minus sign asks for this as
        // character height, without the leading.
        return CreateFontW(-MulDiv(825, dpi, 7200), 0, 0, 0, weight, FALSE, FALSE, FALSE,
                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                           DEFAULT_PITCH | FF_SWISS, face);
    };
    // Controls may still hold these handles, so the caller has to run applyControlLook on them
    // afterwards, as onDpiChanged does.
    if (normalFont) DeleteObject(normalFont);
    if (boldFont) DeleteObject(boldFont);
    normalFont = font(FW_NORMAL);
    boldFont = font(FW_BOLD);
}

// Gives the width the caption needs on one line, but never less than the design width.
int Win32Toolkit::State::labelWidthPixels(const ControlWindow& cw, int designPixels) const {
    const auto& label = static_cast<const Label&>(*cw.control);
    const std::wstring text = wide(label.caption());
    if (text.empty() || text.find_first_of(L"\r\n") != std::wstring::npos) return designPixels;
    HDC dc = GetDC(cw.hwnd);
    // Measures in the font the label is drawn with. The old font goes back before the DC is
    // released.
    HGDIOBJ old = SelectObject(dc, label.bold() ? boldFont : normalFont);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    ::RECT r{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, old);
    ReleaseDC(cw.hwnd, dc);
    // Only a label of one line (its box holds no second one) grows; a taller one wraps.
    if (py(label.height()) >= 2 * metrics.tmHeight) return designPixels;
    return std::max(designPixels, static_cast<int>(r.right) + 1);
}

void Win32Toolkit::State::onDpiChanged(FormWindow& fw, int newDpi, const ::RECT& suggested) {
    if (newDpi <= 0) return;
    // Each form can get its own dpi message. The fonts are shared, so only the first message with
    // a new value makes them again.
    const bool changed = newDpi != dpi;
    dpi = newDpi;
    if (changed) makeFonts();
    // Keeps the moves below from being reported while frame and controls still have the old scale;
    // the call at the end reports the final place once.
    ++fw.applying;
    SetWindowPos(fw.hwnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    --fw.applying;
    // The dpi is shared, so every form is laid out again and not only the one that got the
    // message.
    for (auto& [form, other] : forms) {
        if (other->destroying) continue;
        // The frame's share of the outer size, in twips, at the new scale.
        ::RECT outer{}, client{};
        GetWindowRect(other->hwnd, &outer);
        GetClientRect(other->hwnd, &client);
        // A client rectangle starts at 0, so right and bottom are its size. An outer width of 316
        // and a client width of 300 leave a frame of 16 pixels, 240 twips at 96 dpi.
        other->form->setFrame(tw((outer.right - outer.left) - client.right),
                              tw((outer.bottom - outer.top) - client.bottom));
        for (auto& [control, cw] : other->controls) {
            applyControlLook(*cw);
            placeControl(*cw);
            if (control->kind() == Control::Kind::ListBox) {
                const auto height = SendMessageW(cw->hwnd, LB_GETITEMHEIGHT, 0, 0);
                // The new font changes the item height, so the model needs the new figure.
                if (height > 0) static_cast<ListBox&>(*cw->control).setItemHeightPixels(static_cast<int>(height));
            }
            InvalidateRect(cw->hwnd, nullptr, TRUE);
        }
        // The form that got the message already has the size Windows suggested; the others are
        // resized from their twips.
        if (other.get() != &fw) syncFormGeometry(*other);
        InvalidateRect(other->hwnd, nullptr, TRUE);
    }
    // The model learns the window's new place and size in twips, and lays its controls out.
    reportGeometry(fw);
}

void Win32Toolkit::State::reportGeometry(FormWindow& fw) {
    // Lets only the user's own changes through: not those made under applying, nor those before
    // the form is shown or while it is being destroyed.
    if (fw.applying || fw.destroying || !fw.shown) return;
    Form& form = *fw.form;
    const Form::State state = IsIconic(fw.hwnd)   ? Form::State::Minimized
                              : IsZoomed(fw.hwnd) ? Form::State::Maximized
                                                  : Form::State::Normal;
    // A minimized window reports a place that is not its real one, so only the state is passed on.
    if (state != Form::State::Minimized) {
        ::RECT r{};
        GetWindowRect(fw.hwnd, &r);
        form.userMove(tw(r.left), tw(r.top));
        form.userResize(tw(r.right - r.left), tw(r.bottom - r.top));
    }
    // userMove and userResize can run handlers that close the form, so destroying is tested again.
    // Setting only a different state avoids a needless round.
    if (!fw.destroying && form.windowState() != state) form.setWindowState(state);
}

// Tells the model where the list has scrolled to. For list boxes only, as the cast is not checked.
void Win32Toolkit::State::reportTopIndex(ControlWindow& cw) {
    if (cw.owner->destroying) return;
    auto& list = static_cast<ListBox&>(*cw.control);
    const auto top = static_cast<int>(SendMessageW(cw.hwnd, LB_GETTOPINDEX, 0, 0));
    if (top >= 0 && top != list.topIndex()) list.setTopIndex(top);
}

void Win32Toolkit::State::onCommand(FormWindow& fw, WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    auto* child = reinterpret_cast<::HWND>(lParam);
    Form& form = *fw.form;
    // No child window means the command came from the keyboard or a menu. IDOK and IDCANCEL, 1 and
    // 2, are tested before the map, so menu ids have to be above 2.
    if (!child) {
        // Enter and Esc (the dialog keys), a menu item, or its accelerator.
        if (id == IDOK) form.userKey(kKeyReturn);
        else if (id == IDCANCEL) form.userKey(kKeyEscape);
        else if (auto it = fw.menuById.find(id); it != fw.menuById.end()) it->second.item->userClick();
        return;
    }
    auto* cw = reinterpret_cast<ControlWindow*>(GetWindowLongPtrW(child, GWLP_USERDATA));
    // Skips children that have no ControlWindow or belong to another form.
    if (!cw || cw->owner != &fw) return;
    switch (cw->control->kind()) {
    case Control::Kind::CommandButton:
        if (code == BN_CLICKED) static_cast<CommandButton&>(*cw->control).userClick();
        break;
    case Control::Kind::ListBox: {
        auto& list = static_cast<ListBox&>(*cw->control);
        if (code == LBN_SELCHANGE) {
            // In a list with multiple selection LB_GETCURSEL does not tell which item was clicked;
            // the caret index does.
            const auto index = SendMessageW(child, list.multiSelect() ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0);
            list.userSelect(static_cast<int>(index));
            // userSelect can run a handler that closes the form, after which the list must not be
            // touched.
            if (!fw.destroying) {
                if (list.multiSelect()) syncSelection(*cw);  // the model decides what is selected
                reportTopIndex(*cw);
            }
        } else if (code == LBN_DBLCLK) {
            list.userDoubleClick();
        }
        break;
    }
    case Control::Kind::ComboBox: {
        auto& combo = static_cast<ComboBox&>(*cw->control);
        if (code == CBN_SELCHANGE) {
            // The index is passed and not the text, since at CBN_SELCHANGE the edit field still
            // holds the old text. At CBN_EDITCHANGE it already holds the new one.
            combo.userPick(static_cast<int>(SendMessageW(child, CB_GETCURSEL, 0, 0)));
        } else if (code == CBN_EDITCHANGE) {
            combo.userEdit(windowText(child));
        }
        break;
    }
    case Control::Kind::Label:
    case Control::Kind::Image: break;
    }
}

void Win32Toolkit::State::onPaint(FormWindow& fw) {
    PAINTSTRUCT ps;
    // BeginPaint has the background erased first, through WM_ERASEBKGND, so the lines end up on
    // top of it.
    HDC dc = BeginPaint(fw.hwnd, &ps);
    // The Paint event fills the form's lines; they are drawn over the background.
    fw.form->paint();
    for (const Form::Line& line : fw.form->lines()) {
        HPEN pen = CreatePen(PS_SOLID, 1, line.colour);
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, px(line.x1), py(line.y1), nullptr);
        LineTo(dc, px(line.x2), py(line.y2));
        // A pen still selected into a DC cannot be deleted, so the old one goes back first.
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    EndPaint(fw.hwnd, &ps);
}

// Draws image boxes and picture buttons. False leaves the item to the default procedure.
bool Win32Toolkit::State::onDrawItem(const DRAWITEMSTRUCT& item) {
    auto* cw = reinterpret_cast<ControlWindow*>(GetWindowLongPtrW(item.hwndItem, GWLP_USERDATA));
    if (!cw) return false;
    HDC dc = item.hDC;
    ::RECT r = item.rcItem;
    if (cw->control->kind() == Control::Kind::Image) {
        const auto& image = static_cast<const ImageBox&>(*cw->control);
        // Clears the whole box first, as an unstretched picture may be smaller than it.
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        if (cw->picture) {
            if (image.stretch()) drawDib(dc, *cw->picture, 0, 0, r.right - r.left, r.bottom - r.top);
            else drawDib(dc, *cw->picture, 0, 0, cw->picture->width, cw->picture->height);
        }
        return true;
    }
    if (cw->control->kind() != Control::Kind::CommandButton) return false;
    const auto& button = static_cast<const CommandButton&>(*cw->control);
    const bool pushed = item.itemState & ODS_SELECTED;
    const bool disabled = item.itemState & ODS_DISABLED;
    DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
    // A disabled button without a picture for that state shows its normal one.
    const Dib* picture = disabled && cw->disabledPicture ? &*cw->disabledPicture
                                                         : (cw->picture ? &*cw->picture : nullptr);
    const int shift = pushed ? 1 : 0;
    int textTop = r.top;
    if (picture) {
        // Centred: in a button 80 pixels wide, a 32 pixel picture starts at 24, or at 25 while
        // pressed. With a caption it sits 3 pixels below the top to leave room for the text;
        // without one it is centred in height too.
        const int x = (r.left + r.right - picture->width) / 2 + shift;
        const int y = button.caption().empty() ? (r.top + r.bottom - picture->height) / 2 + shift
                                               : r.top + 3 + shift;
        drawDib(dc, *picture, x, y, picture->width, picture->height);
        textTop = y + picture->height;
    }
    if (!button.caption().empty()) {
        ::RECT text{r.left + shift, textTop + shift, r.right + shift, r.bottom - 2 + shift};
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
        HGDIOBJ old = SelectObject(dc, button.bold() ? boldFont : normalFont);
        DrawTextW(dc, wide(button.caption()).c_str(), -1, &text,
                  DT_CENTER | (picture ? DT_TOP : DT_VCENTER) | DT_SINGLELINE);
        SelectObject(dc, old);
    }
    if (item.itemState & ODS_FOCUS) {
        ::RECT focus = r;
        InflateRect(&focus, -4, -4);
        DrawFocusRect(dc, &focus);
    }
    return true;
}

namespace {

// Whether a menu of the window's menu bar has the character as its access key ("&Help").
bool menuBarHasAccessKey(::HWND window, ::WPARAM character) {
    ::HMENU bar = GetMenu(window);
    // A window without a menu bar counts no items, so the answer is false.
    const int count = bar ? GetMenuItemCount(bar) : 0;
    // CharLowerW takes a single character in place of a pointer when the upper bits are zero, and
    // returns it the same way.
    const wchar_t wanted = static_cast<wchar_t>(reinterpret_cast<std::uintptr_t>(CharLowerW(
        reinterpret_cast<wchar_t*>(static_cast<std::uintptr_t>(character)))));
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = L"";
        if (GetMenuStringW(bar, static_cast<::UINT>(i), text, 256, MF_BYPOSITION) <= 0) continue;
        for (const wchar_t* c = text; *c; ++c) {
            if (*c != L'&') continue;
            // "&&" shows a plain ampersand and marks no key, so both are passed over: in "Save &&
            // E&xit" the key is x.
            if (c[1] == L'&') {
                ++c;
                continue;
            }
            const wchar_t key = static_cast<wchar_t>(reinterpret_cast<std::uintptr_t>(
                CharLowerW(reinterpret_cast<wchar_t*>(static_cast<std::uintptr_t>(c[1])))));
            if (key == wanted) return true;
            // Only the first marked character of a menu is compared.
            break;
        }
    }
    return false;
}

}  // namespace

void Win32Toolkit::State::dispatch(MSG& msg) {
    ::HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    // Messages for no window, or for a window that is not one of the forms, go straight to the
    // normal dispatch below.
    if (FormWindow* fw = root ? findByHandle(root) : nullptr; fw && !fw->destroying) {
        // Accelerators come first, so a menu's Del or Ctrl+C is taken even while a combo box's
        // edit field has the focus.
        if (fw->accelerators && TranslateAcceleratorW(root, fw->accelerators, &msg)) return;
        // Alt and a menu's access key opens that menu, before a control with the same
        // letter ("&Help" and "&Hide Task"): the dialog manager would click the button.
        if (msg.message == WM_SYSCHAR && menuBarHasAccessKey(root, msg.wParam)) {
            // WM_SYSCHAR is already a translated character, so it needs no TranslateMessage.
            DispatchMessageW(&msg);
            return;
        }
        // Tab moves the focus; Enter and Esc come back as IDOK and IDCANCEL.
        if (IsDialogMessageW(root, &msg)) return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

// ---------------------------------------------------------------------------------------
namespace win32 {

::LRESULT CALLBACK formProc(::HWND hwnd, ::UINT msg, ::WPARAM wParam, ::LPARAM lParam) {
    // The FormWindow arrives as the creation parameter. It is stored here, and its hwnd set, so
    // that messages sent before CreateWindowExW returns already find both.
    if (msg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* fw = static_cast<FormWindow*>(create->lpCreateParams);
        fw->hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(fw));
    }
    auto* fw = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // WM_GETMINMAXINFO comes even before WM_NCCREATE, when no record is stored yet. A form being
    // destroyed gets only the default handling.
    if (!fw || fw->destroying) return DefWindowProcW(hwnd, msg, wParam, lParam);
    Win32Toolkit::State& state = *fw->state;
    switch (msg) {
    case WM_CLOSE:
        // Not passed on, as the default procedure would destroy the window at once; the model
        // decides what closing does.
        fw->form->userClose();
        return 0;
    case WM_QUERYENDSESSION: return TRUE;
    case WM_ENDSESSION:
        // The session ends: the form closes as by its close box.
        if (wParam) fw->form->userClose();
        return 0;
    case WM_COMMAND:
        state.onCommand(*fw, wParam, lParam);
        return 0;
    case WM_SIZE:
    case WM_MOVE:
        state.reportGeometry(*fw);
        return 0;
    case WM_GETMINMAXINFO: {
        // The smallest outer size the form's layout fits in is the smallest the user can give.
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        const Form& form = *fw->form;
        info->ptMinTrackSize.x = std::max<LONG>(info->ptMinTrackSize.x, state.px(form.minLayoutWidth));
        info->ptMinTrackSize.y = std::max<LONG>(info->ptMinTrackSize.y, state.py(form.minLayoutHeight));
        return 0;
    }
    case WM_ACTIVATE:
        // The focus is noted when the form loses activation and put back when it returns. The
        // early return matters: the default procedure would give the focus to the form itself.
        if (LOWORD(wParam) == WA_INACTIVE) {
            ::HWND focus = GetFocus();
            if (focus && IsChild(hwnd, focus)) fw->lastFocus = focus;
        } else if (fw->lastFocus && IsWindow(fw->lastFocus)) {
            SetFocus(fw->lastFocus);
            return 0;
        }
        break;
    // If the low word of lParam is set, wParam is the window to focus. Otherwise a nonzero wParam
    // asks for the previous control and zero for the next.
    case WM_NEXTDLGCTL: {
        // IsDialogMessageA's Tab: move the focus as a dialog does.
        ::HWND next = LOWORD(lParam) ? reinterpret_cast<::HWND>(wParam)
                                     : GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0);
        if (next) SetFocus(next);
        return 0;
    }
    case WM_ERASEBKGND: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        ::RECT client;
        GetClientRect(hwnd, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        if (fw->background)
            drawDib(dc, *fw->background, 0, 0, fw->background->width, fw->background->height);
        // Tells Windows the background is done, so it is not erased again.
        return 1;
    }
    case WM_PAINT:
        state.onPaint(*fw);
        return 0;
    case WM_CTLCOLORSTATIC: {
        auto* cw = reinterpret_cast<ControlWindow*>(
            GetWindowLongPtrW(reinterpret_cast<::HWND>(lParam), GWLP_USERDATA));
        if (cw && cw->control->kind() == Control::Kind::Label &&
            static_cast<const Label&>(*cw->control).transparent()) {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
            // An empty brush leaves the form's background, picture included, visible behind the
            // caption.
            return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
        }
        break;
    }
    case WM_DRAWITEM:
        if (state.onDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return TRUE;
        break;
    case WM_DPICHANGED:
        state.onDpiChanged(*fw, HIWORD(wParam), *reinterpret_cast<const ::RECT*>(lParam));
        return 0;
    case WM_SETCURSOR:
        if (state.pointer == kPointerHourglass) {
            SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
            // A child's default procedure asks its parent first; TRUE stops it from setting its
            // own cursor over the hourglass.
            return TRUE;
        }
        break;
    default: break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The list box, subclassed for what its notifications do not tell: keys, mouse buttons
// released, and scrolling (TopIndex).
::LRESULT CALLBACK listBoxProc(::HWND hwnd, ::UINT msg, ::WPARAM wParam, ::LPARAM lParam) {
    // No null test is needed: createControl stores the pointer before it installs this procedure.
    auto* cw = reinterpret_cast<ControlWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    const WNDPROC base = cw->baseProc;
    if (cw->owner->destroying) return CallWindowProcW(base, hwnd, msg, wParam, lParam);
    auto& list = static_cast<ListBox&>(*cw->control);
    switch (msg) {
    case WM_KEYDOWN: {
        list.userKeyDown(static_cast<int>(wParam), shiftState());
        // The model sees the key before the list box does, and its handler may close the form or
        // destroy the list. In that case the key goes no further.
        if (cw->owner->destroying || !IsWindow(hwnd)) return 0;
        const LRESULT result = CallWindowProcW(base, hwnd, msg, wParam, lParam);
        // Arrow and page keys can scroll the list without a scroll message.
        g_state->reportTopIndex(*cw);
        return result;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
        // The list box handles the release first, so a selection it reports reaches the model
        // before the mouse button does.
        const LRESULT result = CallWindowProcW(base, hwnd, msg, wParam, lParam);
        const int button = msg == WM_LBUTTONUP ? 1 : msg == WM_RBUTTONUP ? 2 : 4;
        // The values add up: Ctrl with Alt gives 6. wParam has no bit for Alt, so the key state is
        // asked; a negative value means it is down.
        const int shift = ((wParam & MK_SHIFT) ? 1 : 0) | ((wParam & MK_CONTROL) ? 2 : 0) |
                          (GetKeyState(VK_MENU) < 0 ? 4 : 0);
        // Pixels to twips, 1440 to the inch: x = 20 at 96 dpi gives 300. The handler may destroy
        // the control, so cw is not used after this call.
        list.userMouseUp(button, shift, double(GET_X_LPARAM(lParam)) * 1440 / g_state->dpi,
                         double(GET_Y_LPARAM(lParam)) * 1440 / g_state->dpi);
        return result;
    }
    case WM_VSCROLL:
    case WM_MOUSEWHEEL: {
        const LRESULT result = CallWindowProcW(base, hwnd, msg, wParam, lParam);
        // Reported after the list box has scrolled, when its top index is the new one.
        g_state->reportTopIndex(*cw);
        return result;
    }
    default: return CallWindowProcW(base, hwnd, msg, wParam, lParam);
    }
}

}  // namespace win32

}  // namespace wendrix
