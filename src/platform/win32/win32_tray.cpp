/*
 * Puts one icon in the notification area and opens its menu at the pointer. A hidden window is the
 * centre of it: the shell posts the icon's mouse events there, and the window procedure finds the
 * object through the pointer stored in the window's user data. A click calls the stored menu
 * builder, shows the items it returns and runs the action of the chosen one. The tooltip and the
 * builder are kept from the last show, so the icon can be added again when the taskbar is created
 * anew.
 */
#include "platform/win32/win32_tray.h"

#include <windows.h>
#include <shellapi.h>

#include <cwchar>

#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_text.h"

namespace wendrix {
namespace {

constexpr wchar_t kWindowClass[] = L"KetravoWendrixTray";
// Messages from WM_APP up to 0xBFFF are left to the application, so this one cannot be mistaken
// for a system message.
constexpr ::UINT kCallback = WM_APP + 41;
constexpr ::UINT kIconId = 1;
// Menu ids start above 0 because TrackPopupMenu returns 0 when nothing was chosen.
constexpr ::UINT kFirstItem = 100;

class Win32TrayIcon : public TrayIcon {
public:
    Win32TrayIcon() {
        // The class is registered once per process, by the first icon made; registering the same
        // name again would fail.
        static const bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = proc;
            wc.hInstance = win32::moduleInstance();
            wc.lpszClassName = kWindowClass;
            return RegisterClassW(&wc) != 0;
        }();
        (void)registered;
        // A window never shown, without a title (the task list leaves it out): the icon's
        // messages come to it, and the menus need a window to be the foreground one.
        window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  win32::moduleInstance(), nullptr);
        // Messages sent while CreateWindowExW is still running find a null pointer here, so proc
        // hands them to DefWindowProcW.
        if (window_) SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<::LONG_PTR>(this));
    }
    ~Win32TrayIcon() override {
        // The icon goes first, because the shell knows it by this window's handle.
        hide();
        if (window_) DestroyWindow(window_);
        if (icon_) DestroyIcon(icon_);
    }

    bool available() override { return FindWindowW(L"Shell_TrayWnd", nullptr) != nullptr; }

    void show(const std::optional<Picture>&, const std::string& toolTip,
              std::function<std::vector<TrayMenuItem>()> menu) override {
        // The builder is kept, not its result: each click asks it for a new list, so captions and
        // greyed items are as they stand at that moment.
        build_ = std::move(menu);
        toolTip_ = toolTip;
        NOTIFYICONDATAW data = iconData();
        data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        data.uCallbackMessage = kCallback;
        if (!icon_) icon_ = programIcon();
        data.hIcon = icon_;
        const std::wstring tip = win32::wide(toolTip);
        // Leaves the last element of the zeroed array as the terminator, since wcsncpy adds none
        // when it cuts a long text.
        wcsncpy(data.szTip, tip.c_str(), sizeof data.szTip / sizeof data.szTip[0] - 1);
        // A failed add leaves shown_ false, so the next show adds again; a failed modify leaves it
        // true.
        shown_ = Shell_NotifyIconW(shown_ ? NIM_MODIFY : NIM_ADD, &data) != 0 || shown_;
    }

    void hide() override {
        if (!shown_) return;
        NOTIFYICONDATAW data = iconData();
        Shell_NotifyIconW(NIM_DELETE, &data);
        shown_ = false;
    }
    bool shown() const override { return shown_; }

    void popUpAtPointer(const std::vector<TrayMenuItem>& items) override { track(items); }

