// Wendrix.exe itself under Wine (the suite passes its path in WENDRIX_EXE): the main window
// lists the desktop's tasks and closes as an application is closed; /AUTOHIDE hides the
// listed windows and ends.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "platform/win32/win32_desktop.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_text.h"
#include "silent_window.h"
#include "wine_test_support.h"

namespace {

using wendrix::win32::toNative;
using wine_test::uniqueTitle;
using wine_test::waitFor;

// Runs a private copy of the program from a temporary folder against windows that this test
// process owns, and judges it from outside by window state, exit code and printed text. SetUp
// makes the copy, so a settings file written into the same folder belongs to that run. A test
// launches it with start, which leaves the process in the fixture for ended and TearDown, or with
// runCommand, which gathers the output and closes its own handles. Both ways wait through waitFor,
// since the program would block on messages to our windows if this thread stopped handling them.
class ProgramTest : public testing::Test {
protected:
    wendrix::Win32Desktop desktop;
    wine_test::TempDir dir;
    // Members are initialised in the order declared, so dir has to stay above this one.
    std::string exe = dir.file("Wendrix.exe");
    // A null hProcess tells TearDown that nothing was started. There is room for one start per
    // test, as a second would overwrite these handles.
    PROCESS_INFORMATION process{};
    std::vector<wendrix::HWND> windows;

    void SetUp() override {
        char source[MAX_PATH] = "";
        // Skipping here keeps the test body from running. TearDown still runs and finds a null
        // process and no windows.
        if (!GetEnvironmentVariableA("WENDRIX_EXE", source, MAX_PATH))
            GTEST_SKIP() << "WENDRIX_EXE names no program";
        ASSERT_TRUE(CopyFileA(source, exe.c_str(), FALSE)) << source;
    }
    void TearDown() override {
        if (process.hProcess) {
            // A timeout of 0 only asks for the state: WAIT_TIMEOUT means the program is still
            // running, as after a failed assertion. Termination is asynchronous, hence the second
            // wait before the handles are closed.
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
        // The arguments follow the closing quote directly, so they must bring their own leading
        // space, as " /?" does. runCommand adds that space itself.
        std::string line = "\"" + exe + "\"" + arguments;
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   dir.path().c_str(), &startup, &process));
    }
    // Waits for the program to end, handling our windows' messages meanwhile (it sends
    // some to them: a hide, for one).
    bool ended(DWORD* exitCode = nullptr) {
        // Polls with a timeout of 0 inside waitFor instead of blocking for the whole 20 seconds,
        // which would leave our windows unanswered.
        const bool done = waitFor([&] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; }, 20000);
        // The code is written only once the process has ended. Callers preset 1, so an untouched
        // value cannot pass for success.
        if (done && exitCode) GetExitCodeProcess(process.hProcess, exitCode);
        return done;
    }
};

