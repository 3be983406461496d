#include "platform/win32/win32_toolkit.h"

#include "platform/win32/win32_handles.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "platform/headless/headless_toolkit.h"

namespace wendrix {

using win32::fromNative;
using win32::toNative;

namespace {

constexpr char kFormClass[] = "WendrixForm";
constexpr char kToolkitClass[] = "WendrixToolkit";
// Posted to the toolkit's own window: refill the lists whose items changed.
constexpr UINT kRefillMessage = WM_APP + 1;
// Native control ids stay clear of IDOK and IDCANCEL, which Enter and Esc send.
constexpr int kControlIdBase = 100;
constexpr UINT kFirstMenuId = 40000;
constexpr int kProgramIcon = 1;  // the icon resource of the executable
constexpr int kPointerHourglass = 11;

::HINSTANCE instance() { return win32::moduleInstance(); }

// A picture as a device-independent bitmap, 32 bits a pixel, rows top to bottom.
struct Dib {
    BITMAPINFO info{};
    std::vector<std::uint32_t> bits;
    int width = 0, height = 0;
};

Dib makeDib(const Picture& picture) {
    Dib dib;
    dib.width = picture.width;
    dib.height = picture.height;
    auto& h = dib.info.bmiHeader;
    h.biSize = sizeof h;
    h.biWidth = picture.width;
    h.biHeight = -picture.height;  // top-down
    h.biPlanes = 1;
    h.biBitCount = 32;
    h.biCompression = BI_RGB;
    dib.bits.reserve(picture.pixels.size());
    // 0x00BBGGRR to the DIB's 0x00RRGGBB.
    for (Colour c : picture.pixels)
        dib.bits.push_back(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
    // Never read past the pixels a picture holds, whatever size it claims.
    dib.bits.resize(static_cast<size_t>(std::max(0, picture.width) * std::max(0, picture.height)));
    return dib;
}

void drawDib(HDC dc, const Dib& dib, int x, int y, int width, int height) {
    if (dib.width <= 0 || dib.height <= 0) return;
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, x, y, width, height, 0, 0, dib.width, dib.height, dib.bits.data(),
                  &dib.info, DIB_RGB_COLORS, SRCCOPY);
}

// An icon drawn on the dialog face, as a picture (what a form's Icon property reads).
std::optional<Picture> pictureOfIcon(HICON icon, int size) {
    if (!icon) return std::nullopt;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size;
    info.bmiHeader.biHeight = -size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::optional<Picture> picture;
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(dc, bitmap);
        ::RECT all{0, 0, size, size};
        FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
        DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
        GdiFlush();
        Picture p;
        p.width = p.height = size;
        const auto* px = static_cast<const std::uint32_t*>(bits);
        for (int i = 0; i < size * size; ++i)
            p.pixels.push_back(rgb((px[i] >> 16) & 0xFF, (px[i] >> 8) & 0xFF, px[i] & 0xFF));
        picture = std::move(p);
        SelectObject(dc, old);
    }
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(dc);
    return picture;
}

HICON iconOfPicture(const Picture& picture) {
    if (picture.width <= 0 || picture.height <= 0) return nullptr;
    const Dib dib = makeDib(picture);
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateCompatibleBitmap(screen, dib.width, dib.height);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, colour);
    drawDib(dc, dib, 0, 0, dib.width, dib.height);
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    // An all-zero mask: every pixel opaque.
    std::vector<std::uint8_t> zeros(static_cast<size_t>((dib.width + 15) / 16 * 2 * dib.height));
    HBITMAP mask = CreateBitmap(dib.width, dib.height, 1, 1, zeros.data());
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour;
    info.hbmMask = mask;
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(colour);
    DeleteObject(mask);
    return icon;
}

// The shift state of keyboard and mouse events: 1 Shift, 2 Ctrl, 4 Alt.
int shiftState() {
    return (GetKeyState(VK_SHIFT) < 0 ? 1 : 0) | (GetKeyState(VK_CONTROL) < 0 ? 2 : 0) |
           (GetKeyState(VK_MENU) < 0 ? 4 : 0);
}

std::string windowText(::HWND hwnd) {
    const int length = GetWindowTextLengthA(hwnd);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(hwnd, text.data(), length + 1)));
    return text;
}

std::string menuText(const MenuItem& item) {
    switch (item.shortcut()) {
    case Shortcut::CtrlC: return item.caption() + "\tCtrl+C";
    case Shortcut::Del: return item.caption() + "\tDel";
    case Shortcut::F5: return item.caption() + "\tF5";
    case Shortcut::None: break;
    }
    return item.caption();
}

bool isSizable(const Form& form) {
    return form.borderStyle() == Form::Border::Sizable ||
           form.borderStyle() == Form::Border::SizableToolWindow;
}

void formStyles(const Form& form, ::DWORD& style, ::DWORD& exStyle) {
    const ::DWORD boxes = (form.minButton ? WS_MINIMIZEBOX : 0) | (form.maxButton ? WS_MAXIMIZEBOX : 0);
    exStyle = 0;
    switch (form.borderStyle()) {
    case Form::Border::None: style = WS_POPUP; break;
    case Form::Border::FixedSingle: style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | boxes; break;
    case Form::Border::Sizable:
        style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | boxes;
        break;
    case Form::Border::FixedDialog:
        style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
        exStyle = WS_EX_DLGMODALFRAME;
        break;
    case Form::Border::FixedToolWindow:
        style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
        exStyle = WS_EX_TOOLWINDOW;
        break;
    case Form::Border::SizableToolWindow:
        style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
        exStyle = WS_EX_TOOLWINDOW;
        break;
    }
    // Not WS_CLIPCHILDREN: transparent labels show the form's background through them.
    style |= WS_CLIPSIBLINGS;
}

}  // namespace

