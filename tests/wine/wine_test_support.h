// Small helpers of the Windows-only suite: unique titles, waiting on the desktop while the
// thread's messages are handled, temporary files and the helper programs.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/win32/win32_app_info.h"

// At global scope, so that the Windows type names mean the platform's own.
namespace wine_test {

// A title no other window of the desktop bears.
inline std::string uniqueTitle(const std::string& base) {
    static int counter = 0;
    return base + " " + std::to_string(GetCurrentProcessId()) + "." + std::to_string(++counter);
}

// Handles this thread's messages until `done` holds or the time is up.
inline bool waitFor(const std::function<bool()>& done, int milliseconds = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        Sleep(10);
    }
}

inline std::string directoryOfTests() {
    return wendrix::win32::splitExePath(wendrix::win32::modulePath()).directory;
}

// The helper program whose window the tests find, raise and close.
inline std::string testWindowProgram() { return directoryOfTests() + "\\wendrix_test_window.exe"; }

// A fresh directory under the temporary directory, removed with its files at the end.
class TempDir {
public:
    TempDir() {
        char base[MAX_PATH];
        GetTempPathA(MAX_PATH, base);
        static int counter = 0;
        path_ = std::string(base) + "wendrix-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(++counter);
        CreateDirectoryA(path_.c_str(), nullptr);
    }
    ~TempDir() { removeTree(path_); }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "\\" + name; }

    static void removeTree(const std::string& dir) {
        WIN32_FIND_DATAA found;
        HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &found);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                const std::string name = found.cFileName;
                if (name == "." || name == "..") continue;
                const std::string full = dir + "\\" + name;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) removeTree(full);
                else DeleteFileA(full.c_str());
            } while (FindNextFileA(h, &found));
            FindClose(h);
        }
        RemoveDirectoryA(dir.c_str());
    }

private:
    std::string path_;
};

// Waits until the program behind a window waits for input: done with its start-up.
inline void waitForIdle(wendrix::HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(reinterpret_cast<HWND>(static_cast<UINT_PTR>(window)), &pid);
    if (HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid)) {
        WaitForInputIdle(process, 5000);
        CloseHandle(process);
    }
}

// Waits for a process to end; true when it ended in time.
inline bool waitForExit(::DWORD processId, int milliseconds = 10000, ::DWORD* exitCode = nullptr) {
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process) return true;  // already gone
    const bool ended = WaitForSingleObject(process, static_cast<::DWORD>(milliseconds)) == WAIT_OBJECT_0;
    if (ended && exitCode) GetExitCodeProcess(process, exitCode);
    CloseHandle(process);
    return ended;
}

}  // namespace wine_test
