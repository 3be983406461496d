// Titles in any script and of any length, through the program itself under Wine: the main
// window, its commands, the clipboard, its message boxes, the AutoHide list in the settings
// file and Wendrix.exe /AUTOHIDE. The windows belong to another process (the test-window
// helper) or thread; what the program shows is compared with each window's own wide title.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app.h"
#include "platform/forms/toolkit.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_toolkit.h"
#include "settings/ini.h"
#include "ui/autohide/frm_autohide_setup.h"
#include "ui/main/frm_main.h"
#include "in_process_program.h"
#include "silent_window.h"
#include "wine_test_support.h"

namespace {

using wendrix::win32::toNative;
using wendrix::win32::utf8;
using wendrix::win32::wide;
using wine_test::waitFor;

// German with an en dash and Japanese, Hebrew (right to left), an emoji (a surrogate pair),
// and a lone high surrogate half, which no UTF-8 can hold.
const std::vector<std::wstring> kTitles = {
    L"\u00c4rger \u2013 \u65e5\u672c\u8a9e",
    L"\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd",
    L"\U0001F389 Party",
    std::wstring(L"Lone ") + wchar_t(0xD83D) + L" half",
};

std::wstring titleOf(HWND hwnd) {
    wchar_t buffer[512] = L"";
    const int n = GetWindowTextW(hwnd, buffer, 512);
    return std::wstring(buffer, static_cast<size_t>(n > 0 ? n : 0));
}

std::vector<std::wstring> nativeItems(HWND list) {
    std::vector<std::wstring> items;
    const auto n = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
        const auto length = SendMessageW(list, LB_GETTEXTLEN, i, 0);
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(length));
        items.push_back(text);
    }
    return items;
}

