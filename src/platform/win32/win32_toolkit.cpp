#include "platform/win32/win32_toolkit.h"
#include "platform/win32/win32_hotkeys.h"

#include "platform/win32/win32_form_view.h"

#include "platform/os/bmp_file.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace wendrix {

using win32::fromNative;
using win32::toNative;
using namespace win32;

// ---------------------------------------------------------------------------------------
Win32Toolkit::Win32Toolkit() : state_(std::make_unique<State>()) {
    // Set before the first window is created: the window procedures are free functions, and the
    // message window below is given no pointer to this state.
    g_state = state_.get();
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    // The system's DPI (the manifest makes the program aware of it): forms are laid out at it,
    // 1440 / dpi twips to the pixel, and follow each change of it.
    HDC screenDc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screenDc, LOGPIXELSY);
    ReleaseDC(nullptr, screenDc);
    // The scale must start above zero, since screen() divides by it. At 96 dpi a pixel is 1440 /
    // 96 = 15 twips.
    state_->dpi = dpi > 0 ? dpi : 96;
    state_->makeFonts();
    state_->programIcon = LoadIconW(instance(), MAKEINTRESOURCEW(kProgramIcon));

    // The class has no background brush, so the system's default handling erases nothing and the
    // background is left to formProc. Without CS_DBLCLKS a double click would arrive as two single
    // ones.
    WNDCLASSW formClass{};
    formClass.style = CS_DBLCLKS;
    formClass.lpfnWndProc = formProc;
    formClass.hInstance = instance();
    formClass.hIcon = state_->programIcon ? state_->programIcon
                                          : LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    formClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    formClass.lpszClassName = kFormClass;
    RegisterClassW(&formClass);

    WNDCLASSW toolkitClass{};
    toolkitClass.lpfnWndProc = toolkitProc;
    toolkitClass.hInstance = instance();
    toolkitClass.lpszClassName = kToolkitClass;
    RegisterClassW(&toolkitClass);
    // A message-only window: it is never shown, yet it can receive posted messages and stand as
    // the clipboard's owner when no form is active.
    state_->messageWindow = CreateWindowExW(0, kToolkitClass, L"", 0, 0, 0, 0, 0, win32::kMessageParent,
                                            nullptr, instance(), nullptr);
}

Win32Toolkit::~Win32Toolkit() {
    for (auto& [form, fw] : state_->forms) {
        // Set before DestroyWindow, which calls the window procedure while it runs; the model must
        // get no events from that.
        fw->destroying = true;
        if (fw->hwnd) DestroyWindow(fw->hwnd);
        if (fw->accelerators) DestroyAcceleratorTable(fw->accelerators);
        if (fw->icon) DestroyIcon(fw->icon);
    }
    if (state_->messageWindow) DestroyWindow(state_->messageWindow);
    // The fonts go after the windows that draw with them.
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
    // The designed client size is kept before setFrame below tells the model the real frame;
    // showWindow restores it for a fixed-border form.
    fw.designClientWidth = form.clientWidth();
    fw.designClientHeight = form.clientHeight();
    // The menu bar must exist by now, because it is handed to CreateWindowExW.
    state_->buildMenus(fw);

    ::DWORD style = 0, exStyle = 0;
    formStyles(form, style, exStyle);
    // A form kept out of the taskbar is owned by the form that is active.
    ::HWND owner = nullptr;
    if (!form.showInTaskbar) {
        ::HWND active = GetActiveWindow();
        if (state_->findByHandle(active)) owner = active;
    }
    // Entered before the window is created, since messages already reach formProc during
    // CreateWindowExW and may look the form up. The reference fw stays good: the pointer moves,
    // not the record.
    state_->forms[&form] = std::move(owned);
    ::HWND hwnd = CreateWindowExW(exStyle, kFormClass, wide(form.caption()).c_str(), style,
                                  state_->px(form.left()), state_->py(form.top()),
                                  state_->px(form.width()), state_->py(form.height()), owner,
                                  fw.menuBar, instance(), &fw);
    if (!hwnd) {
        // A record without a window must not stay behind for find() to return.
        state_->forms.erase(&form);
        return 0;
    }
    // The model learns the real frame: its client area is the outer size less this.
    ::RECT outer{}, client{};
    GetWindowRect(hwnd, &outer);
    GetClientRect(hwnd, &client);
    // A client rectangle starts at 0,0, so its right and bottom are its size. An outer width of
    // 500 pixels around a client width of 484 leaves 16, which is 240 twips at 96 dpi.
    form.setFrame(state_->tw((outer.right - outer.left) - client.right),
                  state_->tw((outer.bottom - outer.top) - client.bottom));
    // showWindow compares against these to see whether the form was given another size in the
    // meantime.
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
    // Out of the map first, so that whatever runs during DestroyWindow no longer finds the form,
    // and a runModal waiting on it sees that it is gone.
    std::unique_ptr<FormWindow> fw = std::move(it->second);
    state_->forms.erase(it);
    fw->destroying = true;
    // Give the forms a modal form disabled back first, so that the owner is activated.
    for (::HWND w : fw->disabledForModal)
        if (IsWindow(w)) EnableWindow(w, TRUE);
    // The pending set holds bare pointers into this record, so they must leave it before the
    // record is freed.
    for (auto& [control, cw] : fw->controls) state_->pendingRefill.erase(cw.get());
    if (fw->hwnd) DestroyWindow(fw->hwnd);  // the menu bar and the tooltips go with it
    if (fw->accelerators) DestroyAcceleratorTable(fw->accelerators);
    if (fw->icon) DestroyIcon(fw->icon);
    state_->released.push_back(std::move(fw));
}

