// The tray icon on Windows: Shell_NotifyIconW takes the icon, a click on it opens the menu
// the program builds, and the item chosen with the keyboard runs.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/win32/win32_tray.h"
#include "wine_test_support.h"

namespace {

void pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void press(WORD key) {
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
}

// Runs inside the menu's own message loop: the user's Down, Down, Enter.
void CALLBACK chooseSecond(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    press(VK_DOWN);
    press(VK_DOWN);
    press(VK_RETURN);
}

TEST(Win32Tray, TheIconIsShownAndItsMenuRunsTheItemChosen) {
    auto tray = wendrix::makeWin32TrayIcon();
    if (!tray->available()) GTEST_SKIP() << "this Wine desktop has no taskbar tray";
    std::string chosen;
    tray->show(std::nullopt, "Ketravo Wendrix", [&] {
        return std::vector<wendrix::TrayMenuItem>{{"First", [&] { chosen = "First"; }},
                                                  {"Second", [&] { chosen = "Second"; }},
                                                  {"-", nullptr},
                                                  {"E&xit", [&] { chosen = "Exit"; }}};
    });
    ASSERT_TRUE(tray->shown());
    const HWND window = FindWindowW(L"KetravoWendrixTray", nullptr);
    ASSERT_NE(window, nullptr);
    SetTimer(nullptr, 0, 300, chooseSecond);
    SendMessageW(window, WM_APP + 41, 1, WM_LBUTTONUP);  // as the shell tells a click
    pump();
    EXPECT_EQ(chosen, "Second");
    tray->hide();
    EXPECT_FALSE(tray->shown());
}

}  // namespace
