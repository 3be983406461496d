// A small remote control for the screenshots of the Windows program under Wine:
//   wendrix_window_tool.exe rect  TITLE          prints the window's left top width height
//   wendrix_window_tool.exe keys  TITLE KEYS     brings the window to the front and types
//                                               Alt with the first key (a menu's access
//                                               key), then the others: "oa" is Options ▸
//                                               AutoHide Setup (menus of another process
//                                               cannot be read, but typed)
//   wendrix_window_tool.exe close TITLE          closes the window as its close box does
// Each waits up to thirty seconds for a top-level window with that exact title; exit code 1
// when none comes.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

HWND waitForWindow(const wchar_t* title) {
    for (int i = 0; i < 300; ++i) {
        if (HWND h = FindWindowW(nullptr, title); h && IsWindowVisible(h)) return h;
        Sleep(100);
    }
    return nullptr;
}

void key(WORD vk, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof input);
    Sleep(50);
}

void press(WORD vk) {
    key(vk, false);
    key(vk, true);
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc < 3) return 2;
    const std::wstring command = argv[1];
    HWND window = waitForWindow(argv[2]);
    if (!window) return 1;
    if (command == L"rect") {
        RECT r{};
        GetWindowRect(window, &r);
        std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
        return 0;
    }
    if (command == L"keys" && argc >= 4) {
        SetForegroundWindow(window);
        Sleep(200);
        const std::wstring keys = argv[3];
        for (size_t i = 0; i < keys.size(); ++i) {
            const WORD vk = static_cast<WORD>(LOBYTE(VkKeyScanW(keys[i])));
            if (i == 0) {
                key(VK_MENU, false);
                press(vk);
                key(VK_MENU, true);
            } else {
                press(vk);
            }
        }
        return 0;
    }
    if (command == L"close") {
        PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    }
    return 2;
}