TEST_F(ProgramTest, TheMainWindowListsTheTasksAndClosesAsAnApplicationIs) {
    const std::string task = uniqueTitle("Wendrix Listed Task");
    visibleWindow(task);
    start("");
    wendrix::HWND main = 0;
    // The window can exist before it is shown, so both conditions are polled together.
    ASSERT_TRUE(waitFor([&] {
        main = desktop.FindWindowA(nullptr, "Ketravo Wendrix");
        return main && IsWindowVisible(toNative(main));
    }, 20000));
    wendrix::DWORD pid = 0;
    // A caption does not prove whose window was found; the process id ties it to the program just
    // started.
    desktop.GetWindowThreadProcessId(main, &pid);
    EXPECT_EQ(pid, process.dwProcessId);
    const auto path = desktop.ProcessImagePath(pid);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(lstrcmpiA(path->c_str(), exe.c_str()), 0) << *path;

    // The task list: our window is there, the program's own is not.
    HWND list = FindWindowExA(toNative(main), nullptr, "LISTBOX", nullptr);
    ASSERT_NE(list, nullptr);
    // The window may be visible before its list is filled, so the searches below wait for a first
    // item.
    ASSERT_TRUE(waitFor([&] { return SendMessageA(list, LB_GETCOUNT, 0, 0) > 0; }));
    // Starting at -1 searches the whole list from the top. The result is an index, so 0 is a hit
    // and LB_ERR, which is -1, a miss.
    EXPECT_GE(SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(task.c_str())), 0);
    EXPECT_EQ(SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>("Ketravo Wendrix")), LB_ERR);

    // This is the message that the title bar's close button produces, so the program goes through
    // its ordinary closing.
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
    // The control: visible like the other two but absent from the settings, so it must survive the
    // run.
    const wendrix::HWND kept = visibleWindow(uniqueTitle("Wendrix AutoHide Kept"));
    const std::string ini = dir.file("Wendrix.INI");
    WritePrivateProfileStringA("AutoHide", "Program1", first.c_str(), ini.c_str());
    WritePrivateProfileStringA("AutoHide", "Program2", "NOT USED", ini.c_str());
    // The jump from Program2 to Program7 shows that neither an entry matching no window nor a gap
    // in the numbers ends the search.
    WritePrivateProfileStringA("AutoHide", "Program7", second.c_str(), ini.c_str());
    // Lower case and blanks on both sides check that the switch is recognised in either form.
    start(" /autohide ");
    DWORD exitCode = 1;
    ASSERT_TRUE(ended(&exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_FALSE(desktop.IsWindowVisible(a));
    EXPECT_FALSE(desktop.IsWindowVisible(b));
    EXPECT_TRUE(desktop.IsWindowVisible(kept));
    EXPECT_EQ(desktop.FindWindowA(nullptr, "Ketravo Wendrix"), 0u);
}

// Runs Wendrix.exe with arguments, its output sent to a pipe (or, with `detached`, to no
// console and no handles at all); gives its exit code and what it printed.
struct CommandRun {
    // Stays 9999 when the pipe or the process could not be created, which differs from the codes
    // 0, 1 and 2 that the tests expect.
    DWORD exitCode = 9999;
    std::string output;
};
CommandRun runCommand(const std::string& exe, const std::string& arguments, bool detached = false,
               const char* environment = nullptr) {
    CommandRun run;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return run;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (!detached) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = writeEnd;
        startup.hStdError = writeEnd;
    }
    PROCESS_INFORMATION process{};
    // A wide command line: the arguments (UTF-8) may name titles in any script.
    std::wstring line = wendrix::win32::wide("\"" + exe + "\" " + arguments);
    STARTUPINFOW startupW{};
    startupW.cb = sizeof startupW;
    startupW.dwFlags = startup.dwFlags;
    startupW.hStdOutput = startup.hStdOutput;
    startupW.hStdError = startup.hStdError;
    const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, !detached,
                                        detached ? DETACHED_PROCESS : 0, const_cast<char*>(environment),
                                        nullptr, &startupW, &process);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return run;
    }
    // The program asks our windows for their titles: our messages are handled meanwhile, and
    // the pipe is read on a thread of its own.
    std::thread reader([&] {
        char buffer[4096];
        DWORD n = 0;
        while (ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0) run.output.append(buffer, n);
    });
    // One that does not end in time is ended, as timeout(1) ends it: status 124.
    if (!waitFor([&] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; }, 20000))
        TerminateProcess(process.hProcess, 124);
    WaitForSingleObject(process.hProcess, 5000);
    reader.join();
    CloseHandle(readEnd);
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return run;
}

