// The conversation with KWin, against a stand-in for KWin on a private session bus of the
// test's own (dbus-daemon): the answer comes back through our object, a KWin that does not
// answer is an error within the timeout, only KWin is handed the request, instances take turns.
#include <gtest/gtest.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/errors/runtime_error.h"
#include "platform/kwin/kwin_desktop.h"
#include "platform/winsys/win_constants.h"
#include "support/compositor_private_bus.h"
#include "wendrix_kwin_script.h"


namespace wendrix::kwin {
namespace {

using namespace std::chrono_literals;

using compositortest::PrivateBus;

// Returns a started connection that the caller must release, or null when the start fails. Marking
// it as a bus client makes sd-bus say hello to the daemon and get a unique name, which tells the
// two connections of the fake apart.
sd_bus* connect(const std::string& address) {
    sd_bus* bus = nullptr;
    sd_bus_new(&bus);
    sd_bus_set_address(bus, address.c_str());
    sd_bus_set_bus_client(bus, 1);
    if (sd_bus_start(bus) < 0) {
        sd_bus_unref(bus);
        return nullptr;
    }
    return bus;
}

// Plays KWin's part: its scripting service, and, once a script runs, the script's part.
class FakeKWin {
public:
    enum class Mode { Answer, Silent };
    // scriptingAfter: the scripting service comes that long after the name (a KWin starting).
    FakeKWin(const std::string& address, Mode mode, bool laterPaths = false,
             std::chrono::milliseconds scriptingAfter = 0ms)
        : mode_(mode), laterPaths_(laterPaths), address_(address) {
        bus_ = connect(address);
        intruder_ = connect(address);
        if (!bus_ || !intruder_) return;
        sd_bus_request_name(bus_, "org.kde.KWin", 0);
        const auto offerAt = std::chrono::steady_clock::now() + scriptingAfter;
        if (scriptingAfter == 0ms) offerScripting();
        thread_ = std::thread([this, offerAt, offered = scriptingAfter == 0ms]() mutable {
            while (!stop_) {
                if (!offered && std::chrono::steady_clock::now() >= offerAt) {
                    offerScripting();
                    offered = true;
                }
                replyToLoadWhenDue();
                while (sd_bus_process(bus_, nullptr) > 0) {
                }
                sd_bus_wait(bus_, 20'000);
            }
        });
    }
    ~FakeKWin() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (bus_) sd_bus_flush_close_unref(bus_);
        if (intruder_) sd_bus_flush_close_unref(intruder_);
    }