void Win32Toolkit::showWindow(Form& form) {
    FormWindow* fw = state_->find(form);
    if (!fw) return;
    // Controls may have been added to the form since createWindow ran.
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
        // The active window can be this very form, or there may be none; the form then keeps its
        // position.
        if (!owner) owner = GetActiveWindow();
        ::RECT around{};
        if (owner && owner != fw->hwnd && GetWindowRect(owner, &around)) {
            const int ownerLeft = state_->tw(around.left);
            const int ownerTop = state_->tw(around.top);
            const int ownerWidth = state_->tw(around.right - around.left);
            const int ownerHeight = state_->tw(around.bottom - around.top);
            // Reckoned in twips: an owner at 3000 and 9000 wide puts a form 6000 wide at 3000 +
            // 3000 / 2 = 4500. A form wider than its owner sticks out equally on both sides.
            form.move(ownerLeft + (ownerWidth - form.width()) / 2,
                      ownerTop + (ownerHeight - form.height()) / 2, form.width(), form.height());
        }
    }
    state_->syncFormGeometry(*fw);
    fw->shown = true;
    // ShowWindow sends its size and move messages before it returns; the count marks them as our
    // own doing. A count, unlike a flag, also holds when such sections nest.
    ++fw->applying;
    ShowWindow(fw->hwnd, form.windowState() == Form::State::Minimized   ? SW_SHOWMINIMIZED
                         : form.windowState() == Form::State::Maximized ? SW_SHOWMAXIMIZED
                                                                        : SW_SHOWNORMAL);
    --fw->applying;
    // Paints at once instead of waiting until the message queue is empty.
    UpdateWindow(fw->hwnd);
    if (form.focus()) {
        state_->syncFocus(*fw);
    } else if (::HWND first = GetNextDlgTabItem(fw->hwnd, nullptr, FALSE)) {
        // Remembered even when the form is not active. SetFocus would activate the form, so it is
        // called only if it already is.
        fw->lastFocus = first;
        if (GetActiveWindow() == fw->hwnd) SetFocus(first);
    }
}

