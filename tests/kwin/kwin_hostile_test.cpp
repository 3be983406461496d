// Titles are outside input, and KWin runs our helper script inside the compositor: no title
// may ever be taken for code. Each hostile title is listed, found, hidden and unhidden
// exactly, and nothing else on the desktop changes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "kwin_test_support.h"
#include "platform/winsys/win_constants.h"

namespace wendrix::kwintest {
namespace {

const char* const kMarker = "/tmp/wendrix-kwin-title-ran";

struct Hostile {
    std::string title;     // as the client sets it
    // As KWin gives it: invalid UTF-8 becomes U+FFFD; KWin turns characters that do not print
    // (line breaks, separators) into spaces and runs of white space into one.
    std::string expected;
};

std::vector<Hostile> hostileTitles() {
    const std::string fffd = "\xEF\xBF\xBD";
    return {
        {"say \"hi\" and 'bye'", "say \"hi\" and 'bye'"},
        {"\"]", "\"]"},
        {"a; b", "a; b"},
        {std::string("exec touch ") + kMarker, std::string("exec touch ") + kMarker},
        {"'); workspace.clientList().forEach(function (c) { c.minimized = true; }); ('",
         "'); workspace.clientList().forEach(function (c) { c.minimized = true; }); ('"},
        {"\"); callDBus(\"org.kde.KWin\", \"/KWin\", \"org.kde.KWin\", \"reconfigure\"); (\"",
         "\"); callDBus(\"org.kde.KWin\", \"/KWin\", \"org.kde.KWin\", \"reconfigure\"); (\""},
        {"line one\nline two", "line one line two"},
        {"back\\slash \xE2\x80\xA8 ${x} </script>", "back\\slash ${x} </script>"},
        {"bad \xFF\xFE bytes", "bad " + fffd + fffd + " bytes"},
    };
}

std::string describe(const std::vector<Walked>& walked) {
    std::string out;
    for (const Walked& w : walked) {
        out += "\n  [";
        for (unsigned char c : w.title) {
            if (c < 0x20 || c >= 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
        out += w.visible ? "] visible" : "] hidden";
    }
    return out;
}

void expectOnlyThisHidden(KWinDesktop& desk, const std::string& title) {
    int hidden = 0;
    for (const kwin::Window& w : desk.windows()) {
        if (w.hidden()) {
            ++hidden;
            EXPECT_EQ(w.title, title);
        }
    }
    EXPECT_EQ(hidden, 1);
}

TEST_F(KWinTest, HostileTitlesAreListedAndHiddenExactlyAndNothingRuns) {
    std::filesystem::remove(kMarker);
    auto canary = waylandClient({"Canary"});
    const auto cases = hostileTitles();
    std::vector<std::string> titles;
    for (const Hostile& h : cases) titles.push_back(h.title);
    auto native = waylandClient(titles);
    auto x = xwaylandClient(titles);
    std::vector<Walked> walked;
    ASSERT_TRUE(eventually([&] {
        walked = walk(*desk);
        for (const Hostile& h : cases)
            if (countTitled(walked, h.expected, true) != 2) return false;
        return countTitled(walked, "Canary", true) == 1;
    })) << "not every hostile window is listed twice (native and XWayland): " << describe(walked);

    for (const Hostile& h : cases) {
        SCOPED_TRACE(h.expected);
        ASSERT_NE(desk->FindWindowA(nullptr, h.expected.c_str()), 0u);
        std::vector<HWND> both;  // the native window and the XWayland one
        for (const Walked& w : walk(*desk))
            if (w.title == h.expected) both.push_back(w.hwnd);
        ASSERT_EQ(both.size(), 2u);
        for (const HWND found : both) {
            char buffer[512];
            const int n = desk->GetWindowTextA(found, buffer, sizeof buffer);
            EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), h.expected);
            EXPECT_NE(desk->ShowWindow(found, SW_HIDE), 0);
            expectOnlyThisHidden(*desk, h.expected);
            EXPECT_EQ(desk->ShowWindow(found, SW_SHOW), 0);
            EXPECT_EQ(desk->IsWindowVisible(found), 1);
        }
    }
    // Nothing a title said was done: the canary is as it was, no file was made.
    const auto c = windowTitled("Canary");
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->minimized);
    EXPECT_FALSE(c->skipTaskbar);
    EXPECT_FALSE(c->keepAbove);
    for (const kwin::Window& w : desk->windows()) EXPECT_FALSE(w.minimized) << w.title;
    EXPECT_FALSE(std::filesystem::exists(kMarker));
}

// The program is killed (-9) with two windows hidden; a new instance finds both in the hidden
// view and unhides them to their places, each with its earlier minimized state.
TEST_F(KWinTest, HiddenWindowsAreRecoveredAfterTheProgramIsKilled) {
    auto native = waylandClient({"Recover Native"});
    auto x = xwaylandClient({"Recover X"});
    HWND xh = 0;
    ASSERT_TRUE(eventually([&] {
        return desk->FindWindowA(nullptr, "Recover Native") && (xh = desk->FindWindowA(nullptr, "Recover X"));
    }));
    desk->ShowWindow(xh, SW_SHOWMINIMIZED);  // minimized by its user before it is hidden
    ASSERT_TRUE(eventually([&] { auto w = windowTitled("Recover X"); return w && w->minimized; }));
    const auto nativeBefore = windowTitled("Recover Native");
    const auto xBefore = windowTitled("Recover X");
    ASSERT_TRUE(nativeBefore && xBefore);

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        KWinDesktop other;  // a connection of its own
        const bool ok = other.ShowWindow(other.FindWindowA(nullptr, "Recover Native"), SW_HIDE) != 0 &&
                        other.ShowWindow(other.FindWindowA(nullptr, "Recover X"), SW_HIDE) != 0;
        const char c = ok ? 'y' : 'n';
        if (write(ready[1], &c, 1) != 1) _exit(1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_EQ(c, 'y');

    KWinDesktop again;
    auto walked = walk(again);
    EXPECT_EQ(countTitled(walked, "Recover Native", false), 1);
    EXPECT_EQ(countTitled(walked, "Recover X", false), 1);
    for (const Walked& w : walked) {
        if (!w.visible && (w.title == "Recover Native" || w.title == "Recover X")) {
            EXPECT_EQ(again.ShowWindow(w.hwnd, SW_SHOW), 0);
        }
    }
    const auto nativeAfter = windowTitled("Recover Native");
    const auto xAfter = windowTitled("Recover X");
    ASSERT_TRUE(nativeAfter && xAfter);
    EXPECT_FALSE(nativeAfter->minimized);
    EXPECT_FALSE(nativeAfter->skipTaskbar);
    EXPECT_TRUE(xAfter->minimized);  // as its user left it
    EXPECT_FALSE(xAfter->skipTaskbar);
    EXPECT_EQ(nativeAfter->x, nativeBefore->x);
    EXPECT_EQ(nativeAfter->y, nativeBefore->y);
    EXPECT_EQ(xAfter->x, xBefore->x);
    EXPECT_EQ(xAfter->y, xBefore->y);
    EXPECT_EQ(xAfter->width, xBefore->width);
}

}  // namespace
}  // namespace wendrix::kwintest
