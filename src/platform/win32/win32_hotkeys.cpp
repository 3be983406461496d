#include "platform/win32/win32_hotkeys.h"

#include <windows.h>

#include <set>

#include "platform/win32/win32_handles.h"

// The parent of message-only windows (HWND_MESSAGE, which names our own HWND in here).
static const ::HWND kMessageParent = HWND_MESSAGE;

namespace wendrix {
namespace {

constexpr wchar_t kWindowClass[] = L"KetravoWendrixKeys";
constexpr wchar_t kMutexName[] = L"Local\\KetravoWendrixOwner";
bool loopKept = false;

::UINT showMessage() {
    static const ::UINT message = RegisterWindowMessageW(L"KetravoWendrixShowMainWindow");
    return message;
}

}  // namespace

struct Win32Hotkeys::State {
    ::HWND window = nullptr;
    ::HANDLE mutex = nullptr;
    std::set<int> ids;
    Win32Hotkeys* owner = nullptr;
    std::function<void()> onShow;

    static ::LRESULT CALLBACK proc(::HWND hwnd, ::UINT msg, ::WPARAM wParam, ::LPARAM lParam) {
        auto* state = reinterpret_cast<State*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (state && msg == WM_HOTKEY) {
            if (state->owner->pressed) state->owner->pressed(static_cast<int>(wParam));
            return 0;
        }
        if (state && msg == showMessage() && showMessage() != 0) {
            if (state->onShow) state->onShow();
            return 1;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
};

Win32Hotkeys::Win32Hotkeys() : state_(std::make_unique<State>()) {
    state_->owner = this;
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = State::proc;
        wc.hInstance = win32::moduleInstance();
        wc.lpszClassName = kWindowClass;
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
    state_->window = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, kMessageParent, nullptr,
                                     win32::moduleInstance(), nullptr);
    if (state_->window) SetWindowLongPtrW(state_->window, GWLP_USERDATA, reinterpret_cast<::LONG_PTR>(state_.get()));
}

Win32Hotkeys::~Win32Hotkeys() {
    releaseAll();
    if (state_->window) DestroyWindow(state_->window);
    if (state_->mutex) CloseHandle(state_->mutex);
}

std::string Win32Hotkeys::grab(int id, const KeyChord& chord) {
    if (!state_->window) return "the program has no window for its keys";
    // MOD_NOREPEAT: a key held down acts once.
    if (!RegisterHotKey(state_->window, id, chord.modifiers | 0x4000, chord.virtualKey)) {
        const ::DWORD error = ::GetLastError();
        return error == ERROR_HOTKEY_ALREADY_REGISTERED ? "another program has taken the key"
                                                        : "Windows refused the key (error " + std::to_string(error) + ")";
    }
    state_->ids.insert(id);
    return {};
}

void Win32Hotkeys::releaseAll() {
    for (const int id : state_->ids) UnregisterHotKey(state_->window, id);
    state_->ids.clear();
}

bool Win32Hotkeys::claimInstance(std::function<void()> onShow) {
    if (state_->mutex) return true;
    ::HANDLE mutex = CreateMutexW(nullptr, TRUE, kMutexName);
    if (!mutex) return false;
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return false;
    }
    state_->mutex = mutex;
    state_->onShow = std::move(onShow);
    return true;
}

bool Win32Hotkeys::askOwnerToShow() {
    ::HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, kMutexName);
    if (!mutex) return false;
    CloseHandle(mutex);
    // The owner's message window is ours by its class; a message-only window is found below
    // HWND_MESSAGE. Ours, when this copy made one already, is skipped.
    for (::HWND w = nullptr; (w = FindWindowExW(kMessageParent, w, kWindowClass, nullptr)) != nullptr;) {
        ::DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == GetCurrentProcessId()) continue;
        ::DWORD_PTR answer = 0;
        if (SendMessageTimeoutW(w, showMessage(), 0, 0, SMTO_ABORTIFHUNG, 3000, &answer) && answer == 1) {
            AllowSetForegroundWindow(pid);
            return true;
        }
    }
    return false;
}

namespace win32 {
void keepEventLoop(bool keep) { loopKept = keep; }
bool eventLoopKept() { return loopKept; }
}  // namespace win32

}  // namespace wendrix
