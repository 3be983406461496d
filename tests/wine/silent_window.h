// A window that does not answer, for the tests that the program never waits on one: its own
// thread creates it, then either never handles a message again (NoPump) or handles them until
// it is asked for its title, where it stays (StuckOnTitle). For comparison, one that answers
// but declines every show (KeepsHidden), as Wine 10's explorer does with its empty taskbar.
// At the end the thread is let go: it destroys its window and ends.
#pragma once

#include <windows.h>

#include <string>
#include <thread>

namespace wine_test {

class SilentWindow {
public:
    enum Kind { NoPump, StuckOnTitle, KeepsHidden };

    SilentWindow(Kind kind, const std::wstring& title, bool visible) : kind_(kind) {
        release_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = std::thread([this, title, visible, ready] { run(title, visible, ready); });
        WaitForSingleObject(ready, 10000);
        CloseHandle(ready);
    }
    ~SilentWindow() {
        SetEvent(release_);
        thread_.join();
        CloseHandle(release_);
    }
    SilentWindow(const SilentWindow&) = delete;
    SilentWindow& operator=(const SilentWindow&) = delete;

    HWND hwnd() const { return hwnd_; }
    // Lets the thread go on (and end) before the end of the scope.
    void release() { SetEvent(release_); }

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<SilentWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self && self->kind_ == StuckOnTitle && (msg == WM_GETTEXT || msg == WM_GETTEXTLENGTH))
            WaitForSingleObject(self->release_, INFINITE);
        if (self && self->kind_ == KeepsHidden && msg == WM_WINDOWPOSCHANGING)
            reinterpret_cast<WINDOWPOS*>(lParam)->flags &= ~SWP_SHOWWINDOW;
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }

    void run(const std::wstring& title, bool visible, HANDLE ready) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = windowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"WendrixSilentWindow";
        RegisterClassW(&wc);  // a second time fails harmlessly: the class is there
        hwnd_ = CreateWindowExW(0, wc.lpszClassName, title.c_str(), WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0),
                                80, 80, 240, 120, nullptr, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetEvent(ready);
        if (kind_ == NoPump) {
            WaitForSingleObject(release_, INFINITE);
        } else {
            while (MsgWaitForMultipleObjects(1, &release_, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
                MSG msg;
                while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            }
        }
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }

    Kind kind_;
    HANDLE release_ = nullptr;
    HWND hwnd_ = nullptr;
    std::thread thread_;
};

}  // namespace wine_test
