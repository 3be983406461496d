// One walk of the top-level windows through the task list's own code on the win32 backend
// (SystemTaskList into the main window's kind of list: a sorted list box), timed against a
// minimal lister of the same data in plain wide Win32 calls: GetWindow from the first window
// to the last and, for each window, GetWindowTextLengthW, GetWindowTextW and IsWindowVisible
// (the visible view) or IsWindowVisible, the extended style, the owner and the style (the
// hidden view's taskbar rule). The windows belong to another process
// (wendrix_win32_bench_windows, started here). Ours and the reference take turns, run by run;
// the medians and the ratio are printed, the last line "RESULT windows visible-ours
// visible-reference hidden-ours hidden-reference" in milliseconds, for bench/win32_walk.sh.
//
//   wendrix_win32_walk_bench [--windows N] [--runs K]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/win32_text.h"
#include "walk_ours.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double median(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// The taskbar's rule for a window that would have a button if it were visible, in plain calls.
bool taskbarWindow(::HWND h) {
    const LONG exStyle = ::GetWindowLongW(h, GWL_EXSTYLE);
    if (exStyle & WS_EX_APPWINDOW) return true;
    if ((exStyle & WS_EX_TOOLWINDOW) || ::GetWindow(h, GW_OWNER)) return false;
    const LONG style = ::GetWindowLongW(h, GWL_STYLE);
    return !((style & WS_POPUP) && (style & WS_DISABLED) && (style & WS_CAPTION) != WS_CAPTION);
}

// The reference: the least a Win32 program does for the same list.
std::vector<std::wstring> referenceWalk(::HWND from, bool hiddenView) {
    std::vector<std::wstring> titles;
    std::wstring buffer;
    for (::HWND h = ::GetWindow(from, GW_HWNDFIRST); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        const int length = ::GetWindowTextLengthW(h);
        buffer.resize(static_cast<size_t>(length) + 1);
        const int copied = ::GetWindowTextW(h, buffer.data(), length + 1);
        if (copied <= 0) continue;
        const bool visible = ::IsWindowVisible(h);
        if (hiddenView ? (!visible && taskbarWindow(h)) : visible)
            titles.emplace_back(buffer.data(), static_cast<size_t>(copied));
    }
    return titles;
}

std::vector<std::string> sortedUtf8(const std::vector<std::wstring>& titles) {
    std::vector<std::string> out;
    for (const auto& t : titles) out.push_back(wendrix::win32::utf8(t));
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> sorted(std::vector<std::string> titles) {
    std::sort(titles.begin(), titles.end());
    return titles;
}

std::string wineVersion() {
    using Version = const char*(CDECL*)();
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto get = ntdll ? reinterpret_cast<Version>(
                           reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")))
                     : nullptr;
    return get ? std::string("Wine ") + get() : std::string("not Wine");
}

// The windows' program, started from the folder this program lives in.
struct Windows {
    PROCESS_INFORMATION process{};
    bool start(int count) {
        std::wstring path(MAX_PATH, L'\0');
        path.resize(GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
        path = path.substr(0, path.find_last_of(L"\\/") + 1) + L"wendrix_win32_bench_windows.exe";
        const std::wstring event = L"WendrixBenchWindows" + std::to_wstring(GetCurrentProcessId());
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, event.c_str());
        std::wstring line = L"\"" + path + L"\" " + std::to_wstring(count) + L" " + event;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &process))
            return false;
        HANDLE both[] = {ready, process.hProcess};
        const DWORD woke = WaitForMultipleObjects(2, both, FALSE, 120000);
        CloseHandle(ready);
        return woke == WAIT_OBJECT_0;
    }
    ~Windows() {
        if (!process.hProcess) return;
        PostThreadMessageW(process.dwThreadId, WM_QUIT, 0, 0);
        if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0)
            TerminateProcess(process.hProcess, 1);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
};

}  // namespace

int main(int argc, char** argv) {
    int count = 200, runs = 101;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--windows")) count = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--runs")) runs = std::atoi(argv[i + 1]);
    }
    Windows windows;
    if (!windows.start(count)) {
        std::fprintf(stderr, "the benchmark's windows did not open\n");
        return 1;
    }

    const ::HWND from = reinterpret_cast<::HWND>(walk_bench::startProgram());

    int walked = 0;
    for (::HWND h = ::GetWindow(from, GW_HWNDFIRST); h; h = ::GetWindow(h, GW_HWNDNEXT)) ++walked;
    std::printf("%s, %d top-level windows (%d opened by the benchmark), %d runs each\n",
                wineVersion().c_str(), walked, count, runs);

    int status = 0;
    double result[2][2] = {};
    const char* names[] = {"visible view", "hidden view"};
    for (int view = 0; view < 2; ++view) {
        const bool hidden = view == 1;
        auto ours = [&] { walk_bench::programWalk(hidden); };
        std::vector<std::wstring> reference;
        auto theirs = [&] { reference = referenceWalk(from, hidden); };
        ours();
        theirs();
        const std::vector<std::string> found = walk_bench::programTitles();
        if (sorted(found) != sortedUtf8(reference)) {
            std::fprintf(stderr, "%s: the two walks found different titles (%zu and %zu)\n",
                         names[view], found.size(), reference.size());
            status = 1;
        }
        std::vector<double> oursMs, theirsMs;
        for (int r = 0; r < runs; ++r) {
            // Taking turns, each going first every other run.
            for (int k = 0; k < 2; ++k) {
                const bool oursNow = (r + k) % 2 == 0;
                const auto t0 = Clock::now();
                oursNow ? ours() : theirs();
                (oursNow ? oursMs : theirsMs).push_back(msSince(t0));
            }
        }
        result[view][0] = median(oursMs);
        result[view][1] = median(theirsMs);
        std::printf("%s: %zu titles; wendrix %.3f ms, reference %.3f ms (medians), %.2fx\n",
                    names[view], found.size(), result[view][0], result[view][1],
                    result[view][0] / result[view][1]);
    }
    std::printf("RESULT %d %.4f %.4f %.4f %.4f\n", count, result[0][0], result[0][1],
                result[1][0], result[1][1]);
    std::fflush(stdout);
    walk_bench::stopProgram();
    return status;
}