// ---------------------------------------------------------------------------------------
struct FormWindow;

struct ControlWindow {
    FormWindow* owner = nullptr;
    Control* control = nullptr;
    ::HWND hwnd = nullptr;
    WNDPROC baseProc = nullptr;  // the class's own procedure (list boxes are subclassed)
    std::string toolTip;         // the text registered with the form's tooltip window
    std::optional<Dib> picture, disabledPicture;
    bool ownerDrawn = false;
};

struct MenuEntry {
    MenuItem* item = nullptr;
    HMENU parent = nullptr;
    UINT position = 0;
};

struct FormWindow {
    Win32Toolkit::State* state = nullptr;
    Form* form = nullptr;
    int serial = 0;
    ::HWND hwnd = nullptr;
    ::HWND toolTips = nullptr;
    HMENU menuBar = nullptr;
    HACCEL accelerators = nullptr;
    HICON icon = nullptr;  // made from the form's Icon picture (the class icon otherwise)
    std::optional<Dib> background;
    std::map<const Control*, std::unique_ptr<ControlWindow>> controls;
    std::map<UINT, MenuEntry> menuById;
    std::map<const MenuItem*, UINT> menuIds;
    int applying = 0;         // >0 while we move the window ourselves: no echo to the model
    bool destroying = false;  // the model is done with it: no more events
    bool shown = false;
    int designClientWidth = 0, designClientHeight = 0;  // twips, before the real frame
    int createdWidth = 0, createdHeight = 0;            // the outer size we created it at
    ::HWND lastFocus = nullptr;
    std::vector<::HWND> disabledForModal;
};

struct Win32Toolkit::State {
    std::map<const Form*, std::unique_ptr<FormWindow>> forms;
    // Destroyed windows' records, freed when the event loop next turns: a window procedure
    // that called into the model may still be running on one of them.
    std::vector<std::unique_ptr<FormWindow>> released;
    std::set<ControlWindow*> pendingRefill;
    bool refillPosted = false;
    ::HWND messageWindow = nullptr;
    HFONT normalFont = nullptr;
    HFONT boldFont = nullptr;
    HICON programIcon = nullptr;
    int pointer = 0;
    int twipsPerPixelX = 15, twipsPerPixelY = 15;
    int nextSerial = 1;
    UINT nextMenuId = kFirstMenuId;

    FormWindow* find(const Form& form) {
        auto it = forms.find(&form);
        return it == forms.end() ? nullptr : it->second.get();
    }
    FormWindow* findByHandle(::HWND hwnd) {
        for (auto& [form, fw] : forms)
            if (fw->hwnd == hwnd) return fw.get();
        return nullptr;
    }
    ControlWindow* find(const Control& control) {
        FormWindow* fw = find(control.form());
        if (!fw) return nullptr;
        auto it = fw->controls.find(&control);
        return it == fw->controls.end() ? nullptr : it->second.get();
    }

    int px(int twips) const { return twips / twipsPerPixelX; }
    int py(int twips) const { return twips / twipsPerPixelY; }

    // --- building ---------------------------------------------------------------------
    void buildMenus(FormWindow& fw);
    void createControl(FormWindow& fw, Control& control);
    void createMissingControls(FormWindow& fw) {
        for (const auto& c : fw.form->controls())
            if (!fw.controls.count(c.get())) createControl(fw, *c);
    }
    void applyControlLook(ControlWindow& cw);
    void applyIcon(FormWindow& fw);

    // --- mirroring the model ----------------------------------------------------------
    void placeControl(ControlWindow& cw);
    void scheduleRefill(ControlWindow& cw);
    void refillPending();
    void refill(ControlWindow& cw);
    void syncSelection(ControlWindow& cw);
    void syncComboText(ControlWindow& cw);
    void syncListExtras(ControlWindow& cw);
    void syncToolTip(ControlWindow& cw);
    void syncPictures(ControlWindow& cw);
    void syncFormGeometry(FormWindow& fw);
    void syncFormState(FormWindow& fw);
    void syncFocus(FormWindow& fw);

    // --- the user's input -------------------------------------------------------------
    void reportGeometry(FormWindow& fw);
    void reportTopIndex(ControlWindow& cw);
    void onCommand(FormWindow& fw, WPARAM wParam, LPARAM lParam);
    void onPaint(FormWindow& fw);
    bool onDrawItem(const DRAWITEMSTRUCT& item);

    void releaseDead() { released.clear(); }
    void dispatch(MSG& msg);
};