void Win32Toolkit::runModal(Form& form) {
    FormWindow* fw = state_->find(form);
    if (!fw) return;
    // A handler may destroy the form's window and create a new one for the same Form, which the
    // address alone cannot tell apart. The new one has another serial, and this loop ends.
    const int serial = fw->serial;
    // Every other enabled form waits until this one is gone.
    for (auto& [other, ow] : state_->forms)
        if (ow.get() != fw && IsWindowEnabled(ow->hwnd) && IsWindowVisible(ow->hwnd)) {
            // Only windows disabled here are noted. If A opens modal B and B opens modal C, A is
            // already disabled, so C notes just B, and closing C leaves A waiting for B.
            EnableWindow(ow->hwnd, FALSE);
            fw->disabledForModal.push_back(ow->hwnd);
        }
    auto stillOpen = [&] {
        // Looked up afresh each time, because fw may be freed by releaseDead once the form is
        // destroyed.
        FormWindow* now = state_->find(form);
        return now && now->serial == serial;
    };
    MSG msg;
    while (stillOpen()) {
        state_->releaseDead();
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // This loop has taken WM_QUIT out of the queue, so it is posted again; otherwise the
            // outer loop would go on waiting. A failure (-1) just ends this loop.
            if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));  // for the outer loop
            break;
        }
        state_->dispatch(msg);
    }
    // Reached with the form still open only after a quit or a failure. When the form was
    // destroyed, destroyWindow has already enabled the others.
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
    case Prop::Caption: SetWindowTextW(fw->hwnd, wide(form.caption()).c_str()); break;
    case Prop::Geometry: state_->syncFormGeometry(*fw); break;
    case Prop::Picture:
        fw->background = form.picture() ? std::optional<Dib>(makeDib(*form.picture())) : std::nullopt;
        // The children are drawn again too, since a transparent label shows the background through
        // it.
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
    // A control the form has no window for gets one now, and the single change is not applied
    // separately.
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
        // Every kind but Label is cast to CommandButton here, so only those two kinds may report a
        // changed caption.
        const std::string& caption = control.kind() == Control::Kind::Label
                                         ? static_cast<Label&>(control).caption()
                                         : static_cast<CommandButton&>(control).caption();
        SetWindowTextW(cw->hwnd, wide(caption).c_str());
        if (control.kind() == Control::Kind::Label) state_->placeControl(*cw);  // fits its text
        if (control.kind() == Control::Kind::Label && static_cast<Label&>(control).transparent()) {
            // The old text goes only when the background under the label is drawn again.
            ::RECT r{};
            GetWindowRect(cw->hwnd, &r);
            // Two points make up the rectangle: both corners go from screen to the form's client
            // coordinates, which RedrawWindow expects.
            MapWindowPoints(nullptr, cw->owner->hwnd, reinterpret_cast<::POINT*>(&r), 2);
            RedrawWindow(cw->owner->hwnd, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        }
        break;
    }
    case Prop::Enabled:
        EnableWindow(cw->hwnd, control.enabled());
        // The disabled look of an owner-drawn control is drawn by the program, so a new paint is
        // asked for.
        if (cw->ownerDrawn) InvalidateRect(cw->hwnd, nullptr, TRUE);
        break;
    // SW_SHOWNA shows the control without activating it.
    case Prop::Visible: ShowWindow(cw->hwnd, control.visible() ? SW_SHOWNA : SW_HIDE); break;
    case Prop::Geometry: state_->placeControl(*cw); break;
    case Prop::Items:
        // Queued, not done at once, so the native list can lag behind the model; the cases below
        // check pendingRefill for that reason.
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
        // Switching drawing off takes effect at once. Switching it on goes through a refill, which
        // also brings in what changed meanwhile.
        if (static_cast<ListControl&>(control).redrawEnabled()) state_->scheduleRefill(*cw);
        else SendMessageW(cw->hwnd, WM_SETREDRAW, FALSE, 0);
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
    // An item that was given no id when the menus were built has no native entry to update.
    if (id == fw->menuIds.end()) return;
    const MenuEntry& entry = fw->menuById[id->second];
    switch (what) {
    case Prop::Caption: {
        std::wstring text = wide(menuText(item));
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        // Only the text is replaced; the entry's id, check mark and enabled state stay.
        info.fMask = MIIM_STRING;
        info.dwTypeData = text.data();
        SetMenuItemInfoW(entry.parent, entry.position, TRUE, &info);
        break;
    }
    case Prop::Checked:
        // The entry is addressed by its position, not by a command id, so the stored position must
        // match the real order in the parent menu.
        CheckMenuItem(entry.parent, entry.position,
                      MF_BYPOSITION | (item.checked() ? MF_CHECKED : MF_UNCHECKED));
        break;
    case Prop::Enabled:
        EnableMenuItem(entry.parent, entry.position,
                       MF_BYPOSITION | (item.enabled() ? MF_ENABLED : MF_GRAYED));
        break;
    default: return;
    }
    // Windows does not redraw a menu bar when an entry of it changes, while a drop-down menu is
    // drawn anew each time it opens.
    if (entry.parent == fw->menuBar) DrawMenuBar(fw->hwnd);
}

void Win32Toolkit::activate(Form& form) {
    FormWindow* fw = state_->find(form);
    if (!fw || fw->destroying) return;
    SetForegroundWindow(fw->hwnd);
    // The system may refuse to bring the program to the foreground; this still makes the form the
    // active window of its own thread.
    SetActiveWindow(fw->hwnd);
    state_->syncFocus(*fw);
}

void Win32Toolkit::runEventLoop() {
    // Nothing is open: nothing can end the loop, unless the program runs in the background.
    if (state_->forms.empty() && !win32::eventLoopKept()) return;
    MSG msg;
    for (;;) {
        state_->releaseDead();
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
        state_->dispatch(msg);
    }
    state_->releaseDead();
}

void Win32Toolkit::quit() { PostQuitMessage(0); }

