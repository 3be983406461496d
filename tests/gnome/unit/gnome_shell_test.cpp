// The conversation with the GNOME Shell extension, against a stand-in for it on a private
// session bus of the test's own (dbus-daemon): what it lists is read exactly, a window is
// addressed by its id only, a list that names a window twice still ends, only the Shell is
// believed, a Shell that does not answer or leaves is an error within the timeout that says so,
// and a GNOME without the extension says how to enable it.
#include <gtest/gtest.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "platform/errors/runtime_error.h"
#include "platform/gnome/gnome_desktop.h"
#include "platform/winsys/win_constants.h"
#include "support/compositor_private_bus.h"

namespace wendrix::gnome {
namespace {

using namespace std::chrono_literals;

using compositortest::PrivateBus;

// Plays the extension's part: one window, and what Hide was asked for.
class FakeShell {
public:
    enum class Mode {
        Answers,
        Silent,    // never answers List
        Repeats,   // lists its window, another one, and its window again
        Leaves,    // leaves the bus when asked for the list
        Squatter,  // holds the extension's name, but not GNOME Shell's
    };
    FakeShell(const std::string& address, bool silent, const std::string& title)
        : FakeShell(address, silent ? Mode::Silent : Mode::Answers, title) {}
    FakeShell(const std::string& address, Mode mode, const std::string& title)
        : silent_(mode == Mode::Silent), mode_(mode), title_(title) {
        sd_bus_new(&bus_);
        sd_bus_set_address(bus_, address.c_str());
        sd_bus_set_bus_client(bus_, 1);
        if (sd_bus_start(bus_) < 0) return;
        static const sd_bus_vtable vtable[] = {
            SD_BUS_VTABLE_START(0),
            SD_BUS_METHOD("List", "", "a(tsubbbbiiiiisb)", &FakeShell::onList, 0),
            SD_BUS_METHOD("Hide", "t", "bbb", &FakeShell::onHide, 0),
            SD_BUS_VTABLE_END,
        };
        sd_bus_add_object_vtable(bus_, nullptr, kShellPath, kShellInterface, vtable, this);
        sd_bus_request_name(bus_, kShellService, 0);
        if (mode_ != Mode::Squatter) sd_bus_request_name(bus_, kGnomeShellService, 0);
        thread_ = std::thread([this] {
            while (!stop_) {
                while (!leave_ && sd_bus_process(bus_, nullptr) > 0) {
                }
                if (leave_) {
                    sd_bus_flush_close_unref(bus_);  // gone mid-call, as a Shell that ends
                    bus_ = nullptr;
                    return;
                }
                sd_bus_wait(bus_, 20'000);
            }
        });
    }
    ~FakeShell() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        sd_bus_flush_close_unref(bus_);
    }
    std::atomic<std::uint64_t> hideAskedFor{0};
    static constexpr std::uint64_t kId = 0x1'0000'0002ULL;  // above 32 bits, as Mutter's are

private:
    static int onList(sd_bus_message* m, void* self, sd_bus_error*) {
        auto* s = static_cast<FakeShell*>(self);
        if (s->silent_) return 1;  // no answer, ever
        if (s->mode_ == Mode::Leaves) {
            s->leave_ = true;
            return 1;
        }
        sd_bus_message* reply = nullptr;
        sd_bus_message_new_method_return(m, &reply);
        sd_bus_message_open_container(reply, 'a', "(tsubbbbiiiiisb)");
        sd_bus_message_append(reply, "(tsubbbbiiiiisb)", kId, s->title_.c_str(), 4242u, 1, 0, 1, 0, 2, 10, 20, 300,
                              200, "Fake", 0);
        if (s->mode_ == Mode::Repeats) {
            sd_bus_message_append(reply, "(tsubbbbiiiiisb)", kId + 1, "Other", 4243u, 0, 0, 0, 0, 0, 0, 0, 100, 100,
                                  "Fake", 0);
            sd_bus_message_append(reply, "(tsubbbbiiiiisb)", kId, "Again", 4242u, 0, 0, 0, 0, 0, 0, 0, 100, 100,
                                  "Fake", 0);
        }
        sd_bus_message_close_container(reply);
        const int r = sd_bus_send(nullptr, reply, nullptr);
        sd_bus_message_unref(reply);
        return r;
    }
    static int onHide(sd_bus_message* m, void* self, sd_bus_error*) {
        std::uint64_t id = 0;
        sd_bus_message_read(m, "t", &id);
        static_cast<FakeShell*>(self)->hideAskedFor = id;
        return sd_bus_reply_method_return(m, "bbb", 1, 1, 1);
    }