TEST_F(ProgramTest, TheCommandsListHideUnhideAndRaiseWithTheirExitCodes) {
    const std::string task = uniqueTitle("Wendrix Command Task");
    const wendrix::HWND window = visibleWindow(task);
    CommandRun r = runCommand(exe, "/LIST");
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_NE(r.output.find(task + "\r\n"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Ketravo Wendrix\r\n"), std::string::npos) << r.output;

    r = runCommand(exe, "/list /json");
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_NE(r.output.find("{\"title\":\"" + task + "\",\"visible\":true,\"pid\":" +
                            std::to_string(GetCurrentProcessId())),
              std::string::npos) << r.output;

    r = runCommand(exe, "/HIDE \"" + task + "\"");
    EXPECT_EQ(r.exitCode, 0u) << r.output;
    EXPECT_FALSE(desktop.IsWindowVisible(window));
    r = runCommand(exe, "/LIST /HIDDEN");
    EXPECT_NE(r.output.find(task + "\r\n"), std::string::npos) << r.output;
    r = runCommand(exe, "/UNHIDE \"" + task + "\"");
    EXPECT_EQ(r.exitCode, 0u) << r.output;
    EXPECT_TRUE(desktop.IsWindowVisible(window));
    r = runCommand(exe, "/RAISE \"" + task + "\"");
    EXPECT_EQ(r.exitCode, 0u) << r.output;

    r = runCommand(exe, "/HIDE \"" + task + "\" \"No Such Window Anywhere\"");
    EXPECT_EQ(r.exitCode, 1u);
    EXPECT_NE(r.output.find("Wendrix: no window is titled \"No Such Window Anywhere\"\r\n"), std::string::npos)
        << r.output;
    EXPECT_FALSE(desktop.IsWindowVisible(window));  // the title that was found is handled
    r = runCommand(exe, "/LIST extra");
    EXPECT_EQ(r.exitCode, 2u);
    EXPECT_NE(r.output.find("/LIST takes /HIDDEN, /JSON and /LONG only"), std::string::npos) << r.output;
    r = runCommand(exe, "Twin");  // a stray word opens no window
    EXPECT_EQ(r.exitCode, 2u);
    EXPECT_NE(r.output.find("unknown argument Twin"), std::string::npos) << r.output;

    // No console and no handles: the command still runs, and prints nowhere.
    r = runCommand(exe, "/UNHIDE \"" + task + "\"", true);
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_EQ(r.output, "");
    EXPECT_TRUE(desktop.IsWindowVisible(window));
}

TEST_F(ProgramTest, HideActiveAndUnhideLastActOnTheWindowInUse) {
    const std::string task = uniqueTitle("Wendrix Active Task");
    const wendrix::HWND window = visibleWindow(task);
    SetForegroundWindow(toNative(window));
    ASSERT_TRUE(waitFor([&] { return GetForegroundWindow() == toNative(window); }));
    CommandRun r = runCommand(exe, "/HIDEACTIVE");
    EXPECT_EQ(r.exitCode, 0u) << r.output;
    EXPECT_FALSE(desktop.IsWindowVisible(window));
    r = runCommand(exe, "/hideactive extra");
    EXPECT_EQ(r.exitCode, 2u) << r.output;
    r = runCommand(exe, "/UNHIDELAST");
    EXPECT_EQ(r.exitCode, 0u) << r.output;
    EXPECT_TRUE(desktop.IsWindowVisible(window));
}

// Wendrix.exe /BACKGROUND with a key: no window, the key (RegisterHotKey) hides the window in
// use, and a second start shows the main window and ends.
TEST_F(ProgramTest, InTheBackgroundAKeyHidesTheWindowInUseAndASecondStartShowsTheWindow) {
    HANDLE ini = CreateFileA(dir.file("Wendrix.INI").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    const char text[] = "[Shortcuts]\r\nHideActive=Ctrl+Alt+H\r\n";
    DWORD written = 0;
    WriteFile(ini, text, sizeof text - 1, &written, nullptr);
    CloseHandle(ini);
    start(" /BACKGROUND");
    // Its keys' window is there once it runs; it shows no window of its own.
    ASSERT_TRUE(waitFor([] { return FindWindowExW(HWND_MESSAGE, nullptr, L"KetravoWendrixKeys", nullptr) != nullptr; }, 20000));
    waitFor([] { return false; }, 500);
    EXPECT_EQ(FindWindowA(nullptr, "Ketravo Wendrix"), nullptr);

    const std::string task = uniqueTitle("Wendrix Key Task");
    const wendrix::HWND window = visibleWindow(task);
    SetForegroundWindow(toNative(window));
    ASSERT_TRUE(waitFor([&] { return GetForegroundWindow() == toNative(window); }));
    INPUT input[6] = {};
    const WORD keys[3] = {VK_CONTROL, VK_MENU, 'H'};
    for (int i = 0; i < 3; ++i) {
        input[i].type = input[5 - i].type = INPUT_KEYBOARD;
        input[i].ki.wVk = input[5 - i].ki.wVk = keys[i];
        input[5 - i].ki.dwFlags = KEYEVENTF_KEYUP;
    }
    SendInput(6, input, sizeof(INPUT));
    EXPECT_TRUE(waitFor([&] { return !desktop.IsWindowVisible(window); })) << "the key did not hide the window";

    const CommandRun second = runCommand(exe, "");
    EXPECT_EQ(second.exitCode, 0u) << second.output;
    EXPECT_TRUE(waitFor([] { return FindWindowA(nullptr, "Ketravo Wendrix") != nullptr; }));
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));  // it runs on
}

// Output that cannot be written (the reader of the pipe has gone) fails the command.
TEST_F(ProgramTest, AListThatCannotBeWrittenEndsWithStatusOne) {
    visibleWindow(uniqueTitle("Wendrix Unwritten List"));
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
    CloseHandle(readEnd);  // nobody reads
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION p{};
    std::string line = "\"" + exe + "\" /LIST";
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &p));
    CloseHandle(writeEnd);
    EXPECT_TRUE(waitFor([&] { return WaitForSingleObject(p.hProcess, 0) == WAIT_OBJECT_0; }, 20000));
    DWORD code = 9999;
    GetExitCodeProcess(p.hProcess, &code);
    EXPECT_EQ(code, 1u);
    CloseHandle(p.hProcess);
    CloseHandle(p.hThread);
}