namespace {

Win32Toolkit::State* g_state = nullptr;  // the one toolkit of the process

::LRESULT CALLBACK formProc(::HWND hwnd, ::UINT msg, ::WPARAM wParam, ::LPARAM lParam);
::LRESULT CALLBACK listBoxProc(::HWND hwnd, ::UINT msg, ::WPARAM wParam, ::LPARAM lParam);

::LRESULT CALLBACK toolkitProc(::HWND hwnd, ::UINT msg, ::WPARAM wParam, ::LPARAM lParam) {
    if (msg == kRefillMessage && g_state) {
        g_state->refillPending();
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

// ---------------------------------------------------------------------------------------
void Win32Toolkit::State::buildMenus(FormWindow& fw) {
    if (fw.form->menus().empty()) return;
    fw.menuBar = CreateMenu();
    std::vector<ACCEL> accelerators;
    std::function<void(HMENU, const std::vector<std::unique_ptr<MenuItem>>&)> add =
        [&](HMENU parent, const std::vector<std::unique_ptr<MenuItem>>& items) {
            UINT position = 0;
            for (const auto& item : items) {
                const UINT id = nextMenuId++;
                const std::string text = menuText(*item);
                if (item->isSeparator()) {
                    AppendMenuA(parent, MF_SEPARATOR, 0, nullptr);
                } else if (!item->items().empty()) {
                    HMENU popup = CreatePopupMenu();
                    add(popup, item->items());
                    AppendMenuA(parent, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup),
                                text.c_str());
                } else {
                    AppendMenuA(parent, MF_STRING, id, text.c_str());
                }
                EnableMenuItem(parent, position,
                               MF_BYPOSITION | (item->enabled() ? MF_ENABLED : MF_GRAYED));
                CheckMenuItem(parent, position,
                              MF_BYPOSITION | (item->checked() ? MF_CHECKED : MF_UNCHECKED));
                fw.menuById[id] = MenuEntry{item.get(), parent, position};
                fw.menuIds[item.get()] = id;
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
    if (!accelerators.empty())
        fw.accelerators =
            CreateAcceleratorTableA(accelerators.data(), static_cast<int>(accelerators.size()));
}

void Win32Toolkit::State::createControl(FormWindow& fw, Control& control) {
    auto cw = std::make_unique<ControlWindow>();
    cw->owner = &fw;
    cw->control = &control;
    const char* windowClass = "STATIC";
    ::DWORD style = WS_CHILD | (control.visible() ? WS_VISIBLE : 0) |
                    (control.enabled() ? 0 : WS_DISABLED);
    ::DWORD exStyle = 0;
    std::string text;
    switch (control.kind()) {
    case Control::Kind::Label:
        style |= SS_NOTIFY | SS_LEFT;  // alignment: applyControlLook
        text = static_cast<Label&>(control).caption();
        break;
    case Control::Kind::CommandButton: {
        auto& button = static_cast<CommandButton&>(control);
        windowClass = "BUTTON";
        style |= WS_TABSTOP | BS_PUSHBUTTON;
        text = button.caption();
        break;
    }
    case Control::Kind::ListBox: {
        auto& list = static_cast<ListBox&>(control);
        windowClass = "LISTBOX";
        style |= WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
        if (list.multiSelect() == 1) style |= LBS_MULTIPLESEL;
        if (list.multiSelect() == 2) style |= LBS_EXTENDEDSEL;
        exStyle = WS_EX_CLIENTEDGE;
        break;
    }
    case Control::Kind::ComboBox:
        windowClass = "COMBOBOX";
        style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL;
        break;
    case Control::Kind::Image: style |= SS_OWNERDRAW | SS_NOTIFY; break;
    }
    cw->hwnd = CreateWindowExA(exStyle, windowClass, text.c_str(), style, 0, 0, 0, 0, fw.hwnd,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(
                                   kControlIdBase + control.controlId())),
                               instance(), nullptr);
    if (!cw->hwnd) return;
    SetWindowLongPtrA(cw->hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cw.get()));
    if (control.kind() == Control::Kind::ListBox) {
        cw->baseProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
            cw->hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(listBoxProc)));
    }
    ControlWindow& ref = *cw;
    fw.controls[&control] = std::move(cw);
    applyControlLook(ref);
    placeControl(ref);
    if (control.kind() == Control::Kind::ListBox) {
        // The renderer knows the real item height; the model's LB_GETITEMHEIGHT answers it.
        const auto height = SendMessageA(ref.hwnd, LB_GETITEMHEIGHT, 0, 0);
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
    Control& c = *cw.control;
    SendMessageA(cw.hwnd, WM_SETFONT,
                 reinterpret_cast<WPARAM>(c.bold() ? boldFont : normalFont), FALSE);
    if (c.kind() == Control::Kind::Label) {
        const auto& label = static_cast<const Label&>(c);
        LONG_PTR style = GetWindowLongPtrA(cw.hwnd, GWL_STYLE) & ~LONG_PTR(SS_TYPEMASK);
        style |= label.alignment() == Label::Alignment::Right    ? SS_RIGHT
                 : label.alignment() == Label::Alignment::Center ? SS_CENTER
                                                                 : SS_LEFT;
        SetWindowLongPtrA(cw.hwnd, GWL_STYLE, style);
        InvalidateRect(cw.hwnd, nullptr, TRUE);
    } else if (c.kind() == Control::Kind::CommandButton && !cw.ownerDrawn) {
        const bool isDefault = static_cast<const CommandButton&>(c).isDefault();
        SendMessageA(cw.hwnd, BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
}

void Win32Toolkit::State::applyIcon(FormWindow& fw) {
    // A form without an icon of its own shows the program's; the model learns that picture
    // so that a form showing "the main window's icon" gets it.
    if (!fw.form->icon() && programIcon) fw.form->setIcon(pictureOfIcon(programIcon, 32));
    if (fw.icon) DestroyIcon(fw.icon);
    fw.icon = fw.form->icon() ? iconOfPicture(*fw.form->icon()) : nullptr;
    HICON icon = fw.icon ? fw.icon : programIcon;
    SendMessageA(fw.hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageA(fw.hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

// ---------------------------------------------------------------------------------------
void Win32Toolkit::State::placeControl(ControlWindow& cw) {
    const Control& c = *cw.control;
    int height = py(c.height());
    if (c.kind() == Control::Kind::ComboBox) {
        // The window height of a combo box takes in its drop-down list.
        const int dropDown = static_cast<const ComboBox&>(c).windowHeightPixels();
        height = dropDown > 0 ? dropDown : height + 160;
    }
    MoveWindow(cw.hwnd, px(c.left()), py(c.top()), px(c.width()), height, TRUE);
}

void Win32Toolkit::State::scheduleRefill(ControlWindow& cw) {
    pendingRefill.insert(&cw);
    if (!refillPosted && messageWindow) {
        refillPosted = PostMessageA(messageWindow, kRefillMessage, 0, 0) != 0;
        if (!refillPosted) refillPending();
    }
}

void Win32Toolkit::State::refillPending() {
    refillPosted = false;
    const std::set<ControlWindow*> lists = std::move(pendingRefill);
    pendingRefill.clear();
    for (ControlWindow* cw : lists) refill(*cw);
}

void Win32Toolkit::State::refill(ControlWindow& cw) {
    pendingRefill.erase(&cw);
    auto& list = static_cast<ListControl&>(*cw.control);
    const bool combo = list.kind() == Control::Kind::ComboBox;
    SendMessageA(cw.hwnd, WM_SETREDRAW, FALSE, 0);
    SendMessageA(cw.hwnd, combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
    if (!combo) SendMessageA(cw.hwnd, LB_INITSTORAGE, list.items().size(), 0);
    // The native list is unsorted: items go in at the end, in the model's order.
    for (const auto& item : list.items())
        SendMessageA(cw.hwnd, combo ? CB_ADDSTRING : LB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(item.text.c_str()));
    // The list keeps its scroll position; the selection then scrolls into view.
    syncListExtras(cw);
    syncSelection(cw);
    if (list.redrawEnabled()) {
        SendMessageA(cw.hwnd, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(cw.hwnd, nullptr, TRUE);
        list.countRepaint();
    }
}

void Win32Toolkit::State::syncSelection(ControlWindow& cw) {
    if (cw.control->kind() == Control::Kind::ComboBox) {
        auto& combo = static_cast<ComboBox&>(*cw.control);
        SendMessageA(cw.hwnd, CB_SETCURSEL, static_cast<WPARAM>(combo.listIndex()), 0);
        syncComboText(cw);
        return;
    }
    auto& list = static_cast<ListBox&>(*cw.control);
    if (list.multiSelect() == 0) {
        SendMessageA(cw.hwnd, LB_SETCURSEL, static_cast<WPARAM>(list.listIndex()), 0);
    } else {
        SendMessageA(cw.hwnd, LB_SETSEL, FALSE, -1);
        for (int i = 0; i < list.listCount(); ++i)
            if (list.items()[static_cast<size_t>(i)].selected) SendMessageA(cw.hwnd, LB_SETSEL, TRUE, i);
        if (list.listIndex() >= 0) SendMessageA(cw.hwnd, LB_SETCARETINDEX, list.listIndex(), FALSE);
    }
    reportTopIndex(cw);  // selecting may have scrolled the list
}

void Win32Toolkit::State::syncComboText(ControlWindow& cw) {
    const auto& combo = static_cast<const ComboBox&>(*cw.control);
    // Only a real change: setting the same text again would move the user's caret.
    if (windowText(cw.hwnd) != combo.text()) SetWindowTextA(cw.hwnd, combo.text().c_str());
}

void Win32Toolkit::State::syncListExtras(ControlWindow& cw) {
    if (cw.control->kind() != Control::Kind::ListBox) return;
    const auto& list = static_cast<const ListBox&>(*cw.control);
    SendMessageA(cw.hwnd, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(list.horizontalExtent()), 0);
    if (SendMessageA(cw.hwnd, LB_GETTOPINDEX, 0, 0) != list.topIndex())
        SendMessageA(cw.hwnd, LB_SETTOPINDEX, static_cast<WPARAM>(list.topIndex()), 0);
}

void Win32Toolkit::State::syncToolTip(ControlWindow& cw) {
    FormWindow& fw = *cw.owner;
    const std::string& wanted = cw.control->toolTipText();
    if (wanted == cw.toolTip) return;
    if (!fw.toolTips) {
        fw.toolTips = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                                      WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, fw.hwnd,
                                      nullptr, instance(), nullptr);
        if (!fw.toolTips) return;
    }
    TOOLINFOA tool{};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;  // the size every version of the common controls takes
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = fw.hwnd;
    tool.uId = reinterpret_cast<UINT_PTR>(cw.hwnd);
    std::string text = wanted;
    tool.lpszText = text.data();
    if (cw.toolTip.empty()) SendMessageA(fw.toolTips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    else if (wanted.empty()) SendMessageA(fw.toolTips, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    else SendMessageA(fw.toolTips, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
    cw.toolTip = wanted;
}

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
        if (ownerDrawn != cw.ownerDrawn) {
            cw.ownerDrawn = ownerDrawn;
            SendMessageA(cw.hwnd, BM_SETSTYLE, ownerDrawn ? BS_OWNERDRAW : BS_PUSHBUTTON, TRUE);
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
    ++fw.applying;
    SetWindowPos(fw.hwnd, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    --fw.applying;
}

void Win32Toolkit::State::syncFormState(FormWindow& fw) {
    if (!fw.shown) return;
    const Form::State wanted = fw.form->windowState();
    const Form::State now = IsIconic(fw.hwnd)   ? Form::State::Minimized
                            : IsZoomed(fw.hwnd) ? Form::State::Maximized
                                                : Form::State::Normal;
    if (wanted == now) return;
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
    fw.lastFocus = it->second->hwnd;
    if (GetActiveWindow() == fw.hwnd && GetFocus() != fw.lastFocus) SetFocus(fw.lastFocus);
}

// ---------------------------------------------------------------------------------------
void Win32Toolkit::State::reportGeometry(FormWindow& fw) {
    if (fw.applying || fw.destroying || !fw.shown) return;
    Form& form = *fw.form;
    const Form::State state = IsIconic(fw.hwnd)   ? Form::State::Minimized
                              : IsZoomed(fw.hwnd) ? Form::State::Maximized
                                                  : Form::State::Normal;
    if (state != Form::State::Minimized) {
        ::RECT r{};
        GetWindowRect(fw.hwnd, &r);
        form.userMove(r.left * twipsPerPixelX, r.top * twipsPerPixelY);
        form.userResize((r.right - r.left) * twipsPerPixelX, (r.bottom - r.top) * twipsPerPixelY);
    }
    if (!fw.destroying && form.windowState() != state) form.setWindowState(state);
}

void Win32Toolkit::State::reportTopIndex(ControlWindow& cw) {
    if (cw.owner->destroying) return;
    auto& list = static_cast<ListBox&>(*cw.control);
    const auto top = static_cast<int>(SendMessageA(cw.hwnd, LB_GETTOPINDEX, 0, 0));
    if (top >= 0 && top != list.topIndex()) list.setTopIndex(top);
}

void Win32Toolkit::State::onCommand(FormWindow& fw, WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    auto* child = reinterpret_cast<::HWND>(lParam);
    Form& form = *fw.form;
    if (!child) {
        // Enter and Esc (the dialog keys), a menu item, or its accelerator.
        if (id == IDOK) form.userKey(kKeyReturn);
        else if (id == IDCANCEL) form.userKey(kKeyEscape);
        else if (auto it = fw.menuById.find(id); it != fw.menuById.end()) it->second.item->userClick();
        return;
    }
    auto* cw = reinterpret_cast<ControlWindow*>(GetWindowLongPtrA(child, GWLP_USERDATA));
    if (!cw || cw->owner != &fw) return;
    switch (cw->control->kind()) {
    case Control::Kind::CommandButton:
        if (code == BN_CLICKED) static_cast<CommandButton&>(*cw->control).userClick();
        break;
    case Control::Kind::ListBox: {
        auto& list = static_cast<ListBox&>(*cw->control);
        if (code == LBN_SELCHANGE) {
            const auto index = SendMessageA(child, list.multiSelect() ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0);
            list.userSelect(static_cast<int>(index));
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
            combo.userPick(static_cast<int>(SendMessageA(child, CB_GETCURSEL, 0, 0)));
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
    HDC dc = BeginPaint(fw.hwnd, &ps);
    // The Paint event fills the form's lines; they are drawn over the background.
    fw.form->paint();
    for (const Form::Line& line : fw.form->lines()) {
        HPEN pen = CreatePen(PS_SOLID, 1, line.colour);
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, px(line.x1), py(line.y1), nullptr);
        LineTo(dc, px(line.x2), py(line.y2));
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    EndPaint(fw.hwnd, &ps);
}

bool Win32Toolkit::State::onDrawItem(const DRAWITEMSTRUCT& item) {
    auto* cw = reinterpret_cast<ControlWindow*>(GetWindowLongPtrA(item.hwndItem, GWLP_USERDATA));
    if (!cw) return false;
    HDC dc = item.hDC;
    ::RECT r = item.rcItem;
    if (cw->control->kind() == Control::Kind::Image) {
        const auto& image = static_cast<const ImageBox&>(*cw->control);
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
    const Dib* picture = disabled && cw->disabledPicture ? &*cw->disabledPicture
                                                         : (cw->picture ? &*cw->picture : nullptr);
    const int shift = pushed ? 1 : 0;
    int textTop = r.top;
    if (picture) {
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
        DrawTextA(dc, button.caption().c_str(), -1, &text,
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

void Win32Toolkit::State::dispatch(MSG& msg) {
    ::HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    if (FormWindow* fw = root ? findByHandle(root) : nullptr; fw && !fw->destroying) {
        if (fw->accelerators && TranslateAcceleratorA(root, fw->accelerators, &msg)) return;
        // Tab moves the focus; Enter and Esc come back as IDOK and IDCANCEL.
        if (IsDialogMessageA(root, &msg)) return;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

// ---------------------------------------------------------------------------------------
namespace {

::LRESULT CALLBACK formProc(::HWND hwnd, ::UINT msg, ::WPARAM wParam, ::LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        auto* fw = static_cast<FormWindow*>(create->lpCreateParams);
        fw->hwnd = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(fw));
    }
    auto* fw = reinterpret_cast<FormWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!fw || fw->destroying) return DefWindowProcA(hwnd, msg, wParam, lParam);
    Win32Toolkit::State& state = *fw->state;
    switch (msg) {
    case WM_CLOSE:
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
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            ::HWND focus = GetFocus();
            if (focus && IsChild(hwnd, focus)) fw->lastFocus = focus;
        } else if (fw->lastFocus && IsWindow(fw->lastFocus)) {
            SetFocus(fw->lastFocus);
            return 0;
        }
        break;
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
        return 1;
    }
    case WM_PAINT:
        state.onPaint(*fw);
        return 0;
    case WM_CTLCOLORSTATIC: {
        auto* cw = reinterpret_cast<ControlWindow*>(
            GetWindowLongPtrA(reinterpret_cast<::HWND>(lParam), GWLP_USERDATA));
        if (cw && cw->control->kind() == Control::Kind::Label &&
            static_cast<const Label&>(*cw->control).transparent()) {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
            return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
        }
        break;
    }
    case WM_DRAWITEM:
        if (state.onDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return TRUE;
        break;
    case WM_SETCURSOR:
        if (state.pointer == kPointerHourglass) {
            SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
            return TRUE;
        }
        break;
    default: break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The list box, subclassed for what its notifications do not tell: keys, mouse buttons
// released, and scrolling (TopIndex).
::LRESULT CALLBACK listBoxProc(::HWND hwnd, ::UINT msg, ::WPARAM wParam, ::LPARAM lParam) {
    auto* cw = reinterpret_cast<ControlWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    const WNDPROC base = cw->baseProc;
    if (cw->owner->destroying) return CallWindowProcA(base, hwnd, msg, wParam, lParam);
    auto& list = static_cast<ListBox&>(*cw->control);
    switch (msg) {
    case WM_KEYDOWN: {
        list.userKeyDown(static_cast<int>(wParam), shiftState());
        if (cw->owner->destroying || !IsWindow(hwnd)) return 0;
        const LRESULT result = CallWindowProcA(base, hwnd, msg, wParam, lParam);
        g_state->reportTopIndex(*cw);
        return result;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
        const LRESULT result = CallWindowProcA(base, hwnd, msg, wParam, lParam);
        const int button = msg == WM_LBUTTONUP ? 1 : msg == WM_RBUTTONUP ? 2 : 4;
        const int shift = ((wParam & MK_SHIFT) ? 1 : 0) | ((wParam & MK_CONTROL) ? 2 : 0) |
                          (GetKeyState(VK_MENU) < 0 ? 4 : 0);
        list.userMouseUp(button, shift, double(GET_X_LPARAM(lParam)) * g_state->twipsPerPixelX,
                         double(GET_Y_LPARAM(lParam)) * g_state->twipsPerPixelY);
        return result;
    }
    case WM_VSCROLL:
    case WM_MOUSEWHEEL: {
        const LRESULT result = CallWindowProcA(base, hwnd, msg, wParam, lParam);
        g_state->reportTopIndex(*cw);
        return result;
    }
    default: return CallWindowProcA(base, hwnd, msg, wParam, lParam);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------
Win32Toolkit::Win32Toolkit() : state_(std::make_unique<State>()) {
    g_state = state_.get();
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    HDC screenDc = GetDC(nullptr);
    const int dpiX = GetDeviceCaps(screenDc, LOGPIXELSX);
    const int dpiY = GetDeviceCaps(screenDc, LOGPIXELSY);
    ReleaseDC(nullptr, screenDc);
    state_->twipsPerPixelX = dpiX > 0 ? 1440 / dpiX : 15;
    state_->twipsPerPixelY = dpiY > 0 ? 1440 / dpiY : 15;

    // "MS Sans Serif" 8.25 point, regular and bold: the forms' fonts.
    auto font = [&](int weight) {
        return CreateFontA(-MulDiv(8, dpiY > 0 ? dpiY : 96, 72), 0, 0, 0, weight, FALSE, FALSE,
                           FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "MS Sans Serif");
    };
    state_->normalFont = font(FW_NORMAL);
    state_->boldFont = font(FW_BOLD);
    state_->programIcon = LoadIconA(instance(), MAKEINTRESOURCEA(kProgramIcon));

    WNDCLASSA formClass{};
    formClass.style = CS_DBLCLKS;
    formClass.lpfnWndProc = formProc;
    formClass.hInstance = instance();
    formClass.hIcon = state_->programIcon ? state_->programIcon
                                          : LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
    formClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    formClass.lpszClassName = kFormClass;
    RegisterClassA(&formClass);

    WNDCLASSA toolkitClass{};
    toolkitClass.lpfnWndProc = toolkitProc;
    toolkitClass.hInstance = instance();
    toolkitClass.lpszClassName = kToolkitClass;
    RegisterClassA(&toolkitClass);
    state_->messageWindow = CreateWindowExA(0, kToolkitClass, "", 0, 0, 0, 0, 0, win32::kMessageParent,
                                            nullptr, instance(), nullptr);
}

Win32Toolkit::~Win32Toolkit() {
    for (auto& [form, fw] : state_->forms) {
        fw->destroying = true;
        if (fw->hwnd) DestroyWindow(fw->hwnd);
        if (fw->accelerators) DestroyAcceleratorTable(fw->accelerators);
        if (fw->icon) DestroyIcon(fw->icon);
    }
    if (state_->messageWindow) DestroyWindow(state_->messageWindow);
    DeleteObject(state_->normalFont);
    DeleteObject(state_->boldFont);
    if (g_state == state_.get()) g_state = nullptr;
}

HWND Win32Toolkit::createWindow(Form& form) {
    auto owned = std::make_unique<FormWindow>();
    FormWindow& fw = *owned;
    fw.state = state_.get();
    fw.form = &form;
    fw.serial = state_->nextSerial++;
    fw.designClientWidth = form.clientWidth();
    fw.designClientHeight = form.clientHeight();
    state_->buildMenus(fw);

    ::DWORD style = 0, exStyle = 0;
    formStyles(form, style, exStyle);
    // A form kept out of the taskbar is owned by the form that is active.
    ::HWND owner = nullptr;
    if (!form.showInTaskbar) {
        ::HWND active = GetActiveWindow();
        if (state_->findByHandle(active)) owner = active;
    }
    state_->forms[&form] = std::move(owned);
    ::HWND hwnd = CreateWindowExA(exStyle, kFormClass, form.caption().c_str(), style,
                                  state_->px(form.left()), state_->py(form.top()),
                                  state_->px(form.width()), state_->py(form.height()), owner,
                                  fw.menuBar, instance(), &fw);
    if (!hwnd) {
        state_->forms.erase(&form);
        return 0;
    }
    // The model learns the real frame: its client area is the outer size less this.
    ::RECT outer{}, client{};
    GetWindowRect(hwnd, &outer);
    GetClientRect(hwnd, &client);
    form.setFrame(((outer.right - outer.left) - client.right) * state_->twipsPerPixelX,
                  ((outer.bottom - outer.top) - client.bottom) * state_->twipsPerPixelY);
    fw.createdWidth = form.width();
    fw.createdHeight = form.height();
    if (form.picture()) fw.background = makeDib(*form.picture());
    state_->applyIcon(fw);
    state_->createMissingControls(fw);
    return fromNative(hwnd);
}

void Win32Toolkit::destroyWindow(Form& form) {
    auto it = state_->forms.find(&form);
    if (it == state_->forms.end()) return;
    std::unique_ptr<FormWindow> fw = std::move(it->second);
    state_->forms.erase(it);
    fw->destroying = true;
    // Give the forms a modal form disabled back first, so that the owner is activated.
    for (::HWND w : fw->disabledForModal)
        if (IsWindow(w)) EnableWindow(w, TRUE);
    for (auto& [control, cw] : fw->controls) state_->pendingRefill.erase(cw.get());
    if (fw->hwnd) DestroyWindow(fw->hwnd);  // the menu bar and the tooltips go with it
    if (fw->accelerators) DestroyAcceleratorTable(fw->accelerators);
    if (fw->icon) DestroyIcon(fw->icon);
    state_->released.push_back(std::move(fw));
}

void Win32Toolkit::showWindow(Form& form) {
    FormWindow* fw = state_->find(form);
    if (!fw) return;
    state_->createMissingControls(*fw);
    for (auto& [control, cw] : fw->controls) state_->applyControlLook(*cw);
    state_->applyIcon(*fw);
    // A fixed-border form keeps the client area it was designed with, unless its Load
    // handler gave it another size.
    if (!isSizable(form) && form.width() == fw->createdWidth && form.height() == fw->createdHeight)
        form.move(form.left(), form.top(), fw->designClientWidth + form.frameWidth(),
                  fw->designClientHeight + form.frameHeight());
    if (form.startUpPosition == Form::StartUp::CenterOwner) {
        ::HWND owner = GetWindow(fw->hwnd, GW_OWNER);
        if (!owner) owner = GetActiveWindow();
        ::RECT around{};
        if (owner && owner != fw->hwnd && GetWindowRect(owner, &around)) {
            const int ownerLeft = around.left * state_->twipsPerPixelX;
            const int ownerTop = around.top * state_->twipsPerPixelY;
            const int ownerWidth = (around.right - around.left) * state_->twipsPerPixelX;
            const int ownerHeight = (around.bottom - around.top) * state_->twipsPerPixelY;
            form.move(ownerLeft + (ownerWidth - form.width()) / 2,
                      ownerTop + (ownerHeight - form.height()) / 2, form.width(), form.height());
        }
    }
    state_->syncFormGeometry(*fw);
    fw->shown = true;
    ++fw->applying;
    ShowWindow(fw->hwnd, form.windowState() == Form::State::Minimized   ? SW_SHOWMINIMIZED
                         : form.windowState() == Form::State::Maximized ? SW_SHOWMAXIMIZED
                                                                        : SW_SHOWNORMAL);
    --fw->applying;
    UpdateWindow(fw->hwnd);
    if (form.focus()) {
        state_->syncFocus(*fw);
    } else if (::HWND first = GetNextDlgTabItem(fw->hwnd, nullptr, FALSE)) {
        fw->lastFocus = first;
        if (GetActiveWindow() == fw->hwnd) SetFocus(first);
    }
}

void Win32Toolkit::runModal(Form& form) {
    FormWindow* fw = state_->find(form);
    if (!fw) return;
    const int serial = fw->serial;
    // Every other enabled form waits until this one is gone.
    for (auto& [other, ow] : state_->forms)
        if (ow.get() != fw && IsWindowEnabled(ow->hwnd) && IsWindowVisible(ow->hwnd)) {
            EnableWindow(ow->hwnd, FALSE);
            fw->disabledForModal.push_back(ow->hwnd);
        }
    auto stillOpen = [&] {
        FormWindow* now = state_->find(form);
        return now && now->serial == serial;
    };
    MSG msg;
    while (stillOpen()) {
        state_->releaseDead();
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));  // for the outer loop
            break;
        }
        state_->dispatch(msg);
    }
    if (stillOpen()) {
        for (::HWND w : state_->find(form)->disabledForModal)
            if (IsWindow(w)) EnableWindow(w, TRUE);
        state_->find(form)->disabledForModal.clear();
    }
}

void Win32Toolkit::formChanged(Form& form, Prop what) {
    FormWindow* fw = state_->find(form);
    if (!fw || fw->destroying) return;
    switch (what) {
    case Prop::Caption: SetWindowTextA(fw->hwnd, form.caption().c_str()); break;
    case Prop::Geometry: state_->syncFormGeometry(*fw); break;
    case Prop::Picture:
        fw->background = form.picture() ? std::optional<Dib>(makeDib(*form.picture())) : std::nullopt;
        RedrawWindow(fw->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        break;
    case Prop::Other:
        state_->syncFormState(*fw);
        state_->syncFocus(*fw);
        break;
    default: break;
    }
}

void Win32Toolkit::controlChanged(Control& control, Prop what) {
    ControlWindow* cw = state_->find(control);
    if (!cw) {
        if (FormWindow* fw = state_->find(control.form()); fw && !fw->destroying)
            state_->createControl(*fw, control);
        return;
    }
    if (cw->owner->destroying) return;
    const bool isList = control.kind() == Control::Kind::ListBox ||
                        control.kind() == Control::Kind::ComboBox;
    switch (what) {
    case Prop::Caption: {
        const std::string& caption = control.kind() == Control::Kind::Label
                                         ? static_cast<Label&>(control).caption()
                                         : static_cast<CommandButton&>(control).caption();
        SetWindowTextA(cw->hwnd, caption.c_str());
        if (control.kind() == Control::Kind::Label && static_cast<Label&>(control).transparent()) {
            // The old text goes only when the background under the label is drawn again.
            ::RECT r{};
            GetWindowRect(cw->hwnd, &r);
            MapWindowPoints(nullptr, cw->owner->hwnd, reinterpret_cast<::POINT*>(&r), 2);
            RedrawWindow(cw->owner->hwnd, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        }
        break;
    }
    case Prop::Enabled:
        EnableWindow(cw->hwnd, control.enabled());
        if (cw->ownerDrawn) InvalidateRect(cw->hwnd, nullptr, TRUE);
        break;
    case Prop::Visible: ShowWindow(cw->hwnd, control.visible() ? SW_SHOWNA : SW_HIDE); break;
    case Prop::Geometry: state_->placeControl(*cw); break;
    case Prop::Items:
        if (isList) state_->scheduleRefill(*cw);
        break;
    case Prop::Selection:
        // A refill on its way brings the selection with it.
        if (isList && !state_->pendingRefill.count(cw)) state_->syncSelection(*cw);
        break;
    case Prop::Text:
        if (control.kind() == Control::Kind::ComboBox) state_->syncComboText(*cw);
        break;
    case Prop::Picture: state_->syncPictures(*cw); break;
    case Prop::ToolTip: state_->syncToolTip(*cw); break;
    case Prop::Redraw:
        if (!isList) break;
        if (static_cast<ListControl&>(control).redrawEnabled()) state_->scheduleRefill(*cw);
        else SendMessageA(cw->hwnd, WM_SETREDRAW, FALSE, 0);
        break;
    case Prop::Other:
        state_->applyControlLook(*cw);
        if (!state_->pendingRefill.count(cw)) state_->syncListExtras(*cw);
        break;
    case Prop::Checked: break;
    }
}

void Win32Toolkit::menuChanged(MenuItem& item, Prop what) {
    FormWindow* fw = state_->find(item.form());
    if (!fw || fw->destroying) return;
    auto id = fw->menuIds.find(&item);
    if (id == fw->menuIds.end()) return;
    const MenuEntry& entry = fw->menuById[id->second];
    switch (what) {
    case Prop::Caption: {
        std::string text = menuText(item);
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STRING;
        info.dwTypeData = text.data();
        SetMenuItemInfoA(entry.parent, entry.position, TRUE, &info);
        break;
    }
    case Prop::Checked:
        CheckMenuItem(entry.parent, entry.position,
                      MF_BYPOSITION | (item.checked() ? MF_CHECKED : MF_UNCHECKED));
        break;
    case Prop::Enabled:
        EnableMenuItem(entry.parent, entry.position,
                       MF_BYPOSITION | (item.enabled() ? MF_ENABLED : MF_GRAYED));
        break;
    default: return;
    }
    if (entry.parent == fw->menuBar) DrawMenuBar(fw->hwnd);
}

void Win32Toolkit::activate(Form& form) {
    FormWindow* fw = state_->find(form);
    if (!fw || fw->destroying) return;
    SetForegroundWindow(fw->hwnd);
    SetActiveWindow(fw->hwnd);
    state_->syncFocus(*fw);
}

void Win32Toolkit::runEventLoop() {
    if (state_->forms.empty()) return;  // nothing is open: nothing can end the loop
    MSG msg;
    for (;;) {
        state_->releaseDead();
        if (GetMessageA(&msg, nullptr, 0, 0) <= 0) break;
        state_->dispatch(msg);
    }
    state_->releaseDead();
}

void Win32Toolkit::quit() { PostQuitMessage(0); }

void Win32Toolkit::processPendingMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        state_->dispatch(msg);
    }
    state_->refillPending();
    state_->releaseDead();
}

HWND Win32Toolkit::nativeWindow(const Control& control) const {
    ControlWindow* cw = state_->find(control);
    return cw ? fromNative(cw->hwnd) : 0;
}

// ---------------------------------------------------------------------------------------
int Win32Toolkit::messageBox(const std::string& text, UINT style, const std::string& caption) {
    ::HWND owner = GetActiveWindow();
    if (!state_->findByHandle(owner)) owner = nullptr;
    // Without an owner the box still holds up every window of the program.
    if (!owner && !(style & MB_SYSTEMMODAL)) style |= MB_TASKMODAL;
    return MessageBoxA(owner, text.c_str(), caption.c_str(), style);
}

bool Win32Toolkit::setClipboardText(const std::string& text) {
    // The clipboard needs an owner window: EmptyClipboard under no window refuses the data.
    ::HWND owner = GetActiveWindow();
    if (!owner) owner = state_->messageWindow;
    if (!OpenClipboard(owner)) return false;
    bool ok = false;
    if (EmptyClipboard()) {
        if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
            if (void* p = GlobalLock(memory)) {
                std::copy(text.c_str(), text.c_str() + text.size() + 1, static_cast<char*>(p));
                GlobalUnlock(memory);
                ok = SetClipboardData(CF_TEXT, memory) != nullptr;
            }
            if (!ok) GlobalFree(memory);
        }
    }
    CloseClipboard();
    return ok;
}

std::string Win32Toolkit::clipboardText() {
    if (!OpenClipboard(state_->messageWindow)) return {};
    std::string text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(data))) {
            text = p;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

ScreenInfo Win32Toolkit::screen() {
    ScreenInfo s;
    s.twipsPerPixelX = state_->twipsPerPixelX;
    s.twipsPerPixelY = state_->twipsPerPixelY;
    s.widthTwips = GetSystemMetrics(SM_CXSCREEN) * s.twipsPerPixelX;
    s.heightTwips = GetSystemMetrics(SM_CYSCREEN) * s.twipsPerPixelY;
    return s;
}

void Win32Toolkit::setMousePointer(int pointer) {
    state_->pointer = pointer;
    SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(
                                       pointer == kPointerHourglass ? IDC_WAIT : IDC_ARROW)));
}

int Win32Toolkit::mousePointer() { return state_->pointer; }

std::optional<Picture> Win32Toolkit::loadPicture(const std::string& path) {
    return readBmpFile(path);
}

std::shared_ptr<Toolkit> makeWin32Toolkit() { return std::make_shared<Win32Toolkit>(); }

}  // namespace wendrix
