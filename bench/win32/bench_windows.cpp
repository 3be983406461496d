// The benchmark's desktop: opens N top-level windows in this process of its own, then sets the
// named event it was given and runs until its thread gets WM_QUIT. Every fourth window stays
// hidden; one in five titles is not ASCII (accented Latin with CJK, Hebrew, an emoji), so that
// the walk converts more than one byte per character.
//   wendrix_win32_bench_windows COUNT EVENT-NAME
#include <windows.h>

#include <cwchar>
#include <cwctype>
#include <string>

namespace {

LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

std::wstring titleOf(int i) {
    wchar_t number[16];
    std::swprintf(number, 16, L" %03d", i);
    switch (i % 15) {
    case 3: return L"\u00C4rger \u2013 \u65E5\u672C\u8A9E.txt - Notepad" + std::wstring(number);
    case 8: return L"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD" + std::wstring(number);
    case 13: return L"\U0001F389 Party" + std::wstring(number);
    default: return L"Bench window" + std::wstring(number) + L" - a title of ordinary length";
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 3) return 2;
    const int count = _wtoi(argv[1]);
    WNDCLASSW wc{};
    wc.lpfnWndProc = windowProc;
    wc.hInstance = instance;
    wc.lpszClassName = L"WendrixBenchWindow";
    if (!RegisterClassW(&wc)) return 1;
    for (int i = 0; i < count; ++i) {
        HWND hwnd = CreateWindowExW(0, wc.lpszClassName, titleOf(i).c_str(), WS_OVERLAPPEDWINDOW,
                                    20 + (i % 40) * 8, 20 + (i % 30) * 8, 240, 120, nullptr,
                                    nullptr, instance, nullptr);
        if (!hwnd) return 1;
        if (i % 4 != 1) ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    }
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
    if (!ready) return 1;
    SetEvent(ready);
    CloseHandle(ready);
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}