    std::string answer = R"({"ok":true,"windows":[{"id":"{0a-1}","caption":"Fake Window","pid":4242,"stacking":1}]})";
    // How long a loadScript waits for its reply, as in a KWin whose main thread is held up
    // (the bus is still served meanwhile: pings are answered, as KWin's are).
    std::atomic<int> loadDelayMs{0};
    // For a hide, the window's earlier values are handed to the program first.
    std::mutex lock;
    std::vector<std::string> loaded, unloaded, scripts;
    std::string intruderRequest, intruderReply;
    std::atomic<bool> hidden{false};

private:
    void offerScripting() {
        static const sd_bus_vtable scripting[] = {
            SD_BUS_VTABLE_START(0),
            SD_BUS_METHOD("loadScript", "ss", "i", &FakeKWin::onLoad, 0),
            SD_BUS_METHOD("unloadScript", "s", "b", &FakeKWin::onUnload, 0),
            SD_BUS_VTABLE_END,
        };
        sd_bus_add_object_vtable(bus_, nullptr, "/Scripting", "org.kde.kwin.Scripting", scripting, this);
    }
    static int onLoad(sd_bus_message* m, void* self, sd_bus_error*) {
        auto* k = static_cast<FakeKWin*>(self);
        const char *path = nullptr, *plugin = nullptr;
        sd_bus_message_read(m, "ss", &path, &plugin);
        const int id = ++k->next_;
        {
            std::lock_guard<std::mutex> g(k->lock);
            k->loaded.push_back(plugin);
            std::ifstream in(path);
            std::ostringstream text;
            text << in.rdbuf();
            k->scripts.push_back(text.str());
        }
        static const sd_bus_vtable script[] = {
            SD_BUS_VTABLE_START(0),
            SD_BUS_METHOD("run", "", "", &FakeKWin::onRun, 0),
            SD_BUS_VTABLE_END,
        };
        const std::string at = k->laterPaths_ ? "/Scripting/Script" + std::to_string(id) : "/" + std::to_string(id);
        sd_bus_add_object_vtable(k->bus_, nullptr, at.c_str(), "org.kde.kwin.Script", script, k);
        if (k->loadDelayMs > 0) {
            k->pendingLoad_ = sd_bus_message_ref(m);
            k->pendingLoadId_ = id;
            k->pendingLoadDue_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(k->loadDelayMs.load());
            return 1;
        }
        return sd_bus_reply_method_return(m, "i", id);
    }
    void replyToLoadWhenDue() {
        if (!pendingLoad_ || std::chrono::steady_clock::now() < pendingLoadDue_) return;
        sd_bus_reply_method_return(pendingLoad_, "i", pendingLoadId_);
        sd_bus_message_unref(pendingLoad_);
        pendingLoad_ = nullptr;
    }
    static int onUnload(sd_bus_message* m, void* self, sd_bus_error*) {
        auto* k = static_cast<FakeKWin*>(self);
        const char* plugin = nullptr;
        sd_bus_message_read(m, "s", &plugin);
        std::lock_guard<std::mutex> g(k->lock);
        k->unloaded.push_back(plugin);
        return sd_bus_reply_method_return(m, "b", 1);
    }
    static int onRun(sd_bus_message* m, void* self, sd_bus_error*) {
        auto* k = static_cast<FakeKWin*>(self);
        sd_bus_reply_method_return(m, "");
        if (k->mode_ == Mode::Silent) return 1;
        // Another process of the session tries to take the request, and to answer it.
        sd_bus_error e = SD_BUS_ERROR_NULL;
        sd_bus_call_method(k->intruder_, "org.ketravo.Wendrix", "/org/ketravo/Wendrix", "org.ketravo.Wendrix.KWin",
                           "Request", &e, nullptr, "");
        k->intruderRequest = e.name ? e.name : "";
        sd_bus_error_free(&e);
        e = SD_BUS_ERROR_NULL;
        sd_bus_call_method(k->intruder_, "org.ketravo.Wendrix", "/org/ketravo/Wendrix", "org.ketravo.Wendrix.KWin",
                           "Reply", &e, nullptr, "ss", "forged", "{\"ok\":true,\"windows\":[]}");
        k->intruderReply = e.name ? e.name : "";
        sd_bus_error_free(&e);
        // The script's part: take the request, answer it.
        sd_bus_call_method_async(k->bus_, nullptr, "org.ketravo.Wendrix", "/org/ketravo/Wendrix",
                                 "org.ketravo.Wendrix.KWin", "Request", &FakeKWin::onRequestAnswered, k, "");
        return 1;
    }
    static int onRequestAnswered(sd_bus_message* m, void* self, sd_bus_error*) {
        auto* k = static_cast<FakeKWin*>(self);
        const char *token = nullptr, *op = nullptr, *id = nullptr, *data = nullptr;
        if (sd_bus_message_read(m, "ssss", &token, &op, &id, &data) < 0) return 0;
        std::string answer = k->answer;
        if (std::string(op) == "hide") {
            // As the script: the earlier values first; the window changes only once they are kept.
            sd_bus_message* reply = nullptr;
            int kept = 0;
            if (sd_bus_call_method(k->bus_, "org.ketravo.Wendrix", "/org/ketravo/Wendrix", "org.ketravo.Wendrix.KWin",
                                   "Remember", nullptr, &reply, "sss", token, id,
                                   R"({"minimized":false,"skipTaskbar":false,"skipSwitcher":false,"skipPager":false})") >= 0) {
                sd_bus_message_read(reply, "b", &kept);
                sd_bus_message_unref(reply);
            }
            if (kept) k->hidden = true;
            answer = kept ? R"({"ok":true,"found":true,"wasVisible":true,"hidden":true})"
                          : R"({"ok":false,"error":"the earlier values could not be kept"})";
        }
        sd_bus_call_method_async(k->bus_, nullptr, "org.ketravo.Wendrix", "/org/ketravo/Wendrix",
                                 "org.ketravo.Wendrix.KWin", "Reply", nullptr, nullptr, "ss", token,
                                 answer.c_str());
        return 0;
    }

