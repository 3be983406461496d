#include "platform/win32/win32_desktop.h"

#include "platform/win32/win32_handles.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string_view>
#include <thread>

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

// A window of another thread (another program's, mostly) is never waited on without end:
// each call that reaches one either cannot block, or is bounded by this many milliseconds.
constexpr ::UINT kPatience = 2000;
// How long a window that answers is given to carry out a show or hide asked of it.
constexpr ::DWORD kSettle = 500;

bool ofThisThread(::HWND hwnd) { return GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId(); }

// Whether the window's thread handles a message within the patience (at once no, when the
// system already holds it hung).
bool answers(::HWND hwnd) {
    ::DWORD_PTR ignored = 0;
    return SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kPatience, &ignored) != 0;
}

// Handles the messages other threads send to ours (not the posted ones) for at most the
// given milliseconds, or until `done` holds: the window waited on may be sending us one.
template <typename Done>
bool waitHandlingSent(::DWORD milliseconds, Done done) {
    const ::DWORD start = GetTickCount();
    for (;;) {
        if (done()) return true;
        const ::DWORD spent = GetTickCount() - start;
        if (spent >= milliseconds) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<::DWORD>(milliseconds - spent, 20),
                                  QS_SENDMESSAGE);
        ::MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

// A message to every top-level window, of which each may keep it for the patience (Wine 10's
// own hidden windows among them): sent from a thread of its own and awaited within the
// patience in all, our own windows' messages handled meanwhile. The text it carries (the
// changed section's name of WM_WININICHANGE, the one message broadcast) is its own copy, so
// that it outlives the caller's; the answer is 0 when the broadcast has not ended in time.
LRESULT broadcast(::UINT msg, ::WPARAM wParam, ::LPARAM lParam) {
    struct Shared {
        std::string text;
        ::LRESULT answer = 0;
        HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ~Shared() { CloseHandle(done); }
    };
    auto shared = std::make_shared<Shared>();
    const bool carriesText = msg == WM_WININICHANGE && lParam != 0;
    if (carriesText) shared->text = reinterpret_cast<const char*>(lParam);
    std::thread([shared, msg, wParam, lParam, carriesText] {
        ::DWORD_PTR answer = 0;
        SendMessageTimeoutA(toNative(0xFFFF) /* HWND_BROADCAST */, msg, wParam,
                            carriesText ? reinterpret_cast<::LPARAM>(shared->text.c_str()) : lParam,
                            SMTO_ABORTIFHUNG, kPatience, &answer);
        shared->answer = static_cast<::LRESULT>(answer);
        SetEvent(shared->done);
    }).detach();
    const bool ended =
        waitHandlingSent(kPatience, [&] { return WaitForSingleObject(shared->done, 0) == WAIT_OBJECT_0; });
    return ended ? shared->answer : 0;
}

// The program's mark on a window it hid: milliseconds since 1601 when it hid it, larger with
// every hide, in two properties of 32 bits each (a property holds a handle's size).
constexpr wchar_t kMarkLow[] = L"Wendrix.HiddenMark";
constexpr wchar_t kMarkHigh[] = L"Wendrix.HiddenMark.High";

std::uint64_t nextMark() {
    static std::uint64_t last = 0;
    ::FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const std::uint64_t ms =
        ((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime) / 10000;
    last = std::max(ms, last + 1);
    return last;
}

void setMark(::HWND hwnd) {
    const std::uint64_t mark = nextMark();
    SetPropW(hwnd, kMarkLow, reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(mark & 0xFFFFFFFFu)));
    SetPropW(hwnd, kMarkHigh, reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(mark >> 32)));
}

void clearMark(::HWND hwnd) {
    RemovePropW(hwnd, kMarkLow);
    RemovePropW(hwnd, kMarkHigh);
}

// Titles from this many UTF-16 units on are looked for by our own walk when the system's
// lookup does not find them: well below where it stops finding any.
constexpr size_t kLongTitle = 16384;

