// The Windows program's entry point: fills the application object, installs the win32
// backends (real windows, native controls, the real profile calls) and starts the program.
// The task commands (/LIST, /HIDE ...) open no window: they print to the console the program
// was started from (or to where its output was sent), and to nothing when there is none;
// /? shows the usage in a message box.
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/app.h"
#include "core/command_line.h"
#include "core/console_toolkit.h"
#include "platform/forms/toolkit.h"
#include "platform/os/app_info.h"
#include "platform/os/text.h"
#include "platform/profile/profile_api.h"
#include "platform/win32/win32_app_info.h"
#include "platform/win32/win32_desktop.h"
#include "platform/forms/tray_icon.h"
#include "platform/win32/win32_hotkeys.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_toolkit.h"
#include "platform/win32/win32_tray.h"
#include "platform/winsys/window_system.h"
#include "ui/autohide/autohide_run.h"
#include "ui/shortcuts/shortcuts_run.h"

namespace {

// The console of the process that started us, or the handles our output was redirected to.
class ParentConsole : public wendrix::Console {
public:
    ParentConsole() {
        out_ = redirected(GetStdHandle(STD_OUTPUT_HANDLE));
        err_ = redirected(GetStdHandle(STD_ERROR_HANDLE));
        if (out_ && err_) return;
        // A GUI program has no console of its own: it borrows its parent's, if there is one.
        if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
        const HANDLE console = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, OPEN_EXISTING, 0, nullptr);
        if (console == INVALID_HANDLE_VALUE) return;
        if (!out_) out_ = console;
        if (!err_) err_ = console;
        // The shell printed its prompt before we write: start on a line of our own.
        write(out_, "\n");
    }
    void out(std::string_view text) override {
        if (!write(out_, text)) outFailed_ = true;
    }
    void err(std::string_view text) override { write(err_, text); }
    // Whether output that had somewhere to go could not be written (a full disk, a closed
    // pipe). Output with nowhere to go (no console, no redirection) is no failure.
    bool outFailed() const { return outFailed_; }

private:
    // Output sent to a file or a pipe. A console handle is no use until we are attached to
    // that console, which the parent's is only after AttachConsole.
    static HANDLE redirected(HANDLE h) {
        if (h == nullptr || h == INVALID_HANDLE_VALUE) return nullptr;
        const ::DWORD type = GetFileType(h);
        return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE ? h : nullptr;
    }
    static bool write(HANDLE h, std::string_view text) {
        if (!h) return true;
        std::string lines;  // CR LF, as Windows text has them
        for (const char c : text) {
            if (c == '\n') lines += '\r';
            lines += c;
        }
        ::DWORD mode = 0;
        if (GetConsoleMode(h, &mode)) {
            // A console shows UTF-16; our texts are UTF-8.
            const int n = MultiByteToWideChar(CP_UTF8, 0, lines.data(), static_cast<int>(lines.size()), nullptr, 0);
            std::wstring wide(static_cast<size_t>(n), L'\0');
            MultiByteToWideChar(CP_UTF8, 0, lines.data(), static_cast<int>(lines.size()), wide.data(), n);
            ::DWORD written = 0;
            return WriteConsoleW(h, wide.data(), static_cast<::DWORD>(wide.size()), &written, nullptr) &&
                   written == wide.size();
        }
        ::DWORD written = 0;
        return WriteFile(h, lines.data(), static_cast<::DWORD>(lines.size()), &written, nullptr) &&
               written == lines.size();
    }
    bool outFailed_ = false;
    HANDLE out_ = nullptr;
    HANDLE err_ = nullptr;
};

// The arguments after the program's name, read from the wide command line as UTF-8: a title
// in any script. (__argv holds what the ANSI code page can say: "Caf\351", "????".)
std::vector<std::string> wideArguments() {
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(wendrix::win32::utf8(wide[i]));
    LocalFree(wide);
    return arguments;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    // commandLine is the text after the program's own path.
    wendrix::win32::loadAppInfo(wendrix::App(), commandLine ? commandLine : "");
    const wendrix::Command command = wendrix::ParseWindowsCommandLine(wideArguments());
    if (command.kind == wendrix::CommandKind::Help) {
        MessageBoxA(nullptr, wendrix::WindowsUsageText().c_str(), wendrix::App().title.c_str(),
                    MB_OK | MB_ICONINFORMATION);
        return wendrix::kExitDone;
    }
    if (command.kind != wendrix::CommandKind::Window) {
        ParentConsole console;
        if (command.kind == wendrix::CommandKind::UsageError) {
            console.err(wendrix::App().exeName + ": " + command.error + "\n" + wendrix::App().exeName +
                        " /? tells more.\n");
            return wendrix::kExitUsage;
        }
        wendrix::setWindowSystem(wendrix::makeWin32Desktop());
        wendrix::setProfileApi(wendrix::nativeProfileApi());
        const int status = wendrix::RunTaskCommand(command, console);
        if (!console.outFailed()) return status;
        console.err(wendrix::App().exeName + ": cannot write to standard output\n");
        return wendrix::kExitFailed;
    }
    wendrix::App().commandLine = command.rest;  // empty (the main window) or /AUTOHIDE
    wendrix::autoHideOptions().waitSeconds = command.waitSeconds;
    // A copy that owns the keys and the tray runs already: it shows its window instead (the
    // AutoHide pass runs all the same).
    const bool autoHide = wendrix::text::equalsIgnoreCase(wendrix::text::trim(wendrix::App().commandLine), "/AUTOHIDE");
    if (!autoHide && wendrix::Win32Hotkeys::askOwnerToShow()) return wendrix::kExitDone;
    wendrix::setWindowSystem(wendrix::makeWin32Desktop());
    if (command.noPrompt) {
        // The AutoHide pass with no boxes: what it would show goes to the console.
        static ParentConsole console;
        wendrix::setToolkit(std::make_shared<wendrix::ConsoleToolkit>(console, false));
    } else {
        wendrix::setToolkit(wendrix::makeWin32Toolkit());
    }
    wendrix::setProfileApi(wendrix::nativeProfileApi());
    auto keys = std::make_shared<wendrix::Win32Hotkeys>();
    wendrix::setGlobalKeys(keys);
    wendrix::setTrayIcon(wendrix::makeWin32TrayIcon());
    wendrix::SetStartedInBackground(command.background);
    wendrix::Main();
    if (wendrix::OwnsKeysOrTray()) {
        keys->claimInstance([] { wendrix::ShowMainWindow(); });
        wendrix::win32::keepEventLoop(true);
    }
    wendrix::RunUntilExit();
    return 0;
}