    Mode mode_;
    bool laterPaths_;
    std::string address_;
    sd_bus* bus_ = nullptr;
    sd_bus* intruder_ = nullptr;
    std::atomic<bool> stop_{false};
    std::atomic<int> next_{0};
    sd_bus_message* pendingLoad_ = nullptr;
    int pendingLoadId_ = 0;
    std::chrono::steady_clock::time_point pendingLoadDue_;
    std::thread thread_;
};

// Gives each test a bus and a runtime folder of its own through the environment, since the tests
// pass no address to KWinDesktop. The variables must therefore be set before a test constructs
// one.
class KWinBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        bus_ = std::make_unique<PrivateBus>();
        if (bus_->address().empty()) GTEST_SKIP() << "needs dbus-daemon";
        char folder[] = "/tmp/wendrix-kwin-bus.XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        runtime_ = folder;
        saveEnv("DBUS_SESSION_BUS_ADDRESS", bus_->address());
        saveEnv("XDG_RUNTIME_DIR", runtime_.string());
    }
    void TearDown() override {
        // Also runs after a skip, when saved_ and runtime_ are still empty. A variable that was
        // not set before is removed again, not left as an empty string.
        for (auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        std::error_code ec;
        if (!runtime_.empty()) std::filesystem::remove_all(runtime_, ec);
    }
    // Copies the old value before setenv can invalidate the pointer. Save a name only once:
    // TearDown restores in the order of saving, so a second entry would put the first replacement
    // back.
    void saveEnv(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }

    std::unique_ptr<PrivateBus> bus_;
    std::filesystem::path runtime_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(KWinBusTest, WithoutKWinOnTheBusThereIsNoKWinDesktop) {
    EXPECT_THROW(KWinDesktop(), std::runtime_error);
}

TEST_F(KWinBusTest, TheAnswerComesBackThroughOurObjectAndOnlyKWinIsHeard) {
    // The fake is declared before the desktop here and in the tests below, so it still serves the
    // bus while the desktop is destroyed.
    FakeKWin kwin(bus_->address(), FakeKWin::Mode::Answer);
    KWinDesktop desk;
    const auto windows = desk.windows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].title, "Fake Window");
    EXPECT_EQ(windows[0].pid, 4242u);
    EXPECT_EQ(kwin.intruderRequest, SD_BUS_ERROR_ACCESS_DENIED);
    EXPECT_EQ(kwin.intruderReply, SD_BUS_ERROR_ACCESS_DENIED);
    // A second request, so that there are two plugin names to compare.
    desk.windows();
    std::lock_guard<std::mutex> g(kwin.lock);
    ASSERT_EQ(kwin.loaded.size(), 2u);
    EXPECT_NE(kwin.loaded[0], kwin.loaded[1]);  // a name of its own for every request
    EXPECT_EQ(kwin.unloaded, kwin.loaded);      // and each script unloaded after its answer
    for (const std::string& script : kwin.scripts) EXPECT_EQ(script, kHelperScript);  // the fixed file
}

TEST_F(KWinBusTest, LaterKWinsOfferTheScriptElsewhere) {
    FakeKWin kwin(bus_->address(), FakeKWin::Mode::Answer, /*laterPaths=*/true);
    KWinDesktop desk;
    EXPECT_EQ(desk.windows().size(), 1u);
}

TEST_F(KWinBusTest, AKWinThatHasJustStartedIsWaitedForWithinTheTimeout) {
    {
        // The inner scope ends this fake and frees KWin's name. The next one asks for it without
        // queueing and would not get it while this one lives.
        FakeKWin starting(bus_->address(), FakeKWin::Mode::Answer, false, 600ms);
        KWinDesktop desk;
        EXPECT_EQ(desk.windows().size(), 1u);
    }
    FakeKWin starting(bus_->address(), FakeKWin::Mode::Answer, false, 2000ms);
    KWinDesktop desk;
    desk.setTimeout(300ms);
    EXPECT_THROW(desk.windows(), RuntimeError);  // not for longer than the request may take
}

