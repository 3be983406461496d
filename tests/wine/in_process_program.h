// A fixture for tests that run the program itself inside the test process under Wine: the
// real Win32 desktop and renderer, the real profile calls, and the settings file in a fresh
// folder of its own. What the program left open is unloaded at the end.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "core/app.h"
#include "core/test_reset.h"
#include "platform/forms/toolkit.h"
#include "platform/os/app_info.h"
#include "platform/profile/profile_api.h"
#include "platform/win32/win32_desktop.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_toolkit.h"
#include "platform/winsys/window_system.h"
#include "ui/main/frm_main.h"
#include "wine_test_support.h"

namespace wine_test {

class InProcessProgramTest : public testing::Test {
protected:
    std::shared_ptr<wendrix::Win32Toolkit> kit;
    TempDir dir;

    void SetUp() override {
        kit = std::make_shared<wendrix::Win32Toolkit>();
        wendrix::setWindowSystem(wendrix::makeWin32Desktop());
        wendrix::setToolkit(kit);
        wendrix::setProfileApi(wendrix::nativeProfileApi());
        wendrix::AppInfo& app = wendrix::App();
        app = wendrix::AppInfo{};
        app.path = dir.path();
        app.exeName = "Wendrix";
        wendrix::endProcess = [](int) {};  // the program's end must not end the test
        wendrix::resetProgramState();
        wendrix::gIniFile = wendrix::IniFilePath(app.path, app.exeName);
    }
    void TearDown() override {
        if (wendrix::FrmMain* main = wendrix::mainWindow()) main->unload();
        wendrix::resetProgramState();
        kit->processPendingMessages();
        wendrix::setToolkit(nullptr);
        wendrix::setProfileApi(nullptr);
        wendrix::setWindowSystem(nullptr);
    }
    // The native window behind one of the program's controls.
    HWND native(const wendrix::Control& control) {
        return wendrix::win32::toNative(kit->nativeWindow(control));
    }
};

}  // namespace wine_test
