// The window-system contract on the win32 backend under Wine: the foreign windows are those
// of the contract-window helper, one process for each window.
#include <windows.h>
#include <shellapi.h>

#include <map>
#include <stdexcept>
#include <string>

#include "platform/win32/win32_app_info.h"
#include "platform/win32/win32_desktop.h"
#include "platform/win32/win32_handles.h"
#include "support/window_system_contract.h"
#include "wine_test_support.h"

namespace wendrix::contract {
namespace {

using win32::fromNative;
using win32::toNative;

// Must equal the class name of the helper's window, because findWindowOf compares the whole name
// and open() gives up when nothing matches. className() repeats it as a narrow string, so the two
// change together.
constexpr wchar_t kClass[] = L"WendrixContractWindow";

// Converts in two calls: the first has no output buffer and only measures, the second fills a
// string of that size. The length is passed explicitly, so no terminator is counted in n. Empty
// text returns early because MultiByteToWideChar fails on a length of zero.
std::wstring wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// The helper's window: the window of that class that the process owns.
struct Search {
    ::DWORD pid;
    ::HWND found;
};
::BOOL CALLBACK findWindowOf(::HWND hwnd, ::LPARAM param) {
    // EnumWindows calls back before it returns, so a pointer to the caller's local Search stays
    // valid throughout.
    auto* s = reinterpret_cast<Search*>(param);
    ::DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    // A class name longer than 63 characters is cut to fit, which cannot produce a false match
    // with the 21 characters of kClass.
    wchar_t cls[64] = {};
    GetClassNameW(hwnd, cls, 64);
    if (pid == s->pid && std::wstring(cls) == kClass) {
        s->found = hwnd;
        // Stops the enumeration at the first match. EnumWindows then returns zero as it would on
        // failure, so open() looks at search.found instead of the result.
        return FALSE;
    }
    return TRUE;
}

// A notification icon of ours while the contract runs. Wine 10's explorer keeps its taskbar
// (Shell_TrayWnd) hidden while the tray holds no icon, taking SWP_SHOWWINDOW out of any request
// to show it ("WM_WINDOWPOSCHANGING clearing SWP_SHOWWINDOW" in its systray trace); a taskbar
// on Windows always has something to show. Wine 8 shows its empty one.
class TrayIcon {
public:
    TrayIcon() {
        owner_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, win32::kMessageParent, nullptr, nullptr, nullptr);
        data_.cbSize = sizeof data_;
        data_.hWnd = owner_;
        data_.uID = 1;
        data_.uFlags = NIF_ICON;
        data_.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
        added_ = Shell_NotifyIconW(NIM_ADD, &data_);
    }
    ~TrayIcon() {
        if (added_) Shell_NotifyIconW(NIM_DELETE, &data_);
        DestroyWindow(owner_);
    }
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

private:
    ::HWND owner_ = nullptr;
    NOTIFYICONDATAW data_{};
    BOOL added_ = FALSE;
};

class Win32Driver : public DesktopDriver {
public:
    ~Win32Driver() override {
        while (!helpers_.empty()) destroy(helpers_.begin()->first);
    }

    HWND open(const std::string& title, bool visible) override {
        const std::wstring program = wide(wine_test::directoryOfTests() + "\\wendrix_contract_window.exe");
        // CreateProcessW may write into the command line, so it gets a modifiable string. The
        // program is quoted against spaces in its path.
        std::wstring line = L"\"" + program + L"\" " + wide(title);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        // Without this flag wShowWindow would be ignored and a window asked to be hidden could
        // appear.
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = static_cast<WORD>(visible ? SW_SHOWNORMAL : SW_HIDE);
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &process))
            throw std::runtime_error("cannot start the contract-window helper");
        CloseHandle(process.hThread);
        // The result is not checked, since the polling below decides whether the window has come
        // up.
        WaitForInputIdle(process.hProcess, 10000);
        Search search{process.dwProcessId, nullptr};
        wine_test::waitFor([&] {
            EnumWindows(findWindowOf, reinterpret_cast<::LPARAM>(&search));
            return search.found != nullptr;
        });
        // The process is not in helpers_ yet, so the destructor would not reach it; it has to be
        // ended and its handle closed here.
        if (!search.found) {
            TerminateProcess(process.hProcess, 1);
            CloseHandle(process.hProcess);
            throw std::runtime_error("the contract-window helper showed no window");
        }
        const HWND h = fromNative(search.found);
        helpers_[h] = Helper{process.hProcess, process.dwProcessId};
        return h;
    }
    void retitle(HWND window, const std::string& title) override {
        SetWindowTextW(toNative(window), wide(title).c_str());
    }
    // Asks first and forces later: WM_CLOSE, up to five seconds for the process to exit, then
    // termination. A window not in helpers_ is ignored, so destroying one twice does nothing the
    // second time.
    void destroy(HWND window) override {
        auto it = helpers_.find(window);
        if (it == helpers_.end()) return;
        DWORD_PTR result = 0;
        // The time limit keeps a helper that no longer answers from blocking the test run.
        SendMessageTimeoutW(toNative(window), WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
        if (WaitForSingleObject(it->second.process, 5000) != WAIT_OBJECT_0) TerminateProcess(it->second.process, 1);
        // TerminateProcess does not wait for the process to end, hence the second wait. It returns
        // at once if the process has already gone.
        WaitForSingleObject(it->second.process, 5000);
        CloseHandle(it->second.process);
        helpers_.erase(it);
    }
    DWORD processId(HWND window) override {
        auto it = helpers_.find(window);
        return it == helpers_.end() ? 0 : it->second.pid;
    }
    std::string imagePath() override { return wine_test::directoryOfTests() + "\\wendrix_contract_window.exe"; }
    std::string className() override { return "WendrixContractWindow"; }
    // Our own windows' messages are handled meanwhile.
    bool settle(const std::function<bool()>& condition) override {
        return wine_test::waitFor(condition, 5000);
    }

private:
    struct Helper {
        // Owned by this entry: it comes from CreateProcessW and is closed in destroy().
        HANDLE process;
        ::DWORD pid;
    };
    std::map<HWND, Helper> helpers_;
    TrayIcon trayIcon_;
};

Backend makeWin32() {
    Backend b;
    b.windows = makeWin32Desktop();
    b.driver = std::make_unique<Win32Driver>();
    b.laterRun = [] { return makeWin32Desktop(); };
    b.ownProcessId = GetCurrentProcessId();
    b.ownImagePath = win32::modulePath();
    return b;
}

INSTANTIATE_TEST_SUITE_P(Win32, WindowSystemContract,
                         ::testing::Values(BackendFactory{"win32", makeWin32}),
                         BackendFactory::testName);

}  // namespace
}  // namespace wendrix::contract
