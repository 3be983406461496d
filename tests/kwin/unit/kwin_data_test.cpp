// The KWin backend's data handling, without KWin: the JSON the helper script and the program
// exchange, KWin's caption marks, and the file that keeps hidden windows' earlier values.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/errors/runtime_error.h"

#include "platform/kwin/kwin_desktop.h"
#include "platform/kwin/kwin_json.h"
#include "platform/kwin/kwin_memory.h"

namespace wendrix::kwin {
namespace {

TEST(KWinJson, ReadsWhatTheScriptWrites) {
    const auto j = Json::parse(R"({"ok":true,"windows":[{"id":"{a-1}","caption":"q\"\\\/\b\f\n\r\t\u00e4\ud83d\ude00","pid":42,"x":-3.5}],"n":null})");
    ASSERT_TRUE(j);
    EXPECT_TRUE((*j)["ok"].asBool());
    ASSERT_EQ((*j)["windows"].items().size(), 1u);
    const Json& w = (*j)["windows"].items()[0];
    EXPECT_EQ(w["caption"].asString(), "q\"\\/\b\f\n\r\t\xC3\xA4\xF0\x9F\x98\x80");
    EXPECT_EQ(w["pid"].asNumber(), 42);
    EXPECT_EQ(w["x"].asNumber(), -3.5);
    EXPECT_EQ(w["missing"].kind(), Json::Kind::Null);
    EXPECT_EQ(w["caption"].asNumber(7), 7);  // the wrong kind gives the fallback
}

TEST(KWinJson, LoneSurrogatesAndInvalidBytesBecomeReplacementCharacters) {
    const std::string fffd = "\xEF\xBF\xBD";
    EXPECT_EQ(Json::parse(R"("\ud800x")")->asString(), fffd + "x");
    EXPECT_EQ(Json::parse(R"("\udc00")")->asString(), fffd);
    // The high surrogate is followed by an escape that is no low surrogate: only the first is
    // replaced, and the A must not be swallowed with it.
    EXPECT_EQ(Json::parse(R"("\ud800\u0041")")->asString(), fffd + "A");
    // The literal is split because b is a hex digit and would otherwise be read as part of \xFF.
    EXPECT_EQ(Json::parse("\"a\xFF" "b\"")->asString(), "a" + fffd + "b");
}

TEST(KWinJson, RefusesWhatIsNotOneWholeValue) {
    // Covers cut-off values, text after a complete value, a raw control character inside a string,
    // an unknown escape and numbers without the digits they need.
    for (const char* bad : {"", "{", "[1,]", "{\"a\" 1}", "tru", "\"open", "1 2", "{\"a\":1}}",
                            "\"tab\there\"", "\"\\x\"", "-", "1.", "[\"\\u12\"]"}) {
        EXPECT_FALSE(Json::parse(bad)) << bad;
    }
    // The brackets are balanced, so depth is the only reason to refuse. The tests pin the limit
    // only loosely: 50 levels must pass, 100 must not.
    EXPECT_FALSE(Json::parse(std::string(100, '[') + std::string(100, ']')));  // too deep
    EXPECT_TRUE(Json::parse(std::string(50, '[') + std::string(50, ']')));
}

TEST(KWinJson, QuotingRoundTripsAnyTitle) {
    const std::string fffd = "\xEF\xBF\xBD";
    // out differs from in only for invalid UTF-8. In the last case FF and the C3 without its
    // second byte are replaced one by one, which gives two marks.
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain", "plain"},
        {"\"]; exec x; ('", "\"]; exec x; ('"},
        {"a\\b\nc\x01\x7F", "a\\b\nc\x01\x7F"},
        {"\xC3\xA4 \xE2\x80\xA8", "\xC3\xA4 \xE2\x80\xA8"},
        {"bad \xFF\xC3 end", "bad " + fffd + fffd + " end"},
    };
    for (const auto& c : cases) {
        const std::string quoted = quoteJson(c.in);
        // A line break in the title has to be escaped, so the quoted text stays on one line.
        EXPECT_EQ(quoted.find('\n'), std::string::npos);
        const auto back = Json::parse(quoted);
        ASSERT_TRUE(back) << quoted;
        EXPECT_EQ(back->asString(), c.out);
    }
}

// The mark is a space, a number in angle brackets and U+200E at the very end. If a part is missing
// or differs, the caption stays whole, U+200E included.
TEST(KWinCaption, KWinsMarkForWindowsOfTheSameCaptionIsNotPartOfTheTitle) {
    const std::string lrm = "\xE2\x80\x8E";
    EXPECT_EQ(titleOfCaption("Terminal <2>" + lrm), "Terminal");
    EXPECT_EQ(titleOfCaption("Terminal <13>" + lrm), "Terminal");
    EXPECT_EQ(titleOfCaption("Terminal <2>"), "Terminal <2>");  // a title of its own
    EXPECT_EQ(titleOfCaption("Terminal<2>" + lrm), "Terminal<2>" + lrm);
    EXPECT_EQ(titleOfCaption("Terminal <x>" + lrm), "Terminal <x>" + lrm);
    // A window without a title gets the mark too, and an empty title is left.
    EXPECT_EQ(titleOfCaption(" <2>" + lrm), "");
    EXPECT_EQ(titleOfCaption(lrm), lrm);
}

class KWinMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/wendrix-kwin-memory.XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        dir_ = folder;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(KWinMemoryTest, KeepsEarlierValuesUntilForgottenAcrossInstances) {
    const std::string file = (dir_ / "kwin-hidden").string();
    const std::string a = "{0b9e8c2a-1111-4c5e-9a55-0123456789ab}", b = "{ffffffff-2222-4c5e-9a55-0123456789ab}";
    // Each call uses a new Memory, so the second must keep the entry that the first wrote. The
    // flags alternate, so that mixed-up fields would show.
    Memory(file).remember(a, Earlier{true, false, true, false});
    Memory(file).remember(b, Earlier{false, true, false, true});
    Memory again(file);  // as a new instance of the program reads it
    ASSERT_TRUE(again.recall(a));
    EXPECT_TRUE(again.recall(a)->minimized);
    EXPECT_FALSE(again.recall(a)->skipTaskbar);
    EXPECT_TRUE(again.recall(a)->skipSwitcher);
    EXPECT_TRUE(again.recall(b)->skipPager);
    again.forget(a);
    // Read by a fresh instance, which shows that forget changed the file and not just the object.
    EXPECT_FALSE(Memory(file).recall(a));
    EXPECT_TRUE(Memory(file).recall(b));
    // Entries of windows that are gone go when the file is next written.
    const std::string c = "{c0ffee00-3333-4c5e-9a55-0123456789ab}";
    // The last argument lists the windows that still exist. Only c is in it, so the entry for b is
    // dropped by this write.
    again.remember(c, Earlier{}, {c});
    EXPECT_FALSE(again.recall(b));
    EXPECT_TRUE(again.recall(c));
}

TEST_F(KWinMemoryTest, RefusesIdsThatAreNotKWinsAndSkipsDamagedLines) {
    const std::string file = (dir_ / "kwin-hidden").string();
    Memory m(file);
    // Tab and line break separate the fields and entries of the file, so an id holding one would
    // damage it. The others are empty, unbraced, unclosed or not hexadecimal.
    for (const char* bad : {"", "{}", "abc", "{a\tb}", "{a\nb}", "{xyz}", "{a-b"}) {
        EXPECT_THROW(m.remember(bad, Earlier{}), std::runtime_error) << bad;
    }
    {
        std::ofstream out(file);
        // An entry is the id, a tab and four flags of 0 or 1. The third line has two flags and the
        // fourth an x among them; neither may cost the intact first entry.
        out << "{ab-12}\t1010\nnot a line\n{cd-34}\t10\n{ef-56}\t1x11\n";
    }
    // m was constructed before the file existed, so it has to read the file after that to find
    // this entry.
    ASSERT_TRUE(m.recall("{ab-12}"));
    EXPECT_FALSE(m.recall("{cd-34}"));
    EXPECT_FALSE(m.recall("{ef-56}"));
}

// Runs `call` in a child process: 0 when it failed with a RuntimeError whose text holds
// `named`, 1 when it did not, -1 when it was still running after `limit` (killed then).
int failsNaming(const std::function<void()>& call, const std::string& named, std::chrono::milliseconds limit) {
    const pid_t pid = fork();
    if (pid == 0) {
        try {
            call();
        } catch (const RuntimeError& e) {
            _exit(std::string(e.what()).find(named) != std::string::npos ? 0 : 1);
        }
        _exit(1);
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

TEST_F(KWinMemoryTest, NeitherAFifoNorAHeldLockMakesItWaitForever) {
    const std::string file = (dir_ / "kwin-hidden").string();
    const std::string id = "{0b9e8c2a-1111-4c5e-9a55-0123456789ab}";
    const auto recall = [&] { Memory(file).recall(id); };
    const auto remember = [&] { Memory(file).remember(id, Earlier{}); };

    // A FIFO in the file's place is refused at once, never opened for a writer to come.
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    EXPECT_EQ(failsNaming(recall, "not a regular file", std::chrono::milliseconds(3000)), 0);
    EXPECT_EQ(failsNaming(remember, "not a regular file", std::chrono::milliseconds(3000)), 0);
    std::filesystem::remove(file);

    // Another program holds the lock: the call gives up after its patience, naming the lock.
    const int held = open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(failsNaming(remember, file + ".lock", kLockPatience * 2), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, kLockPatience);
    close(held);
    EXPECT_NO_THROW(remember());  // the lock is free again
}

}  // namespace
}  // namespace wendrix::kwin