TEST_F(KWinBusTest, AKWinThatDoesNotAnswerIsAnErrorWithinTheTimeout) {
    // Loading and running succeed here, so the only thing missing is the answer, and the timeout
    // has to end the wait.
    FakeKWin kwin(bus_->address(), FakeKWin::Mode::Silent);
    KWinDesktop desk;
    desk.setTimeout(300ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(desk.windows(), RuntimeError);
    // Ten times the timeout, which leaves room for a slow machine but still catches a wait that
    // ignores setTimeout.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    std::lock_guard<std::mutex> g(kwin.lock);
    EXPECT_EQ(kwin.unloaded, kwin.loaded);  // the script that did not answer is unloaded too
}

TEST_F(KWinBusTest, ABusyKWinThatIsAliveIsWaitedForUpToTheLimit) {
    FakeKWin kwin(bus_->address(), FakeKWin::Mode::Answer);
    kwin.loadDelayMs = 1200;
    KWinDesktop desk;
    desk.setTimeout(300ms);
    EXPECT_EQ(desk.windows().size(), 1u) << "alive and busy: waited for";
    desk.setSlowLimit(600ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(desk.windows(), RuntimeError) << "but not past the limit";
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1100ms);
}

TEST_F(KWinBusTest, AScriptThatRanAndNeverAskedIsSentOnceMore) {
    FakeKWin kwin(bus_->address(), FakeKWin::Mode::Silent);
    KWinDesktop desk;
    desk.setTimeout(300ms);
    EXPECT_THROW(desk.windows(), RuntimeError);
    std::lock_guard<std::mutex> g(kwin.lock);
    EXPECT_EQ(kwin.loaded.size(), 2u);
    EXPECT_EQ(kwin.unloaded, kwin.loaded);
}

TEST_F(KWinBusTest, AWindowIsHiddenOnlyOnceItsEarlierValuesAreKept) {
    FakeKWin kwin(bus_->address(), FakeKWin::Mode::Answer);
    KWinDesktop desk;
    const HWND h = desk.FindWindowA(nullptr, "Fake Window");
    ASSERT_NE(h, 0u);
    // The memory file cannot be written (a folder stands in its place).
    std::filesystem::create_directories(desk.memoryPath());
    const auto start = std::chrono::steady_clock::now();
    try {
        // The program fails to store the values, so Remember gives no true, the fake answers
        // ok:false with its error text, and that text must reach the description of the exception.
        desk.ShowWindow(h, SW_HIDE);
        ADD_FAILURE() << "the hide did not fail";
    } catch (const RuntimeError& e) {
        EXPECT_NE(e.description().find("earlier values"), std::string::npos) << e.description();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);  // at once, not at the timeout
    EXPECT_FALSE(kwin.hidden);
    std::filesystem::remove_all(desk.memoryPath());
    // The same hide, now with a path that can be written. The result is not 0 because the fake
    // reports that the window was visible before.
    EXPECT_NE(desk.ShowWindow(h, SW_HIDE), 0);
    EXPECT_TRUE(kwin.hidden);
    EXPECT_TRUE(std::filesystem::is_regular_file(desk.memoryPath()));
}

TEST_F(KWinBusTest, TwoInstancesTakeTurns) {
    FakeKWin kwin(bus_->address(), FakeKWin::Mode::Answer);
    std::atomic<int> good{0};
    auto run = [&] {
        KWinDesktop desk;
        for (int i = 0; i < 15; ++i)
            if (desk.windows().size() == 1) ++good;
    };
    std::thread a(run), b(run);
    a.join();
    b.join();
    // Two threads with 15 requests each: one request disturbed by the other instance would leave
    // the count below 30.
    EXPECT_EQ(good, 30);
}

}  // namespace
}  // namespace wendrix::kwin