bool contains(const std::vector<std::wstring>& items, const std::wstring& item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

std::wstring clipboardUnicode() {
    std::wstring text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = p;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

std::string readFile(const std::string& path) {
    std::string bytes;
    HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

void writeFile(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

std::string ansi(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// Runs `step` on this thread every few milliseconds while the thread waits in a modal loop
// (a dialog's or a message box's), until it returns true.
std::function<bool()> g_step;
void CALLBACK stepTimer(HWND, UINT, UINT_PTR id, DWORD) {
    if (g_step && g_step()) {
        g_step = nullptr;
        KillTimer(nullptr, id);
    }
}
void whileModal(std::function<bool()> step, const std::function<void()>& trigger) {
    g_step = std::move(step);
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, stepTimer);
    trigger();
    if (g_step) {
        g_step = nullptr;
        KillTimer(nullptr, timer);
        ADD_FAILURE() << "the modal loop ended before its step was done";
    }
}

// The message box this thread shows, once it is up: its caption and text, then OK.
struct Box {
    std::wstring caption, text;
};
BOOL CALLBACK findBox(HWND hwnd, LPARAM found) {
    wchar_t cls[16] = L"";
    GetClassNameW(hwnd, cls, 16);
    if (std::wstring(cls) == L"#32770" && IsWindowVisible(hwnd)) {
        *reinterpret_cast<HWND*>(found) = hwnd;
        return FALSE;
    }
    return TRUE;
}
std::function<bool()> answerBox(Box& seen) {
    return [&seen] {
        HWND box = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), findBox, reinterpret_cast<LPARAM>(&box));
        if (!box) return false;
        seen.caption = titleOf(box);
        wchar_t text[1024] = L"";
        GetDlgItemTextW(box, 0xFFFF, text, 1024);  // the box's message text
        seen.text = text;
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        return true;
    };
}

// The texts of the message boxes a process shows.
struct BoxSearch {
    DWORD pid;
    std::wstring texts;
};
BOOL CALLBACK collectBox(HWND hwnd, LPARAM p) {
    auto* s = reinterpret_cast<BoxSearch*>(p);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    wchar_t text[1024] = L"";
    if (pid == s->pid && GetDlgItemTextW(hwnd, 0xFFFF, text, 1024)) s->texts += L"[" + std::wstring(text) + L"] ";
    return TRUE;
}
std::wstring boxesOf(DWORD processId) {
    BoxSearch search{processId, L""};
    EnumWindows(collectBox, reinterpret_cast<LPARAM>(&search));
    return search.texts;
}

class UnicodeTitlesTest : public wine_test::InProcessProgramTest {
protected:
    std::vector<PROCESS_INFORMATION> helpers;
    std::string ini;

    void SetUp() override {
        InProcessProgramTest::SetUp();
        ini = wendrix::gIniFile;
    }
    void TearDown() override {
        InProcessProgramTest::TearDown();
        for (PROCESS_INFORMATION& p : helpers) {
            TerminateProcess(p.hProcess, 0);
            WaitForSingleObject(p.hProcess, 5000);
            CloseHandle(p.hProcess);
            CloseHandle(p.hThread);
        }
    }

    // A window of another process with this title, shown; the program file may be a copy.
    HWND window(const std::wstring& title, const std::string& program = wine_test::testWindowProgram()) {
        std::wstring line = L"\"" + wide(program) + L"\" " + title;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_SHOWNOACTIVATE;
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
            ADD_FAILURE() << "could not start " << program;
            return nullptr;
        }
        helpers.push_back(process);
        HWND found = nullptr;
        EXPECT_TRUE(waitFor([&] {
            found = FindWindowW(L"WendrixTestWindow", title.c_str());
            return found && IsWindowVisible(found);
        })) << utf8(title);
        return found;
    }

    wendrix::FrmMain& startMain() {
        wendrix::App().commandLine = "";
        wendrix::Main();
        kit->processPendingMessages();
        return *wendrix::mainWindow();
    }
    void select(wendrix::FrmMain& main, const std::wstring& title) {
        for (int i = 0; i < main.lstTaskList.listCount(); ++i)
            if (main.lstTaskList.list(i) == utf8(title)) {
                main.lstTaskList.userSelect(i);
                return;
            }
        ADD_FAILURE() << "not listed: " << utf8(title);
    }
    // A click on a native button, as the user's.
    void click(const wendrix::CommandButton& button) {
        SendMessageW(native(button), BM_CLICK, 0, 0);
        kit->processPendingMessages();
    }
};

// The glyphs Wine's fonts lack come from the system's fonts the prefix links to them: each
// link a list of two strings, stored as such (an ANSI .reg file once garbled them).
TEST(FontLinks, TheDialogFontsLinkTheFontsOfEveryScript) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink", 0,
                            KEY_QUERY_VALUE, &key),
              ERROR_SUCCESS);
    // The two strings, each ended by its NUL, and the list's own NUL (the literal's).
    static const wchar_t kLinks[] = L"DejaVuSans.ttf,DejaVu Sans\0DroidSansFallbackFull.ttf,Droid Sans Fallback\0";
    const std::wstring expected(kLinks, sizeof kLinks / sizeof kLinks[0]);
    for (const wchar_t* face : {L"MS Sans Serif", L"Microsoft Sans Serif", L"Tahoma"}) {
        DWORD type = 0;
        wchar_t data[256] = L"";
        DWORD size = sizeof data;
        ASSERT_EQ(RegQueryValueExW(key, face, nullptr, &type, reinterpret_cast<BYTE*>(data), &size), ERROR_SUCCESS)
            << utf8(face);
        EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
        EXPECT_EQ(std::wstring(data, size / sizeof(wchar_t)), expected) << utf8(face);
    }
    RegCloseKey(key);
}