    sd_bus* bus_ = nullptr;
    bool silent_;
    Mode mode_;
    std::string title_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> leave_{false};
    std::thread thread_;
};

class GnomeShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (bus_.address().empty()) GTEST_SKIP() << "no dbus-daemon here";
        const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        // Copied, because setenv may invalidate the pointer getenv gave.
        if (old) old_ = old;
        setenv("DBUS_SESSION_BUS_ADDRESS", bus_.address().c_str(), 1);
    }
    // A variable that was not set before is removed again and not left empty.
    void TearDown() override {
        if (old_) setenv("DBUS_SESSION_BUS_ADDRESS", old_->c_str(), 1);
        else unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    PrivateBus bus_;
    std::optional<std::string> old_;
};

TEST_F(GnomeShellTest, WhatTheExtensionListsIsReadExactlyAndWindowsAreAddressedByTheirIds) {
    const std::string title = "'); global.display.list_all_windows()[0].kill(); (' \"]\n\xC3\xA4";
    // Made before the desktop, whose constructor throws when no extension answers to the name, and
    // destroyed after it.
    FakeShell shell(bus_.address(), false, title);
    GnomeDesktop desk;
    const auto windows = desk.windows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].id, FakeShell::kId);
    EXPECT_EQ(windows[0].title, title);
    EXPECT_EQ(windows[0].pid, 4242u);
    EXPECT_TRUE(windows[0].minimized);
    EXPECT_TRUE(windows[0].hidden);
    EXPECT_EQ(windows[0].workspace, 2);
    EXPECT_EQ(windows[0].width, 300);
    const HWND h = desk.FindWindowA(nullptr, title.c_str());
    ASSERT_NE(h, 0u);
    EXPECT_FALSE(desk.IsWindowVisible(h));
    EXPECT_EQ(desk.ShowWindow(h, SW_HIDE), 1);
    // Holds only if the handle leads back to the full 64-bit id.
    EXPECT_EQ(shell.hideAskedFor.load(), FakeShell::kId);
}

TEST_F(GnomeShellTest, AShellThatDoesNotAnswerIsAnErrorInTime) {
    FakeShell shell(bus_.address(), true, "x");
    GnomeDesktop desk;
    // The timeout is set after construction, so making the desktop has to succeed even though List
    // gets no answer; the walk below is what needs one.
    desk.setTimeout(300ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(desk.GetWindow(0, GW_HWNDFIRST), RuntimeError);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

// A list that names a window twice (a broken or hostile peer) is one window each: the walk
// ends, and meets each window once.
TEST_F(GnomeShellTest, AListThatNamesAWindowTwiceIsWalkedToItsEnd) {
    FakeShell shell(bus_.address(), FakeShell::Mode::Repeats, "First");
    GnomeDesktop desk;
    std::vector<std::string> titles;
    HWND h = desk.GetWindow(0, GW_HWNDFIRST);
    for (int steps = 0; h != 0 && steps < 100; ++steps, h = desk.GetWindow(h, GW_HWNDNEXT)) {
        char title[64];
        desk.GetWindowTextA(h, title, sizeof title);
        titles.push_back(title);
    }
    EXPECT_EQ(h, 0u) << "the walk did not end";
    EXPECT_EQ(titles, (std::vector<std::string>{"First", "Other"}));
}

// While the extension is off (the screen lock switches extensions off), another process may take
// its name: its windows are not believed.
TEST_F(GnomeShellTest, ANameNotHeldByGnomeShellIsNotBelieved) {
    FakeShell squatter(bus_.address(), FakeShell::Mode::Squatter, "Fake list");
    FakeShell shell(bus_.address(), FakeShell::Mode::Silent, "x");  // GNOME Shell, without the extension's name
    try {
        GnomeDesktop desk;
        FAIL() << "believed the name's owner";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("not GNOME Shell"), std::string::npos) << e.what();
    }
}

TEST_F(GnomeShellTest, AShellThatLeavesMidCallIsSaidToHaveLeft) {
    FakeShell shell(bus_.address(), FakeShell::Mode::Leaves, "x");
    GnomeDesktop desk;
    try {
        desk.GetWindow(0, GW_HWNDFIRST);
        FAIL() << "a list from a Shell that left";
    } catch (const RuntimeError& e) {
        EXPECT_NE(e.description().find("GNOME Shell left the session bus during List"), std::string::npos)
            << e.description();
    }
}

TEST_F(GnomeShellTest, WithoutTheExtensionItSaysHowToEnableIt) {
    // No FakeShell is made here, so nobody on the private bus owns the extension's name.
    try {
        GnomeDesktop desk;
        FAIL() << "made a GNOME desktop without the extension";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("gnome-extensions enable wendrix@ketravo"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace wendrix::gnome