private:
    // The icon at the size the notification area shows at its monitor's DPI (LoadIconMetric,
    // where the common controls have it), else at the system's small-icon size.
    static ::HICON programIcon() {
        using LoadIconMetricFn = ::HRESULT(WINAPI*)(::HINSTANCE, PCWSTR, int, ::HICON*);
        ::HICON icon = nullptr;
        // GetModuleHandleW finds the library only if the process has already loaded it, and takes
        // no reference that would need freeing.
        if (::HMODULE controls = GetModuleHandleW(L"comctl32.dll")) {
            if (auto load = reinterpret_cast<LoadIconMetricFn>(
                    reinterpret_cast<void*>(GetProcAddress(controls, "LoadIconMetric"))))
                if (load(win32::moduleInstance(), MAKEINTRESOURCEW(1), 0 /* LIM_SMALL */, &icon) != S_OK) icon = nullptr;
        }
        if (!icon) {
            const int size = GetSystemMetrics(SM_CXSMICON);
            icon = static_cast<::HICON>(
                LoadImageW(win32::moduleInstance(), MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        }
        return icon ? icon : LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    }

    // The window and the id together name the icon to the shell, so add, modify and delete must
    // all start from this same pair.
    NOTIFYICONDATAW iconData() const {
        NOTIFYICONDATAW data{};
        data.cbSize = sizeof data;
        data.hWnd = window_;
        data.uID = kIconId;
        return data;
    }

    // The menu at the pointer; the chosen item's action runs after it has closed.
    void track(const std::vector<TrayMenuItem>& items) {
        ::HMENU menu = CreatePopupMenu();
        if (!menu) return;
        // A separator uses up its index too, so an id maps straight back to its item: "Open", "-",
        // "Quit" give 100, no id and 102, and 102 - 100 finds items[2].
        for (size_t i = 0; i < items.size(); ++i) {
            const TrayMenuItem& item = items[i];
            if (item.caption == "-") {
                AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
                continue;
            }
            ::UINT flags = MF_STRING | (item.onClick ? 0 : MF_GRAYED);
            AppendMenuW(menu, flags, kFirstItem + i, win32::wide(item.caption).c_str());
            if (item.isDefault) SetMenuDefaultItem(menu, static_cast<::UINT>(kFirstItem + i), FALSE);
        }
        ::POINT at{};
        GetCursorPos(&at);
        // The menu closes when the user clicks elsewhere only while our window is in front.
        SetForegroundWindow(window_);
        // TPM_RETURNCMD makes the call wait until the menu closes and return the chosen id;
        // TPM_NONOTIFY keeps WM_COMMAND from being sent as well.
        const int chosen = static_cast<int>(
            TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, window_, nullptr));
        // An empty message after the menu makes it close properly the next time it is opened from
        // a notification icon.
        PostMessageW(window_, WM_NULL, 0, 0);
        DestroyMenu(menu);
        if (chosen >= static_cast<int>(kFirstItem) && chosen - kFirstItem < items.size()) {
            const auto& click = items[static_cast<size_t>(chosen) - kFirstItem].onClick;
            if (click) click();
        }
    }

    static ::LRESULT CALLBACK proc(::HWND hwnd, ::UINT msg, ::WPARAM wParam, ::LPARAM lParam) {
        auto* self = reinterpret_cast<Win32TrayIcon*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        // Explorer started again (after a crash): the icons are to be added anew.
        static const ::UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
        // Registration gives 0 on failure, and 0 is also WM_NULL, which track posts to this
        // window; the test against 0 keeps the two apart.
        if (self && msg == taskbarCreated && taskbarCreated != 0 && self->shown_) {
            // Cleared first so that show uses NIM_ADD; the new taskbar has no icon to modify.
            self->shown_ = false;
            self->show(std::nullopt, self->toolTip_, self->build_);
            return 0;
        }
        if (self && msg == kCallback) {
            // The low word of lParam holds the mouse message, not a position, which is why track
            // asks for the pointer itself.
            const ::UINT mouse = LOWORD(lParam);
            if ((mouse == WM_RBUTTONUP || mouse == WM_LBUTTONUP) && self->build_) self->track(self->build_());
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }

    ::HWND window_ = nullptr;
    bool shown_ = false;
    ::HICON icon_ = nullptr;
    std::string toolTip_;
    std::function<std::vector<TrayMenuItem>()> build_;
};

}  // namespace

// The icon appears only with the first show. The thread that calls this owns the hidden window and
// has to run a message loop, or clicks go unanswered.
std::shared_ptr<TrayIcon> makeWin32TrayIcon() { return std::make_shared<Win32TrayIcon>(); }

}  // namespace wendrix
