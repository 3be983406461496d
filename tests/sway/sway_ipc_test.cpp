// The IPC connection against a stand-in compositor on a socket of our own: whatever it does
// (answer, stall, close, babble), a call ends within its deadline.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sway/sway_desktop.h"
#include "platform/sway/sway_ipc.h"

namespace wendrix::sway {
namespace {

using namespace std::chrono_literals;

// A message is a 14-byte header and then the payload: 6 bytes of magic, 4 of payload length and 4
// of type, both numbers in the machine's own byte order. The payload "[]" thus gives 16 bytes. The
// magic must have at least 6 characters, since exactly 6 are read from it.
std::string frame(std::uint32_t type, const std::string& payload, const char* magic = "i3-ipc") {
    std::string out(magic, 6);
    const auto length = static_cast<std::uint32_t>(payload.size());
    out.append(reinterpret_cast<const char*>(&length), 4);
    out.append(reinterpret_cast<const char*>(&type), 4);
    return out + payload;
}

// Listens on a fresh socket; each accepted connection is handed to the behaviour, on a thread.
class FakeCompositor {
public:
    // The socket is already listening when the constructor returns, so a client can connect at
    // once, even before the thread reaches accept. One connection is served in the object's life.
    explicit FakeCompositor(std::function<void(int fd)> behaviour) : behaviour_(std::move(behaviour)) {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char dir[] = "/tmp/wendrix-sway-ipc.XXXXXX";
        dir_ = mkdtemp(dir);
        path_ = dir_ + "/sock";
        listen_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, path_.c_str(), sizeof a.sun_path - 1);
        bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listen_, 4);
        thread_ = std::thread([this] {
            const int fd = accept(listen_, nullptr, nullptr);
            if (fd < 0) return;
            // The connection stays open after the behaviour returns, until the destructor sets
            // stop_. Closing it here would turn a stalling compositor into a closing one, and the
            // deadline would not be tested.
            behaviour_(fd);
            while (!stop_) std::this_thread::sleep_for(10ms);
            close(fd);
        });
    }
    ~FakeCompositor() {
        // The order matters. stop_ ends the wait after the behaviour, and shutdown wakes an accept
        // that no client ever reached; without both, join could block for good. The folder goes
        // last, when the thread has finished.
        stop_ = true;
        shutdown(listen_, SHUT_RDWR);
        close(listen_);
        thread_.join();
        std::filesystem::remove_all(dir_);
    }
    const std::string& path() const { return path_; }

private:
    std::function<void(int)> behaviour_;
    std::string dir_, path_;
    int listen_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Reads one whole request and returns its payload without looking at the type. MSG_WAITALL makes
// recv wait for the full count, as a stream may deliver a message in pieces. A peer that closes
// before the header is complete gives an empty string.
std::string readRequest(int fd) {
    char header[14];
    if (recv(fd, header, sizeof header, MSG_WAITALL) != 14) return {};
    std::uint32_t length = 0;
    std::memcpy(&length, header + 6, 4);
    std::string payload(length, '\0');
    if (length) recv(fd, payload.data(), length, MSG_WAITALL);
    return payload;
}

TEST(SwayIpc, ARequestGetsItsReply) {
    FakeCompositor sway([](int fd) {
        EXPECT_EQ(readRequest(fd), "[con_id=3] focus");
        // The reply has type 0, the number of RUN_COMMAND, because an answer must carry the type
        // of its request.
        const std::string reply = frame(0, R"([{"success":true}])");
        send(fd, reply.data(), reply.size(), 0);
    });
    Ipc ipc(sway.path(), 2s);
    EXPECT_EQ(ipc.request(Message::RunCommand, "[con_id=3] focus"), R"([{"success":true}])");
}

TEST(SwayIpc, EveryWayOfNotAnsweringEndsWithinTheDeadline) {
    const struct {
        const char* what;
        std::function<void(int)> behaviour;
    } cases[] = {
        {"stalls", [](int fd) { readRequest(fd); }},
        {"closes", [](int fd) { readRequest(fd); shutdown(fd, SHUT_RDWR); }},
        {"half a header", [](int fd) { readRequest(fd); send(fd, "i3-ip", 5, 0); }},
        {"another protocol", [](int fd) {
             readRequest(fd);
             const std::string r = frame(0, "[]", "HTTP/1");
             send(fd, r.data(), r.size(), 0);
         }},
        {"a length beyond reason", [](int fd) {
             readRequest(fd);
             std::string r = frame(0, "");
             // The length field at offset 6 now announces 4294967280 bytes, and none follow. The
             // client has to fail without trying to allocate or wait for that much.
             const std::uint32_t huge = 0xFFFFFFF0u;
             std::memcpy(r.data() + 6, &huge, 4);
             send(fd, r.data(), r.size(), 0);
         }},
        {"the answer to another request", [](int fd) {
             readRequest(fd);
             // Type 4 is GET_TREE, so this is a well-formed reply to a question that was not
             // asked.
             const std::string r = frame(4, "{}");
             send(fd, r.data(), r.size(), 0);
         }},
    };
    for (const auto& c : cases) {
        FakeCompositor sway(c.behaviour);
        Ipc ipc(sway.path(), 300ms);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_THROW(ipc.request(Message::RunCommand, "[con_id=1] focus"), IpcError) << c.what;
        // The bound is ten times the 300 ms deadline, which leaves room for a slow machine and
        // still catches a call that hangs.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 3s) << c.what;
        // After a failure the stream may hold part of a reply or get a late one, which the next
        // request would take for its own answer. The connection must therefore count as finished.
        EXPECT_FALSE(ipc.usable()) << c.what;
    }
}

TEST(SwayIpc, NoSocketNoConnection) {
    // A failed connection is reported by the constructor itself, so no Ipc object without a
    // connection comes into being.
    EXPECT_THROW(Ipc("/nonexistent/wendrix/sway.sock", 200ms), IpcError);
    EXPECT_THROW(Ipc("", 200ms), IpcError);
}

TEST(SwayDesktopStart, ACompositorThatDoesNotAnswerIsReportedNotWaitedFor) {
    // Connecting succeeds here, since the socket listens; the failure comes from the first
    // request, which is read and never answered.
    FakeCompositor sway([](int fd) { readRequest(fd); });
    const auto start = std::chrono::steady_clock::now();
    try {
        SwayDesktop desk(sway.path(), 300ms);
        ADD_FAILURE() << "made a desktop of a silent socket";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("cannot reach sway"), std::string::npos) << e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

TEST(SwayDesktopStart, LosingSwayLaterIsReportedOnceAndLeavesMissingWindows) {
    // Answers GET_VERSION, then goes silent.
    FakeCompositor sway([](int fd) {
        readRequest(fd);
        const std::string r = frame(7, R"({"major":1,"minor":7,"patch":0,"human_readable":"1.7","variant":"sway"})");
        send(fd, r.data(), r.size(), 0);
    });
    std::vector<std::string> lost;
    // The handler holds a reference to lost, so it is cleared again before lost goes out of scope.
    setSwayConnectionLostHandler([&](const std::string& m) { lost.push_back(m); });
    {
        // The inner block destroys the desktop while the handler is still set, so a second report
        // made during destruction would be counted too.
        SwayDesktop desk(sway.path(), 300ms);
        EXPECT_EQ(desk.version(), "sway 1.7");
        // After the loss each of these calls gives 0 and throws nothing. Several calls meet the
        // dead connection, yet the count below must be one.
        EXPECT_EQ(desk.GetWindow(desk.GetDesktopWindow(), 0 /* GW_HWNDFIRST */), 0u);
        EXPECT_EQ(desk.FindWindowA(nullptr, "Anything"), 0u);
        EXPECT_EQ(desk.ShowWindow(5, 0), 0);
    }
    setSwayConnectionLostHandler(nullptr);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_NE(lost[0].find("lost sway"), std::string::npos) << lost[0];
}

TEST(SwayDesktopStart, AProgramThatWalksAtOnceAsksForTheTreeWithTheVersion) {
    // Reads both requests before it answers either: a client that waited for the version's
    // reply before asking for the tree would wait in vain. Counts what comes after.
    std::atomic<int> laterRequests{0};
    FakeCompositor sway([&](int fd) {
        readRequest(fd);
        readRequest(fd);
        const std::string version = frame(7, R"({"major":1,"minor":10,"patch":1,"human_readable":"1.10.1","variant":"sway"})");
        const std::string tree = frame(4, R"({"id":1,"type":"root","name":"root","nodes":[
          {"id":3,"type":"output","name":"HEADLESS-1","nodes":[
            {"id":4,"type":"workspace","name":"1","num":1,"nodes":[
              {"id":6,"type":"con","name":"Editor","pid":100,"app_id":"foot","shell":"xdg_shell",
               "rect":{"x":0,"y":0,"width":640,"height":400},"marks":[],"nodes":[]}]}]}]})");
        send(fd, version.data(), version.size(), 0);
        send(fd, tree.data(), tree.size(), 0);
        pollfd p{fd, POLLIN, 0};
        while (poll(&p, 1, 200) > 0 && !readRequest(fd).empty()) ++laterRequests;
    });
    SwayDesktop desk(sway.path(), 1000ms, SwayDesktop::FirstWalk::TreeAtConnect);
    EXPECT_EQ(desk.version(), "sway 1.10.1");
    const HWND first = desk.GetWindow(desk.GetDesktopWindow(), 0 /* GW_HWNDFIRST */);
    EXPECT_EQ(first, 6u);
    char title[16] = {};
    EXPECT_EQ(desk.GetWindowTextA(first, title, sizeof title), 6);
    EXPECT_STREQ(title, "Editor");
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(laterRequests, 0);
}

