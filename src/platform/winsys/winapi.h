// The Win32-shaped operations the program calls, by their Win32 names.
//
// Each call first meets the fault injector (tests make any operation raise a run-time
// error), then goes to one of our own model controls when the handle is one (list and combo
// box messages), else to the active window-system backend. The profile calls go to the
// profile backend: our own engine on Linux, the real API on Windows. DlgDirListComboBoxA
// fills a combo box of the form model from the directory listing (platform/os/dir_list.h).
#pragma once

#include <string>

#include "platform/winsys/win_constants.h"
#include "platform/winsys/win_types.h"

namespace wendrix {

HWND GetWindow(HWND hwnd, UINT cmd);
int GetWindowTextLengthA(HWND hwnd);
int GetWindowTextA(HWND hwnd, char* buffer, int maxCount);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindow(HWND hwnd);
HWND FindWindowA(const char* className, const char* windowName);
BOOL ShowWindow(HWND hwnd, int cmdShow);
BOOL BringWindowToTop(HWND hwnd);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
LONG GetWindowLongA(HWND hwnd, int index);
LONG SetWindowWord(HWND hwnd, int index, HWND newValue);
DWORD GetModuleFileNameA(HINSTANCE instance, char* buffer, DWORD size);
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);
// The program file of a process, the whole path; empty when it cannot be read.
std::string ProcessImagePath(DWORD processId);
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL ScreenToClient(HWND hwnd, POINT* point);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
HWND GetDesktopWindow();
UINT ArrangeIconicWindows(HWND hwnd);
UINT GlobalCompact(DWORD minFree);
BOOL ExitWindowsEx(UINT flags, DWORD reserved);
DWORD GetLastError();
void SetLastError(DWORD errorCode);
int DlgDirListComboBoxA(HWND dialog, char* pathSpec, int comboBoxId, int staticPathId,
                        UINT fileType);

// Profile (INI) calls. Null section/key/value pointers mean "none", as in Win32.
DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                               char* buffer, DWORD size, const char* fileName);
BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName);
DWORD GetProfileStringA(const char* section, const char* key, const char* defaultValue,
                        char* buffer, DWORD size);
UINT GetProfileIntA(const char* section, const char* key, INT defaultValue);
BOOL WriteProfileStringA(const char* section, const char* key, const char* value);

// Starts a program from a command line (the platform's program-start service).
bool StartProgram(const std::string& commandLine, int windowStyle);

}  // namespace wendrix
