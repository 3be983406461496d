// The conversation with the GNOME Shell extension, against a stand-in for it on a private
// session bus of the test's own (dbus-daemon): what it lists is read exactly, a window is
// addressed by its id only, a Shell that does not answer is an error within the timeout, and
// a GNOME without the extension says how to enable it.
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
    // Order matters: the object is registered before the name is requested, so whoever finds the
    // service can already call it, and the thread starts when the setup is complete.
    FakeShell(const std::string& address, bool silent, const std::string& title) : silent_(silent), title_(title) {
        sd_bus_new(&bus_);
        sd_bus_set_address(bus_, address.c_str());
        sd_bus_set_bus_client(bus_, 1);
        // On a failed start no thread is running, which is why the destructor asks joinable()
        // first.
        if (sd_bus_start(bus_) < 0) return;
        // sd-bus keeps a pointer to this table and does not copy it, so it must outlive the
        // connection.
        static const sd_bus_vtable vtable[] = {
            SD_BUS_VTABLE_START(0),
            SD_BUS_METHOD("List", "", "a(tsubbbbiiiiisb)", &FakeShell::onList, 0),
            SD_BUS_METHOD("Hide", "t", "bbb", &FakeShell::onHide, 0),
            SD_BUS_VTABLE_END,
        };
        // The last argument comes back to the handlers as self.
        sd_bus_add_object_vtable(bus_, nullptr, kShellPath, kShellInterface, vtable, this);
        sd_bus_request_name(bus_, kShellService, 0);
        // From here until the join the connection belongs to this thread, for an sd-bus connection
        // must not be used by two threads at once.
        thread_ = std::thread([this] {
            while (!stop_) {
                while (sd_bus_process(bus_, nullptr) > 0) {
                }
                // The wait is in microseconds: at most 20 ms pass before stop_ is looked at again.
                sd_bus_wait(bus_, 20'000);
            }
        });
    }
    // The thread is stopped and joined before the connection is closed, as it would otherwise use
    // a freed bus.
    ~FakeShell() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        sd_bus_flush_close_unref(bus_);
    }
    // Written on the bus thread and read by the test; 0 means that Hide was not called.
    std::atomic<std::uint64_t> hideAskedFor{0};
    // Cut to 32 bits this id would be 2, so a lost upper half shows in the comparisons.
    static constexpr std::uint64_t kId = 0x1'0000'0002ULL;  // above 32 bits, as Mutter's are

private:
    static int onList(sd_bus_message* m, void* self, sd_bus_error*) {
        auto* s = static_cast<FakeShell*>(self);
        // A positive result tells sd-bus that the call was handled, so it sends no error reply in
        // our place and the caller is left waiting.
        if (s->silent_) return 1;  // no answer, ever
        sd_bus_message* reply = nullptr;
        sd_bus_message_new_method_return(m, &reply);
        sd_bus_message_open_container(reply, 'a', "(tsubbbbiiiiisb)");
        // The values follow the signature in order. The four booleans alternate 1, 0, 1, 0, so a
        // reader that is off by one of them would find minimized and hidden false.
        sd_bus_message_append(reply, "(tsubbbbiiiiisb)", kId, s->title_.c_str(), 4242u, 1, 0, 1, 0, 2, 10, 20, 300,
                              200, "Fake", 0);
        sd_bus_message_close_container(reply);
        const int r = sd_bus_send(nullptr, reply, nullptr);
        sd_bus_message_unref(reply);
        return r;
    }
    // The id is stored before the reply goes out, so it is there once the caller's ShowWindow has
    // returned.
    static int onHide(sd_bus_message* m, void* self, sd_bus_error*) {
        std::uint64_t id = 0;
        sd_bus_message_read(m, "t", &id);
        static_cast<FakeShell*>(self)->hideAskedFor = id;
        return sd_bus_reply_method_return(m, "bbb", 1, 1, 1);
    }

    sd_bus* bus_ = nullptr;
    bool silent_;
    std::string title_;
    std::atomic<bool> stop_{false};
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
