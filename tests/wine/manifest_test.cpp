// The application manifest (the test program carries the same resources as Wendrix.exe): the
// process is per-monitor DPI aware, and its controls are the common controls of version 6,
// drawn in the system's visual style.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>
#include <uxtheme.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/forms/toolkit.h"
#include "platform/win32/win32_desktop.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_toolkit.h"

namespace {

using wendrix::win32::toNative;
using wendrix::win32::utf8;

TEST(Manifest, MakesTheProcessAwareOfEachMonitorsDpi) {
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()),
              DPI_AWARENESS_PER_MONITOR_AWARE);
}

// A module's file, for the messages.
std::wstring fileOf(HMODULE module) {
    wchar_t path[MAX_PATH] = L"";
    GetModuleFileNameW(module, path, MAX_PATH);
    return path;
}

// A module's RT_MANIFEST resource 1, as bytes.
std::string manifestOf(HMODULE module) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    if (!found) return "";
    HGLOBAL loaded = LoadResource(module, found);
    const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    return bytes ? std::string(bytes, SizeofResource(module, found)) : "";
}

struct Controls : wendrix::Form {
    wendrix::CommandButton& button = add<wendrix::CommandButton>("cmdGo", "&Go", 120, 120, 1200, 375);
    wendrix::ListBox& list = add<wendrix::ListBox>("lstItems", 120, 600, 3000, 1200, true);
    wendrix::ComboBox& combo = add<wendrix::ComboBox>("cboText", 120, 2000, 1800, 315, true);
    Controls() : Form("frmControls", "Wendrix Visual Styles", 3600, 2800) {}
};

// The activation context the manifest gives the process redirects comctl32.dll to the
// common controls assembly of version 6; the program's buttons, list and combo box are that
// module's controls (their window procedure is in it) and carry a visual-style theme, and a
// button answers BCM_GETIDEALSIZE, which only version 6 knows. (DllGetVersion is no test
// here: Wine's comctl32 answers 5.81 from the version 6 assembly's copy too.)
TEST(Manifest, TheControlsAreTheCommonControlsOfVersion6InTheVisualStyle) {
    ACTCTX_SECTION_KEYED_DATA redirection{};
    redirection.cbSize = sizeof redirection;
    ASSERT_TRUE(FindActCtxSectionStringW(FIND_ACTCTX_SECTION_KEY_RETURN_HACTCTX, nullptr,
                                         ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, L"comctl32.dll",
                                         &redirection))
        << "the process's activation context does not redirect comctl32.dll";
    std::vector<char> buffer(4096);
    DWORD index = redirection.ulAssemblyRosterIndex;
    SIZE_T got = 0;
    ASSERT_TRUE(QueryActCtxW(0, redirection.hActCtx, &index, AssemblyDetailedInformationInActivationContext,
                             buffer.data(), buffer.size(), &got));
    ReleaseActCtx(redirection.hActCtx);
    const auto& assembly = *reinterpret_cast<const ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION*>(buffer.data());
    const std::wstring identity = assembly.lpAssemblyEncodedAssemblyIdentity;
    const std::wstring directory = assembly.lpAssemblyDirectoryName;
    EXPECT_NE(identity.find(L"Microsoft.Windows.Common-Controls"), std::wstring::npos) << utf8(identity);
    EXPECT_NE(identity.find(L"version=\"6."), std::wstring::npos) << utf8(identity);

    wendrix::setWindowSystem(wendrix::makeWin32Desktop());
    auto kit = std::make_shared<wendrix::Win32Toolkit>();
    wendrix::setToolkit(kit);
    {
        Controls form;
        form.show();
        kit->processPendingMessages();
        for (const wendrix::Control* control : std::vector<const wendrix::Control*>{&form.button, &form.list, &form.combo}) {
            SCOPED_TRACE(control->name());
            const HWND hwnd = toNative(kit->nativeWindow(*control));
            ASSERT_NE(hwnd, nullptr);
            // The class's own window procedure (the renderer subclasses some controls).
            WNDCLASSEXW cls{};
            cls.cbSize = sizeof cls;
            wchar_t name[64] = L"";
            GetClassNameW(hwnd, name, 64);
            ASSERT_TRUE(GetClassInfoExW(nullptr, name, &cls)) << utf8(name);
            HMODULE module = nullptr;
            GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               reinterpret_cast<LPCWSTR>(cls.lpfnWndProc), &module);
            const std::wstring file = fileOf(module);
            EXPECT_NE(file.find(directory), std::wstring::npos) << utf8(file);
            EXPECT_NE(GetWindowTheme(hwnd), nullptr);
        }
        SIZE ideal{};
        EXPECT_TRUE(SendMessageW(toNative(kit->nativeWindow(form.button)), BCM_GETIDEALSIZE, 0,
                                 reinterpret_cast<LPARAM>(&ideal)));
        EXPECT_GT(ideal.cx, 0);
        form.unload();
        kit->processPendingMessages();
    }
    wendrix::setToolkit(nullptr);
    wendrix::setWindowSystem(nullptr);
}

// Wendrix.exe carries the very manifest whose effects the tests above show.
TEST(Manifest, WendrixExeCarriesTheSameManifest) {
    wchar_t exe[MAX_PATH] = L"";
    if (!GetEnvironmentVariableW(L"WENDRIX_EXE", exe, MAX_PATH)) GTEST_SKIP() << "WENDRIX_EXE names no program";
    HMODULE program = LoadLibraryExW(exe, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(program, nullptr) << utf8(exe);
    const std::string own = manifestOf(GetModuleHandleW(nullptr));
    EXPECT_NE(own.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_EQ(manifestOf(program), own);
    FreeLibrary(program);
}

}  // namespace
