/*
 * Builds a bench before a test and takes it down afterwards. SetUp swaps the process-wide services
 * and settings for test ones, and writeIni, readIni and start then work through those globals, so
 * settings meant for start-up are written before start is called.
 */
#include "support/desktop_fixture.h"

#include <fstream>
#include <random>
#include <sstream>

#include "core/app.h"
#include "core/test_reset.h"
#include "platform/errors/faults.h"
#include "platform/profile/profile_api.h"
#ifndef _WIN32
#include "platform/profile/profile_engine.h"
#endif
#include "platform/forms/toolkit.h"
#include "platform/winsys/window_system.h"

namespace wendrix::testing {

void DesktopTest::SetUp() {
    resetProcessState();
    desk = std::make_shared<SimDesktop>();
    ui = std::make_shared<HeadlessToolkit>();
    setWindowSystem(desk);
    setToolkit(ui);
    std::random_device rd;
    // Two random numbers make it unlikely that test processes running side by side share a folder.
    dir = std::filesystem::temp_directory_path() /
          ("wendrix-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
#ifndef _WIN32
    // The Windows-style profile (win.ini) of our engine lives in the test's folder, never in
    // the user's configuration folder.
    setProfileApi(std::make_shared<ProfileEngine>((dir / "profile").string()));
#endif
    AppInfo& app = App();
    app = AppInfo{};
    app.path = dir.string();
    app.exeName = "wendrix";
    app.legalCopyright = "Copyright line";
    app.legalTrademarks = "Trademark line";
    clockNow = [] {
        std::tm t{};
        // tm_year counts from 1900 and tm_mon from 0, so the fixed time is 6 November 1999,
        // 15:07:09.
        t.tm_year = 1999 - 1900;
        t.tm_mon = 10;
        t.tm_mday = 6;
        t.tm_hour = 15;
        t.tm_min = 7;
        t.tm_sec = 9;
        return t;
    };
    // Unlike a real process end this returns, so the code after the call runs on.
    endProcess = [this](int code) {
        ++exitCalls;
        lastExitCode = code;
    };
    // Built from app.path and app.exeName, so both must be set by now.
    gIniFile = IniFilePath(app.path, app.exeName);
}

void DesktopTest::TearDown() {
    resetProcessState();
    std::error_code ec;
    // With the error code a folder that cannot be removed does not throw.
    std::filesystem::remove_all(dir, ec);
}

void DesktopTest::writeIni(const std::string& text) {
    std::ofstream(gIniFile, std::ios::binary) << text;
}

std::string DesktopTest::readIni() const {
    // A missing file reads as an empty string.
    std::ifstream in(gIniFile, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void DesktopTest::start(const std::string& commandLine) {
    App().commandLine = commandLine;
    Main();
}

std::vector<std::string> DesktopTest::titles(const ListControl& list) {
    std::vector<std::string> out;
    for (const auto& item : list.items()) out.push_back(item.text);
    return out;
}

}  // namespace wendrix::testing
