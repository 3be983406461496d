// Wendrix.exe itself under Wine (the suite passes its path in WENDRIX_EXE): the main window
// lists the desktop's tasks and closes as an application is closed; /AUTOHIDE hides the
// listed windows and ends.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/win32/win32_desktop.h"
#include "platform/win32/win32_handles.h"
#include "wine_test_support.h"

namespace {

using wendrix::win32::toNative;
using wine_test::uniqueTitle;
using wine_test::waitFor;

class ProgramTest : public testing::Test {
protected:
    wendrix::Win32Desktop desktop;
    wine_test::TempDir dir;
    std::string exe = dir.file("Wendrix.exe");
    PROCESS_INFORMATION process{};
    std::vector<wendrix::HWND> windows;

    void SetUp() override {
        char source[MAX_PATH] = "";
        if (!GetEnvironmentVariableA("WENDRIX_EXE", source, MAX_PATH))
            GTEST_SKIP() << "WENDRIX_EXE names no program";
        ASSERT_TRUE(CopyFileA(source, exe.c_str(), FALSE)) << source;
    }
    void TearDown() override {
        if (process.hProcess) {
            if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process.hProcess, 1);
            WaitForSingleObject(process.hProcess, 5000);
            CloseHandle(process.hProcess);
            CloseHandle(process.hThread);
        }
        for (wendrix::HWND h : windows) desktop.DestroyOwnWindow(h);
    }
    wendrix::HWND visibleWindow(const std::string& title) {
        const wendrix::HWND h = desktop.CreateOwnWindow(title);
        desktop.SetOwnWindowVisible(h, true);
        windows.push_back(h);
        return h;
    }
    void start(const std::string& arguments) {
        std::string line = "\"" + exe + "\"" + arguments;
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   dir.path().c_str(), &startup, &process));
    }
    // Waits for the program to end, handling our windows' messages meanwhile (it sends
    // some to them: a hide, for one).
    bool ended(DWORD* exitCode = nullptr) {
        const bool done = waitFor([&] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; }, 20000);
        if (done && exitCode) GetExitCodeProcess(process.hProcess, exitCode);
        return done;
    }
};

TEST_F(ProgramTest, TheMainWindowListsTheTasksAndClosesAsAnApplicationIs) {
    const std::string task = uniqueTitle("Wendrix Listed Task");
    visibleWindow(task);
    start("");
    wendrix::HWND main = 0;
    ASSERT_TRUE(waitFor([&] {
        main = desktop.FindWindowA(nullptr, "Ketravo Wendrix");
        return main && IsWindowVisible(toNative(main));
    }, 20000));
    wendrix::DWORD pid = 0;
    desktop.GetWindowThreadProcessId(main, &pid);
    EXPECT_EQ(pid, process.dwProcessId);
    const auto path = desktop.ProcessImagePath(pid);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(lstrcmpiA(path->c_str(), exe.c_str()), 0) << *path;

    // The task list: our window is there, the program's own is not.
    HWND list = FindWindowExA(toNative(main), nullptr, "LISTBOX", nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitFor([&] { return SendMessageA(list, LB_GETCOUNT, 0, 0) > 0; }));
    EXPECT_GE(SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(task.c_str())), 0);
    EXPECT_EQ(SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>("Ketravo Wendrix")), LB_ERR);

    desktop.SendMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    DWORD exitCode = 1;
    ASSERT_TRUE(ended(&exitCode));
    EXPECT_EQ(exitCode, 0u);
}

TEST_F(ProgramTest, AutoHideHidesTheListedWindowsAndEnds) {
    const std::string first = uniqueTitle("Wendrix AutoHide First");
    const std::string second = uniqueTitle("Wendrix AutoHide Second");
    const wendrix::HWND a = visibleWindow(first);
    const wendrix::HWND b = visibleWindow(second);
    const wendrix::HWND kept = visibleWindow(uniqueTitle("Wendrix AutoHide Kept"));
    const std::string ini = dir.file("Wendrix.INI");
    WritePrivateProfileStringA("AutoHide", "Program1", first.c_str(), ini.c_str());
    WritePrivateProfileStringA("AutoHide", "Program2", "NOT USED", ini.c_str());
    WritePrivateProfileStringA("AutoHide", "Program7", second.c_str(), ini.c_str());
    start(" /autohide ");
    DWORD exitCode = 1;
    ASSERT_TRUE(ended(&exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_FALSE(desktop.IsWindowVisible(a));
    EXPECT_FALSE(desktop.IsWindowVisible(b));
    EXPECT_TRUE(desktop.IsWindowVisible(kept));
    EXPECT_EQ(desktop.FindWindowA(nullptr, "Ketravo Wendrix"), 0u);
}

}  // namespace