// The command line is read wide: a title outside the ANSI code page names its window.
TEST_F(ProgramTest, TitlesInAnyScriptAreNamedOnTheCommandLine) {
    for (const std::string& title : {std::string("Caf\xC3\xA9"), std::string("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D "
                                                                              "\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D")}) {
        const wendrix::HWND window = visibleWindow(title);
        CommandRun r = runCommand(exe, "/HIDE \"" + title + "\"");
        EXPECT_EQ(r.exitCode, 0u) << r.output;
        EXPECT_FALSE(desktop.IsWindowVisible(window)) << title;
        r = runCommand(exe, "/UNHIDE \"" + title + "\"");
        EXPECT_EQ(r.exitCode, 0u) << r.output;
        EXPECT_TRUE(desktop.IsWindowVisible(window)) << title;
    }
}

// The hidden view of the command line is the main window's: the input method's windows
// (hidden, never tasks) are neither listed nor shown.
TEST_F(ProgramTest, TheInputMethodsWindowsAreNoHiddenTasks) {
    visibleWindow(uniqueTitle("Wendrix IME Probe"));  // this thread gets its Default IME window
    CommandRun r = runCommand(exe, "/LIST /HIDDEN");
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_EQ(r.output.find("Default IME"), std::string::npos) << r.output;
    r = runCommand(exe, "/UNHIDE \"Default IME\"");
    EXPECT_EQ(r.exitCode, 1u) << r.output;
    EXPECT_NE(r.output.find("no window is titled \"Default IME\""), std::string::npos) << r.output;
    const HWND ime = FindWindowA(nullptr, "Default IME");
    if (ime) {
        EXPECT_FALSE(IsWindowVisible(ime));
    }
}

// A title with a lone surrogate half comes out of /JSON as U+FFFD: valid UTF-8.
TEST_F(ProgramTest, JsonOfALoneSurrogateIsValidUtf8) {
    const std::string title = uniqueTitle("SurA\xED\xA0\x80" "B");
    visibleWindow(title);
    const CommandRun r = runCommand(exe, "/LIST /JSON");
    EXPECT_EQ(r.exitCode, 0u);
    std::string expected = title;
    expected.replace(expected.find("\xED\xA0\x80"), 3, "\xEF\xBF\xBD");
    EXPECT_NE(r.output.find("\"title\":\"" + expected + "\""), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("\xED\xA0\x80"), std::string::npos);
}

TEST_F(ProgramTest, SlashQuestionMarkShowsTheUsageInAMessageBox) {
    start(" /?");
    HWND box = nullptr;
    ASSERT_TRUE(waitFor([&] {
        // #32770 is the window class of dialogs, which message boxes use too.
        box = FindWindowA("#32770", "Ketravo Wendrix");
        return box != nullptr && IsWindowVisible(box);
    }, 20000));
    // The box's text: the static control that is not the icon.
    std::string shown;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char text[2048] = "";
        GetWindowTextA(child, text, sizeof text);
        if (std::string(text).find("/LIST") != std::string::npos) shown = text;
    }
    EXPECT_NE(shown.find("/HIDE"), std::string::npos) << shown;
    EXPECT_NE(shown.find("/AUTOHIDE"), std::string::npos) << shown;
    // Posted, not sent, so this thread goes straight on to wait for the end while the box closes.
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    DWORD exitCode = 1;
    ASSERT_TRUE(ended(&exitCode));
    EXPECT_EQ(exitCode, 0u);
}