bool sameIgnoringCase(std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// The topmost top-level window with the title (and the class, when one is named), as
// FindWindowW matches them.
::HWND findByLongTitle(const wchar_t* className, std::wstring_view title) {
    for (::HWND h = ::GetWindow(::GetDesktopWindow(), GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        if (className) {
            wchar_t cls[257] = L"";
            const int n = GetClassNameW(h, cls, 257);
            if (!sameIgnoringCase(std::wstring_view(cls, static_cast<size_t>(std::max(n, 0))), className)) continue;
        }
        if (sameIgnoringCase(win32::wide(win32::windowTitle(h)), title)) return h;
    }
    return nullptr;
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
// script) on the exact UTF-16 title. The system finds no title longer than about 32 000
// characters (Wine's lookup reads titles into a buffer of that size), though the walk lists
// it: a long title not found so is looked for by a walk of our own, with the same matching.
HWND Win32Desktop::FindWindowA(const char* className, const char* windowName) {
    const std::wstring wideClass = className ? win32::wide(className) : std::wstring();
    const std::wstring wideName = windowName ? win32::wide(windowName) : std::wstring();
    const ::HWND found = ::FindWindowW(className ? wideClass.c_str() : nullptr,
                                       windowName ? wideName.c_str() : nullptr);
    if (found || wideName.size() < kLongTitle) return fromNative(found);
    return fromNative(findByLongTitle(className ? wideClass.c_str() : nullptr, wideName));
}
// ShowWindow's answer (whether the window was visible before) for every window; another
// thread's window is first asked whether it answers at all, then shown or hidden by the call
// that does not wait for it, and its new state awaited within the patience. One that does
// not answer is left as it is: 0, with ERROR_TIMEOUT as the last error.
BOOL Win32Desktop::ShowWindow(HWND hwnd, int cmdShow) {
    ::HWND h = toNative(hwnd);
    const bool hide = cmdShow == SW_HIDE;
    BOOL wasVisible = FALSE;
    if (!h || !::IsWindow(h) || ofThisThread(h)) {
        wasVisible = ::ShowWindow(h, cmdShow);
    } else {
        wasVisible = ::IsWindowVisible(h);
        const bool hungLately = hung_.window == hwnd && GetTickCount() - hung_.at < kPatience;
        if (hungLately || !answers(h)) {
            hung_ = {hwnd, GetTickCount()};
            ::SetLastError(ERROR_TIMEOUT);
            return FALSE;
        }
        if (!ShowWindowAsync(h, cmdShow)) return FALSE;  // refused: the last error says why
        // It stopped answering meanwhile, before it did what was asked. (One that did it and
        // then hangs, asked for its title by the taskbar, say, was shown or hidden all the same.)
        if (!answers(h) && (::IsWindowVisible(h) != 0) == hide) {
            hung_ = {hwnd, GetTickCount()};
            ::SetLastError(ERROR_TIMEOUT);
            return FALSE;
        }
        // The request is carried out by the window's thread, perhaps after that answer; a
        // window may also decline it (Wine 10's explorer keeps its empty taskbar hidden).
        if ((wasVisible != 0) == hide) waitHandlingSent(kSettle, [&] { return (::IsWindowVisible(h) != 0) != hide; });
        // Carried out: an earlier call's timeout (a title the window would not give) is no
        // failure of this one, whose 0 may well mean "was hidden".
        ::SetLastError(ERROR_SUCCESS);
    }
    if (hide && wasVisible) setMark(h);
    else if (!hide && h) clearMark(h);
    return wasVisible;
}
std::vector<std::string> Win32Desktop::WindowClass(HWND hwnd) {
    wchar_t name[257] = {};
    const int n = ::GetClassNameW(toNative(hwnd), name, 256);
    if (n <= 0) return {};
    return {win32::utf8(name, static_cast<size_t>(n))};
}

std::uint64_t Win32Desktop::HiddenMark(HWND hwnd) {
    const ::HWND h = toNative(hwnd);
    const auto high = reinterpret_cast<std::uintptr_t>(GetPropW(h, kMarkHigh));
    if (high == 0) return 0;
    const auto low = reinterpret_cast<std::uintptr_t>(GetPropW(h, kMarkLow));
    return (static_cast<std::uint64_t>(high) << 32) | (low & 0xFFFFFFFFu);
}
BOOL Win32Desktop::BringWindowToTop(HWND hwnd) {
    return SetWindowPos(hwnd, 0 /* the top */, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}
// Another thread's window is moved by a request it carries out itself (SWP_ASYNCWINDOWPOS),
// awaited within the patience. A window shown or hidden is neither moved nor sized, as
// Windows has it: Wine 10 would apply the zero size given with SWP_SHOWWINDOW.
BOOL Win32Desktop::SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy,
                                UINT flags) {
    if (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) flags |= SWP_NOMOVE | SWP_NOSIZE;
    ::HWND h = toNative(hwnd);
    if (!h || ofThisThread(h)) return ::SetWindowPos(h, toNative(insertAfter), x, y, cx, cy, flags);
    const BOOL done = ::SetWindowPos(h, toNative(insertAfter), x, y, cx, cy, flags | SWP_ASYNCWINDOWPOS);
    if (done) answers(h);
    return done;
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

// A message to another thread's window waits for an answer within the patience only: the
// answer is 0 from one that does not answer.
LRESULT Win32Desktop::SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ::HWND h = toNative(hwnd);
    if (hwnd == 0xFFFF) return broadcast(msg, wParam, lParam);  // HWND_BROADCAST
    if (!h || ofThisThread(h)) return ::SendMessageA(h, msg, wParam, lParam);
    ::DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(h, msg, wParam, lParam, SMTO_ABORTIFHUNG, kPatience, &answer)) return 0;
    return static_cast<LRESULT>(answer);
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
    ::HWND h = toNative(hwnd);
    if (!h || ofThisThread(h)) return ::MoveWindow(h, x, y, width, height, repaint);
    return SetWindowPos(hwnd, 0, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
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
