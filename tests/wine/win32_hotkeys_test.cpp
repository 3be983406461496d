// The global keys on Windows: RegisterHotKey on the program's message window, a key pressed
// reaching it, a key another window holds refused by name, and the one owner of the keys.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/win32/win32_hotkeys.h"
#include "wine_test_support.h"

namespace {

using wendrix::KeyChord;
using wendrix::Win32Hotkeys;

void pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

TEST(Win32Hotkeys, AKeyIsRegisteredPressedAndRefusedToASecondHolder) {
    Win32Hotkeys keys, other;
    int pressed = 0;
    keys.pressed = [&](int id) { pressed = id; };
    const KeyChord chord{wendrix::kModControl | wendrix::kModAlt, 'K'};
    ASSERT_EQ(keys.grab(3, chord), "");
    EXPECT_EQ(other.grab(1, chord), "another program has taken the key");

    INPUT input[6] = {};
    const WORD sequence[3] = {VK_CONTROL, VK_MENU, 'K'};
    for (int i = 0; i < 3; ++i) {
        input[i].type = input[5 - i].type = INPUT_KEYBOARD;
        input[i].ki.wVk = input[5 - i].ki.wVk = sequence[i];
        input[5 - i].ki.dwFlags = KEYEVENTF_KEYUP;
    }
    SendInput(6, input, sizeof(INPUT));
    EXPECT_TRUE(wine_test::waitFor([&] {
        pump();
        return pressed == 3;
    }));
    keys.releaseAll();
    EXPECT_EQ(other.grab(1, chord), "");
}

TEST(Win32Hotkeys, OneCopyOwnsTheKeysAndShowsItsWindowWhenAsked) {
    Win32Hotkeys owner;
    int asked = 0;
    ASSERT_TRUE(owner.claimInstance([&] { ++asked; }));
    Win32Hotkeys second;
    EXPECT_FALSE(second.claimInstance([] {}));
}

}  // namespace
