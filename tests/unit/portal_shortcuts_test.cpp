// The global keys through the desktop portal (KDE Plasma, GNOME on Wayland): the request the
// program makes, against a stand-in portal on a private session bus (helpers/fake_portal.py),
// a key the portal reports pressed, and a refusal from the desktop's dialog.
#ifndef _WIN32
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/posix/portal_shortcuts.h"

namespace wendrix {
namespace {

namespace fs = std::filesystem;

std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, p)) out += buffer;
        pclose(p);
    }
    return out;
}

bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 500; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class PortalShortcutsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/wendrix-portal.XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        dir_ = folder;
        std::istringstream bus(run("dbus-daemon --session --fork --print-address=1 --print-pid=1"));
        std::string pid;
        ASSERT_TRUE(std::getline(bus, address_) && std::getline(bus, pid)) << "dbus-daemon did not start";
        busPid_ = std::stoi(pid);
        if (const char* old = getenv("DBUS_SESSION_BUS_ADDRESS")) saved_ = old;
        setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    }
    void TearDown() override {
        if (portalPid_ > 0) kill(portalPid_, SIGTERM);
        if (busPid_ > 0) kill(busPid_, SIGTERM);
        if (saved_.empty()) unsetenv("DBUS_SESSION_BUS_ADDRESS");
        else setenv("DBUS_SESSION_BUS_ADDRESS", saved_.c_str(), 1);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void startPortal(int answer) {
        const fs::path helper = fs::path(__FILE__).parent_path() / "helpers" / "fake_portal.py";
        const std::string pid = run("/usr/bin/python3 '" + helper.string() + "' '" + log().string() + "' " +
                                    std::to_string(answer) + " >/dev/null 2>&1 & echo $!");
        portalPid_ = std::stoi(pid);
        ASSERT_TRUE(eventually([&] { return logText().find("ready") != std::string::npos; })) << "the portal did not start";
    }
    fs::path log() const { return dir_ / "portal.log"; }
    std::string logText() const {
        std::ifstream in(log());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir_;
    std::string address_, saved_;
    int busPid_ = -1, portalPid_ = -1;
};

TEST_F(PortalShortcutsTest, WithoutThePortalThereAreNoKeys) {
    EXPECT_THROW(PortalShortcuts(), std::runtime_error);
}

TEST_F(PortalShortcutsTest, TheKeysAreAskedForInOneRequestAndAPressReachesTheProgram) {
    startPortal(0);
    PortalShortcuts keys;
    int pressed = 0;
    std::string refused;
    keys.pressed = [&](int id) { pressed = id; };
    keys.refused = [&](const std::string& why) { refused = why; };
    EXPECT_EQ(keys.grab(1, {kModControl | kModAlt, 'H'}), "");
    EXPECT_EQ(keys.grab(4, {kModWin | kModShift, 0x7B}), "");
    keys.commit();
    ASSERT_TRUE(eventually([&] {
        keys.dispatch();
        return pressed != 0;
    })) << logText();
    EXPECT_EQ(logText(), "ready\nCreateSession\nBindShortcuts True hide-active=CTRL+ALT+h show-hidden-list=SHIFT+LOGO+F12\n");
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(refused, "");
}

TEST_F(PortalShortcutsTest, KeysDeclinedInTheDesktopsDialogAreSaidSo) {
    startPortal(1);
    PortalShortcuts keys;
    std::string refused;
    keys.refused = [&](const std::string& why) { refused = why; };
    keys.grab(2, {kModControl | kModAlt, 'U'});
    keys.commit();
    ASSERT_TRUE(eventually([&] {
        keys.dispatch();
        return !refused.empty();
    })) << logText();
    EXPECT_EQ(refused, "the keys were declined in the desktop's dialog");
}

}  // namespace
}  // namespace wendrix
#endif