void Win32Toolkit::processPendingMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Posted again for the loop that is running further out. The break is needed, since
            // PeekMessageW would otherwise hand the same quit back without end.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        state_->dispatch(msg);
    }
    // Fills lists still waiting, for instance when a quit cut the loop short, so that the caller
    // finds them up to date.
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
    // Only a form of this toolkit may own the box.
    if (!state_->findByHandle(owner)) owner = nullptr;
    // Without an owner the box still holds up every window of the program.
    if (!owner && !(style & MB_SYSTEMMODAL)) style |= MB_TASKMODAL;
    return MessageBoxW(owner, wide(text).c_str(), wide(caption).c_str(), style);
}

namespace {

// A block of global memory holding `bytes` bytes, for the clipboard; null when none is left.
HGLOBAL globalCopy(const void* data, size_t bytes) {
    // The clipboard takes only movable memory, which has to be locked to get an address to write
    // to.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) return nullptr;
    void* p = GlobalLock(memory);
    if (!p) {
        GlobalFree(memory);
        return nullptr;
    }
    std::memcpy(p, data, bytes);
    GlobalUnlock(memory);
    return memory;
}

bool putOnClipboard(UINT format, HGLOBAL memory) {
    if (!memory) return false;
    // On success the memory belongs to the system and must not be freed here; on failure it is
    // still ours.
    if (SetClipboardData(format, memory)) return true;
    GlobalFree(memory);
    return false;
}

}  // namespace

// The text as Unicode (CF_UNICODETEXT, exact in every script) and, for programs that read
// only the old format, in the ANSI code page (CF_TEXT, "?" for what that page lacks).
bool Win32Toolkit::setClipboardText(const std::string& text) {
    const std::wstring unicode = wide(text);
    std::string ansi;
    // The conversion treats a length of 0 as an error, so an empty text skips it and goes out as a
    // lone NUL in both formats.
    if (!unicode.empty()) {
        const int n = WideCharToMultiByte(CP_ACP, 0, unicode.data(), static_cast<int>(unicode.size()),
                                          nullptr, 0, nullptr, nullptr);
        ansi.resize(static_cast<size_t>(std::max(n, 0)));
        WideCharToMultiByte(CP_ACP, 0, unicode.data(), static_cast<int>(unicode.size()), ansi.data(),
                            n, nullptr, nullptr);
    }
    // The clipboard needs an owner window: EmptyClipboard under no window refuses the data.
    ::HWND owner = GetActiveWindow();
    if (!owner) owner = state_->messageWindow;
    if (!OpenClipboard(owner)) return false;
    bool ok = false;
    if (EmptyClipboard()) {
        // The size is in bytes and includes the NUL that ends clipboard text: "abc" takes (3 + 1)
        // * 2 = 8.
        ok = putOnClipboard(CF_UNICODETEXT,
                            globalCopy(unicode.c_str(), (unicode.size() + 1) * sizeof(wchar_t)));
        // The outcome of this second format is not counted: the call has succeeded once the
        // Unicode text is there.
        if (ok) putOnClipboard(CF_TEXT, globalCopy(ansi.c_str(), ansi.size() + 1));
    }
    // Until it is closed, no other program can open the clipboard.
    CloseClipboard();
    return ok;
}

std::string Win32Toolkit::clipboardText() {
    if (!OpenClipboard(state_->messageWindow)) return {};
    std::string text;
    // The system derives this format itself when only CF_TEXT was put there. The handle stays the
    // clipboard's: it is unlocked but not freed, and the text is copied before closing.
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = utf8(p, std::wcslen(p));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

ScreenInfo Win32Toolkit::screen() {
    ScreenInfo s;
    // Whole twips to the pixel for the model's own sums (8 at 192 dpi, where it is 7.5);
    // the renderer itself converts at the exact scale.
    s.twipsPerPixelX = s.twipsPerPixelY = (1440 + state_->dpi / 2) / state_->dpi;
    // A width of 1920 pixels is 28800 twips at 96 dpi and 19200 at 144.
    s.widthTwips = state_->tw(GetSystemMetrics(SM_CXSCREEN));
    s.heightTwips = state_->tw(GetSystemMetrics(SM_CYSCREEN));
    return s;
}

void Win32Toolkit::setMousePointer(int pointer) {
    state_->pointer = pointer;
    // Every value but kPointerHourglass shows the arrow, though mousePointer() gives back the
    // value as it was set. SetCursor lasts only until the cursor is next set, so the value is kept
    // in the state as well.
    SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(
                                       pointer == kPointerHourglass ? IDC_WAIT : IDC_ARROW)));
}

int Win32Toolkit::mousePointer() { return state_->pointer; }

std::optional<Picture> Win32Toolkit::loadPicture(const std::string& path) {
    return readBmpFile(path);
}

std::shared_ptr<Toolkit> makeWin32Toolkit() { return std::make_shared<Win32Toolkit>(); }

}  // namespace wendrix