TEST(SwayDesktopReadAhead, ThePassesHidesGoToSwayAsOneCommandString) {
    // Answers every request; keeps the commands it is sent.
    std::mutex lock;
    std::vector<std::string> commands;
    int trees = 0;
    FakeCompositor sway([&](int fd) {
        const std::string tree = R"({"id":1,"type":"root","name":"root","nodes":[
          {"id":3,"type":"output","name":"HEADLESS-1","nodes":[
            {"id":4,"type":"workspace","name":"1","num":1,"nodes":[
              {"id":6,"type":"con","name":"One","pid":100,"app_id":"foot","shell":"xdg_shell","focused":true,"rect":{"x":0,"y":0,"width":100,"height":100},"marks":[],"nodes":[]},
              {"id":7,"type":"con","name":"Two","pid":101,"app_id":"foot","shell":"xdg_shell","rect":{"x":0,"y":0,"width":100,"height":100},"marks":[],"nodes":[]},
              {"id":8,"type":"con","name":"Three","pid":102,"app_id":"foot","shell":"xdg_shell","rect":{"x":0,"y":0,"width":100,"height":100},"marks":[],"nodes":[]}]}]}]})";
        pollfd p{fd, POLLIN, 0};
        while (poll(&p, 1, 500) > 0) {
            char header[14];
            if (recv(fd, header, sizeof header, MSG_WAITALL) != 14) return;
            std::uint32_t length = 0, type = 0;
            std::memcpy(&length, header + 6, 4);
            std::memcpy(&type, header + 10, 4);
            std::string payload(length, '\0');
            if (length) recv(fd, payload.data(), length, MSG_WAITALL);
            std::string reply;
            if (type == 7) reply = frame(7, R"({"major":1,"human_readable":"1.10.1","variant":"sway"})");
            if (type == 4) {
                reply = frame(4, tree);
                std::lock_guard<std::mutex> g(lock);
                ++trees;
            }
            if (type == 0) {
                reply = frame(0, R"([{"success":true}])");
                std::lock_guard<std::mutex> g(lock);
                commands.push_back(payload);
            }
            send(fd, reply.data(), reply.size(), 0);
        }
    });
    SwayDesktop desk(sway.path(), 1000ms, SwayDesktop::FirstWalk::TreeAtConnect);
    std::vector<HWND> walked;
    for (HWND h = desk.GetWindow(desk.GetDesktopWindow(), 0 /* GW_HWNDFIRST */); h; h = desk.GetWindow(h, 2 /* GW_HWNDNEXT */))
        walked.push_back(h);
    ASSERT_EQ(walked.size(), 3u);
    desk.ReadAhead(walked);
    char title[8];
    for (HWND h : walked) {
        EXPECT_GT(desk.GetWindowTextA(h, title, sizeof title), 0);
        EXPECT_EQ(desk.ShowWindow(h, 0 /* SW_HIDE */), 1) << "visible before";
        EXPECT_EQ(desk.IsWindowVisible(h), 0) << "and hidden now, as far as the program knows";
    }
    {
        std::lock_guard<std::mutex> g(lock);
        EXPECT_TRUE(commands.empty()) << "nothing sent yet";
    }
    desk.FinishChanges();
    std::lock_guard<std::mutex> g(lock);
    EXPECT_EQ(trees, 1) << "the walk's tree served the read-ahead";
    ASSERT_EQ(commands.size(), 1u);
    for (const char* id : {"[con_id=6]", "[con_id=7]", "[con_id=8]"})
        EXPECT_NE(commands[0].find(id), std::string::npos) << commands[0];
    EXPECT_NE(commands[0].find("workspace --no-auto-back-and-forth \"1\""), std::string::npos) << commands[0];
}

}  // namespace
}  // namespace wendrix::sway
