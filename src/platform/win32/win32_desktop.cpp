#include "platform/win32/win32_desktop.h"

#include "platform/win32/win32_handles.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "platform/os/wtf8.h"
#include "platform/win32/win32_text.h"

#include "platform/forms/forms.h"
#include "platform/forms/model_registry.h"

namespace wendrix {
namespace {

using win32::fromNative;
using win32::toNative;

constexpr wchar_t kOwnWindowClass[] = L"WendrixOwnWindow";

// The program's own plain windows: closing one (its close box, SC_CLOSE from another
// program) unloads the form it stands for, as closing a rendered form does.
::LRESULT CALLBACK ownWindowProc(::HWND hwnd, ::UINT msg, ::WPARAM wParam, ::LPARAM lParam) {
    if (msg == WM_CLOSE) {
        if (Form* form = model::form(fromNative(hwnd))) {
            form->userClose();
            return 0;
        }
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void registerOwnWindowClass() {
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ownWindowProc;
        wc.hInstance = win32::moduleInstance();
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kOwnWindowClass;
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
}

// Shutting down or restarting needs the shutdown privilege in the process token.
void enableShutdownPrivilege() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
        return;
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid))
        AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    CloseHandle(token);
}

}  // namespace

HWND Win32Desktop::GetWindow(HWND hwnd, UINT cmd) {
    return fromNative(::GetWindow(toNative(hwnd), cmd));
}
// Titles are read with the wide calls and given in UTF-8, so that every script survives. The
// length in UTF-8 bytes needs the text itself: the text read for GetWindowTextLengthA is kept
// for the GetWindowTextA that follows it on the same window (as every caller does, to size
// its buffer), so that a walk reads each title once.
int Win32Desktop::GetWindowTextLengthA(HWND hwnd) {
    lastTitle_.window = hwnd;
    lastTitle_.text = hwnd ? win32::windowTitle(toNative(hwnd)) : std::string();
    lastTitle_.readAt = GetTickCount();
    return static_cast<int>(lastTitle_.text.size());
}
int Win32Desktop::GetWindowTextA(HWND hwnd, char* buffer, int maxCount) {
    if (!buffer || maxCount <= 0) return 0;
    std::string title;
    if (!hwnd) {
        // Handle 0 is no window (Wine would copy whatever its buffer held).
    } else if (lastTitle_.window == hwnd && GetTickCount() - lastTitle_.readAt < kTitleFresh) {
        title = std::move(lastTitle_.text);
    } else {
        title = win32::windowTitle(toNative(hwnd));
    }
    lastTitle_.window = 0;
    lastTitle_.text.clear();
    // As the ANSI call: at most maxCount - 1 bytes and a NUL, a character never cut.
    const size_t n = text::characterBoundary(title, static_cast<size_t>(maxCount - 1));
    std::memcpy(buffer, title.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}
BOOL Win32Desktop::IsWindowVisible(HWND hwnd) { return ::IsWindowVisible(toNative(hwnd)); }
BOOL Win32Desktop::IsWindow(HWND hwnd) { return ::IsWindow(toNative(hwnd)); }
// The wide lookup: the system's own matching (whole title, letter case ignored in every
// script) on the exact UTF-16 title.
HWND Win32Desktop::FindWindowA(const char* className, const char* windowName) {
    const std::wstring wideClass = className ? win32::wide(className) : std::wstring();
    const std::wstring wideName = windowName ? win32::wide(windowName) : std::wstring();
    return fromNative(::FindWindowW(className ? wideClass.c_str() : nullptr,
                                    windowName ? wideName.c_str() : nullptr));
}
BOOL Win32Desktop::ShowWindow(HWND hwnd, int cmdShow) {
    return ::ShowWindow(toNative(hwnd), cmdShow);
}
BOOL Win32Desktop::BringWindowToTop(HWND hwnd) { return ::BringWindowToTop(toNative(hwnd)); }
BOOL Win32Desktop::SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy,
                                UINT flags) {
    return ::SetWindowPos(toNative(hwnd), toNative(insertAfter), x, y, cx, cy, flags);
}
LONG Win32Desktop::GetWindowLongA(HWND hwnd, int index) {
    return static_cast<LONG>(::GetWindowLongA(toNative(hwnd), index));
}
// The owner slot (GWL_HWNDPARENT) holds a whole window handle: a 16-bit SetWindowWord would
// cut it, so the owner is set through SetWindowLongA. Other indices are the word call.
LONG Win32Desktop::SetWindowWord(HWND hwnd, int index, HWND newValue) {
    if (index == GWL_HWNDPARENT)
        return static_cast<LONG>(
            ::SetWindowLongA(toNative(hwnd), GWL_HWNDPARENT, static_cast<::LONG>(newValue)));
    return ::SetWindowWord(toNative(hwnd), index, static_cast<WORD>(newValue));
}
DWORD Win32Desktop::GetModuleFileNameA(HINSTANCE instance, char* buffer, DWORD size) {
    if (!buffer || size == 0) return 0;
    std::wstring path(32768, L'\0');
    const ::DWORD n = ::GetModuleFileNameW(
        reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(instance)), path.data(),
        static_cast<::DWORD>(path.size()));
    const std::string utf8 = win32::utf8(path.data(), n);
    // As the ANSI call: what fits in size - 1 bytes, and a NUL.
    const size_t copied = text::characterBoundary(utf8, size - 1);
    std::memcpy(buffer, utf8.data(), copied);
    buffer[copied] = '\0';
    return static_cast<DWORD>(copied);
}
DWORD Win32Desktop::GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
    ::DWORD pid = 0;
    const ::DWORD thread = ::GetWindowThreadProcessId(toNative(hwnd), &pid);
    if (processId) *processId = pid;
    return thread;
}