TEST_F(UnicodeTitlesTest, ListedHiddenUnhiddenRaisedAndCopiedExactly) {
    std::vector<HWND> windows;
    for (const std::wstring& title : kTitles) windows.push_back(window(title));
    wendrix::FrmMain& main = startMain();
    const HWND list = native(main.lstTaskList);

    // Listed exactly: each window's own wide title is an item of the native list.
    std::vector<std::wstring> items = nativeItems(list);
    for (HWND w : windows) EXPECT_TRUE(contains(items, titleOf(w))) << utf8(titleOf(w));

    // Copied exactly, as Unicode text (and as ANSI text for old readers).
    main.mnuEditCopyList.userClick();
    const std::wstring copied = clipboardUnicode();
    for (const std::wstring& title : kTitles)
        EXPECT_NE(copied.find(L". " + title + L"\r\n"), std::wstring::npos) << utf8(title);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));

    // Raised: each in turn comes above the others.
    for (size_t i = 0; i < windows.size(); ++i) {
        select(main, kTitles[i]);
        main.mnuViewBringTaskToTop.userClick();
        for (HWND h = GetWindow(GetDesktopWindow(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
            if (h == windows[i]) break;
            EXPECT_EQ(std::find(windows.begin(), windows.end(), h), windows.end())
                << utf8(kTitles[i]) << " is below " << utf8(titleOf(h));
        }
    }

    // Hidden from the main window, offered in the hidden view, and unhidden from it.
    for (size_t i = 0; i < windows.size(); ++i) {
        select(main, kTitles[i]);
        click(main.cmdHideTask);
        EXPECT_FALSE(IsWindowVisible(windows[i])) << utf8(kTitles[i]);
    }
    main.mnuViewHiddenTasks.userClick();
    kit->processPendingMessages();
    items = nativeItems(list);
    for (HWND w : windows) EXPECT_TRUE(contains(items, titleOf(w))) << utf8(titleOf(w));
    // The input method's helper windows are no tasks of the user.
    EXPECT_FALSE(contains(items, L"Default IME"));
    for (size_t i = 0; i < windows.size(); ++i) {
        select(main, kTitles[i]);
        click(main.cmdUnhideTask);
        EXPECT_TRUE(IsWindowVisible(windows[i])) << utf8(kTitles[i]);
    }
}

TEST_F(UnicodeTitlesTest, MessagesShowTheExactTitleAndPath) {
    // A program file in a folder whose name is no ANSI text.
    const std::string folder = dir.path() + "\\" + utf8(L"\u65e5\u672c \u05e9\u05dc\u05d5\u05dd");
    ASSERT_TRUE(CreateDirectoryW(wide(folder).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    const std::string program = folder + "\\helper.exe";
    ASSERT_TRUE(CopyFileW(wide(wine_test::testWindowProgram()).c_str(), wide(program).c_str(), FALSE));
    std::vector<HWND> windows;
    for (const std::wstring& title : kTitles) windows.push_back(window(title, program));
    wendrix::FrmMain& main = startMain();

    for (size_t i = 0; i < windows.size(); ++i) {
        select(main, kTitles[i]);
        Box properties;
        whileModal(answerBox(properties), [&] { main.mnuViewTaskProperties.userClick(); });
        EXPECT_EQ(properties.caption, L"Task Properties");
        EXPECT_EQ(properties.text, L"The path and file name for the selected task is\r\n" + wide(program));

        // The window closes before the user hides it.
        select(main, kTitles[i]);
        PostMessageW(windows[i], WM_CLOSE, 0, 0);
        ASSERT_TRUE(waitFor([&] { return !IsWindow(windows[i]); }));
        Box notFound;
        whileModal(answerBox(notFound), [&] { click(main.cmdHideTask); });
        EXPECT_EQ(notFound.caption, L"Ketravo Wendrix");
        EXPECT_EQ(notFound.text, L"The task \"" + kTitles[i] + L"\" could not be found or is already hidden.");
    }
}

// The background picture beside a program in a folder whose name is no ANSI text is shown;
// the section names of a settings file there are read.
TEST_F(UnicodeTitlesTest, TheBackgroundPictureAndSettingsAreFoundInAFolderOfAnyName) {
    const std::string folder = dir.path() + "\\" + utf8(L"\u65e5\u672c \u05e9\u05dc\u05d5\u05dd");
    ASSERT_TRUE(CreateDirectoryW(wide(folder).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    // One blue pixel, a 24-bit bitmap.
    const std::string bitmap("BM\x3a\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0"
                             "\0\0\0\0\x04\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\xff\0\0\0", 58);
    writeFile(folder + "\\BACKGRND.BMP", bitmap);
    wendrix::App().path = folder;
    wendrix::FrmMain& main = startMain();
    ASSERT_TRUE(main.picture().has_value());
    EXPECT_EQ(main.picture()->width, 1);
    EXPECT_EQ(main.picture()->at(0, 0), wendrix::rgb(0, 0, 255));
    writeFile(folder + "\\Sections.ini", "[One]\r\nKey=1\r\n[Two]\r\n");
    std::vector<std::string> names;
    EXPECT_EQ(wendrix::IniSectionNames(folder + "\\Sections.ini", names), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"One", "Two"}));
}

// The AutoHide list: an ANSI settings file keeps working and keeps its bytes while only ANSI
// text is saved; a title beyond the ANSI code page turns it into UTF-16 with nothing lost;
// Wendrix.exe /AUTOHIDE hides what the list names.
TEST_F(UnicodeTitlesTest, AutoHideListKeepsAnAnsiFileAndSavesAnyTitle) {
    char source[MAX_PATH] = "";
    if (!GetEnvironmentVariableA("WENDRIX_EXE", source, MAX_PATH)) GTEST_SKIP() << "WENDRIX_EXE names no program";
    const std::string exe = dir.file("Wendrix.exe");
    ASSERT_TRUE(CopyFileA(source, exe.c_str(), FALSE));
    auto autoHide = [&] {
        std::wstring line = L"\"" + wide(exe) + L"\" /AUTOHIDE";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
        if (!waitFor([&] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; }, 20000)) {
            ADD_FAILURE() << "/AUTOHIDE did not end: " << utf8(boxesOf(process.dwProcessId));
            TerminateProcess(process.hProcess, 1);
            WaitForSingleObject(process.hProcess, 5000);
        }
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    };

    const std::wstring cafe = L"Caf\u00e9";
    const std::string original = "[Options]\r\nSaveSettings=0\r\nAlwaysOnTop=0\r\n[AutoHide]\r\nProgram1=" + ansi(cafe) + "\r\n";
    writeFile(ini, original);
    const HWND cafeWindow = window(cafe);
    std::vector<HWND> windows;
    for (const std::wstring& title : kTitles) windows.push_back(window(title));
    wendrix::FrmMain& main = startMain();

    // The dialog shows the stored title; OK saves it again, ANSI only: the same bytes.
    auto setup = [&](const std::function<void(wendrix::FrmAutoHideSetup&)>& play) {
        whileModal(
            [&] {
                wendrix::FrmAutoHideSetup* dialog = wendrix::openAutoHideSetup();
                if (!dialog) return false;
                play(*dialog);
                dialog->cmdOK.userClick();
                return true;
            },
            [&] { main.mnuOptionsAutohideSetup.userClick(); });
    };
    setup([&](wendrix::FrmAutoHideSetup& dialog) {
        EXPECT_TRUE(contains(nativeItems(native(dialog.lstProgramsToHide)), cafe));
    });
    EXPECT_EQ(readFile(ini), original);

    autoHide();
    EXPECT_FALSE(IsWindowVisible(cafeWindow));
    for (HWND w : windows) EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(readFile(ini), original);

    // Titles beyond the code page: the file becomes UTF-16 LE with its mark, every earlier
    // line kept, and each title stored exactly.
    ShowWindow(cafeWindow, SW_SHOWNOACTIVATE);
    setup([&](wendrix::FrmAutoHideSetup& dialog) {
        for (const std::wstring& title : kTitles) {
            dialog.cboTaskList.userEdit(utf8(title));
            dialog.cmdAdd.userClick();
        }
    });
    const std::string bytes = readFile(ini);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    const std::wstring stored(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    EXPECT_EQ(stored.find(L"[Options]\r\nSaveSettings=0\r\nAlwaysOnTop=0\r\n"), 0u) << utf8(stored);
    std::wstring autoHideSection = L"[AutoHide]\r\nProgram1=" + cafe + L"\r\n";
    for (size_t i = 0; i < kTitles.size(); ++i)
        autoHideSection += L"Program" + std::to_wstring(i + 2) + L"=" + kTitles[i] + L"\r\n";
    EXPECT_NE(stored.find(autoHideSection), std::wstring::npos) << utf8(stored);

    autoHide();
    EXPECT_FALSE(IsWindowVisible(cafeWindow));
    for (size_t i = 0; i < windows.size(); ++i) EXPECT_FALSE(IsWindowVisible(windows[i])) << utf8(kTitles[i]);
}

// Whatever title the main window lists can be hidden from it, a title past 32 000 characters
// too; a window that does not answer is left alone, the user told, and the program goes on.
TEST_F(UnicodeTitlesTest, AnyListedTitleIsHiddenAndAWindowThatDoesNotAnswerIsLeftAlone) {
    const std::wstring longTitle = std::wstring(33000, L'L') + L" \u65e5\u672c";
    const wendrix::HWND own = wendrix::windowSystem().CreateOwnWindow("");
    ASSERT_TRUE(SetWindowTextW(toNative(own), longTitle.c_str()));
    wendrix::windowSystem().SetOwnWindowVisible(own, true);
    const std::wstring silentTitle = L"Wendrix No Pump " + std::to_wstring(GetCurrentProcessId());
    wine_test::SilentWindow silent(wine_test::SilentWindow::NoPump, silentTitle, true);
    wendrix::FrmMain& main = startMain();

    select(main, silentTitle);
    // The input already queued is handled first: under Wine a mouse move still queued when
    // the box comes up ends the box at once.
    waitFor([] { return false; }, 200);
    Box leftAlone;
    whileModal(answerBox(leftAlone), [&] { click(main.cmdHideTask); });
    EXPECT_EQ(leftAlone.text, L"The task \"" + silentTitle + L"\" is not responding and was left alone.");
    EXPECT_TRUE(IsWindowVisible(silent.hwnd()));

    select(main, longTitle);
    click(main.cmdHideTask);
    EXPECT_FALSE(IsWindowVisible(toNative(own)));
    wendrix::windowSystem().DestroyOwnWindow(own);
}

}  // namespace