TEST_F(ProgramTest, InstalledUnderProgramFilesTheSettingsAreTheUsers) {
    char programFiles[MAX_PATH] = "";
    ASSERT_TRUE(GetEnvironmentVariableA("ProgramFiles", programFiles, MAX_PATH));
    const std::string folder = std::string(programFiles) + "\\" + uniqueTitle("Wendrix Install Test");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string installed = folder + "\\Wendrix.exe";
    ASSERT_TRUE(CopyFileA(exe.c_str(), installed.c_str(), FALSE));
    const std::string appData = dir.file("appdata");
    ASSERT_TRUE(CreateDirectoryA(appData.c_str(), nullptr));
    // The environment of the run: ours, with APPDATA in the test's folder.
    std::string environment;
    // The block ends with an empty string, which stops the loop. Comparing the first 8 characters
    // drops APPDATA= in any letter case but keeps LOCALAPPDATA=.
    for (char* e = GetEnvironmentStringsA(), *at = e; *at; at += strlen(at) + 1)
        if (_strnicmp(at, "APPDATA=", 8) != 0) environment += std::string(at) + '\0';
    environment += "APPDATA=" + appData + '\0';
    environment += '\0';
    const std::string task = uniqueTitle("Wendrix Installed AutoHide");
    const wendrix::HWND window = visibleWindow(task);
    const std::string userIni = appData + "\\Ketravo Wendrix\\Wendrix.INI";
    // Writing a profile string can create the file but not its folder.
    CreateDirectoryA((appData + "\\Ketravo Wendrix").c_str(), nullptr);
    WritePrivateProfileStringA("AutoHide", "Program1", task.c_str(), userIni.c_str());
    // A file beside the installed program is not the one read.
    WritePrivateProfileStringA("AutoHide", "Program1", "NOT USED", (folder + "\\Wendrix.INI").c_str());
    DeleteFileA((folder + "\\Wendrix.INI").c_str());
    const CommandRun r = runCommand(installed, "/AUTOHIDE", false, environment.c_str());
    EXPECT_EQ(r.exitCode, 0u) << r.output;
    EXPECT_FALSE(desktop.IsWindowVisible(window));
    // The run must not have created a settings file beside the installed program either.
    EXPECT_EQ(GetFileAttributesA((folder + "\\Wendrix.INI").c_str()), INVALID_FILE_ATTRIBUTES);
    // RemoveDirectoryA removes only an empty folder, so the program file goes first.
    DeleteFileA(installed.c_str());
    RemoveDirectoryA(folder.c_str());
}

// A window that does not answer is left alone and said so, whatever the command: the run
// ends in time.
TEST_F(ProgramTest, TheCommandsLeaveAWindowThatDoesNotAnswerAlone) {
    const std::string task = uniqueTitle("Wendrix No Pump");
    wine_test::SilentWindow silent(wine_test::SilentWindow::NoPump, std::wstring(task.begin(), task.end()), true);
    CommandRun r = runCommand(exe, "/HIDE \"" + task + "\"");
    EXPECT_EQ(r.exitCode, 1u) << r.output;
    EXPECT_NE(r.output.find("Wendrix: The task \"" + task + "\" is not responding and was left alone.\r\n"),
              std::string::npos) << r.output;
    EXPECT_TRUE(IsWindowVisible(silent.hwnd()));

    // A hidden window whose program hangs once it is asked for its title is shown.
    const std::string stuckTask = uniqueTitle("Wendrix Stuck On Title");
    wine_test::SilentWindow stuck(wine_test::SilentWindow::StuckOnTitle,
                                  std::wstring(stuckTask.begin(), stuckTask.end()), false);
    r = runCommand(exe, "/UNHIDE \"" + stuckTask + "\"");
    EXPECT_EQ(r.exitCode, 0u) << r.output;
    EXPECT_TRUE(IsWindowVisible(stuck.hwnd()));
}

}  // namespace