std::optional<std::string> Win32Desktop::ProcessImagePath(DWORD processId) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process) return std::nullopt;
    // The whole path, however long: grow the buffer until it fits.
    std::wstring path(MAX_PATH, L'\0');
    std::optional<std::string> result;
    for (;;) {
        ::DWORD size = static_cast<::DWORD>(path.size());
        if (QueryFullProcessImageNameW(process, 0, path.data(), &size)) {
            result = win32::utf8(path.data(), size);
            break;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || path.size() >= 32768) break;
        path.resize(path.size() * 2);
    }
    CloseHandle(process);
    return result;
}

LRESULT Win32Desktop::SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return ::SendMessageA(toNative(hwnd), msg, wParam, lParam);
}
BOOL Win32Desktop::GetWindowRect(HWND hwnd, RECT* rect) {
    ::RECT r{};
    const BOOL ok = ::GetWindowRect(toNative(hwnd), &r);
    if (ok && rect) *rect = RECT{r.left, r.top, r.right, r.bottom};
    return ok;
}
BOOL Win32Desktop::ScreenToClient(HWND hwnd, POINT* point) {
    ::POINT p{point->x, point->y};
    const BOOL ok = ::ScreenToClient(toNative(hwnd), &p);
    if (ok) *point = POINT{p.x, p.y};
    return ok;
}
BOOL Win32Desktop::MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return ::MoveWindow(toNative(hwnd), x, y, width, height, repaint);
}
HWND Win32Desktop::GetDesktopWindow() { return fromNative(::GetDesktopWindow()); }
UINT Win32Desktop::ArrangeIconicWindows(HWND hwnd) {
    return ::ArrangeIconicWindows(toNative(hwnd));
}
UINT Win32Desktop::GlobalCompact(DWORD minFree) {
    return static_cast<UINT>(::GlobalCompact(minFree));
}
BOOL Win32Desktop::ExitWindowsEx(UINT flags, DWORD reserved) {
    if (flags & (EWX_SHUTDOWN | EWX_REBOOT | EWX_POWEROFF)) enableShutdownPrivilege();
    return ::ExitWindowsEx(flags, reserved);
}

// The program-start service: the command line as a program file with its arguments, the
// window style handed to the new program unchanged (as its first ShowWindow's command).
bool Win32Desktop::StartProgram(const std::string& commandLine, int windowStyle) {
    std::wstring mutableLine = win32::wide(commandLine);  // CreateProcessW may write into it
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(windowStyle);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

HWND Win32Desktop::CreateOwnWindow(const std::string& caption) {
    registerOwnWindowClass();
    ::HWND hwnd = CreateWindowExW(0, kOwnWindowClass, win32::wide(caption).c_str(), WS_OVERLAPPEDWINDOW,
                                  CW_USEDEFAULT, CW_USEDEFAULT, 320, 200, nullptr, nullptr,
                                  win32::moduleInstance(), nullptr);
    return fromNative(hwnd);
}
void Win32Desktop::DestroyOwnWindow(HWND hwnd) { DestroyWindow(toNative(hwnd)); }
void Win32Desktop::SetOwnWindowCaption(HWND hwnd, const std::string& caption) {
    SetWindowTextW(toNative(hwnd), win32::wide(caption).c_str());
}
void Win32Desktop::SetOwnWindowVisible(HWND hwnd, bool visible) {
    ::ShowWindow(toNative(hwnd), visible ? SW_SHOWNA : SW_HIDE);
}

DWORD Win32Desktop::GetLastError() { return ::GetLastError(); }
void Win32Desktop::SetLastError(DWORD errorCode) { ::SetLastError(errorCode); }

std::shared_ptr<WindowSystem> makeWin32Desktop() { return std::make_shared<Win32Desktop>(); }

HWND Win32Desktop::GetForegroundWindow() {
    ::HWND w = ::GetForegroundWindow();
    if (!w) return 0;
    if (::HWND root = GetAncestor(w, GA_ROOT)) w = root;
    // The desktop's own windows: its background (Progman, WorkerW) and the taskbars.
    wchar_t cls[64] = {};
    GetClassNameW(w, cls, 64);
    for (const wchar_t* shell : {L"Progman", L"WorkerW", L"Shell_TrayWnd", L"Shell_SecondaryTrayWnd"})
        if (std::wcscmp(cls, shell) == 0) return 0;
    return fromNative(w);
}

}  // namespace wendrix
