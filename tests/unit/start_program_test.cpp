// Splitting a command line and starting a program without a shell (the POSIX side).
#ifndef _WIN32
#include "platform/posix/start_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace wendrix {
namespace {

using Words = std::vector<std::string>;

struct SplitCase {
    const char* line;
    std::optional<Words> words;
};

class SplitCommandLine : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLine, SplitsAsAShellWithoutExpansions) {
    EXPECT_EQ(splitCommandLine(GetParam().line), GetParam().words) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SplitCommandLine,
    testing::Values(
        SplitCase{"xterm", Words{"xterm"}},
        SplitCase{"  xterm   -T  title\t-e\nsh ", Words{"xterm", "-T", "title", "-e", "sh"}},
        SplitCase{"echo 'a b'  \"c d\"", Words{"echo", "a b", "c d"}},
        SplitCase{"echo a'b'\"c\"d", Words{"echo", "abcd"}},
        SplitCase{"echo '' \"\"", Words{"echo", "", ""}},
        SplitCase{"echo a\\ b \\'x\\\"", Words{"echo", "a b", "'x\""}},
        SplitCase{"echo 'it''s' '\\n'", Words{"echo", "its", "\\n"}},
        SplitCase{"echo \"\\\" \\\\ \\$ \\` \\n\"", Words{"echo", "\" \\ $ ` \\n"}},
        SplitCase{"echo a\\\nb", Words{"echo", "ab"}},
        // Shell syntax is plain text here.
        SplitCase{"echo $HOME *.txt ; rm -rf x | cat $(id) `id` && >f",
                  Words{"echo", "$HOME", "*.txt", ";", "rm", "-rf", "x", "|", "cat", "$(id)",
                        "`id`", "&&", ">f"}},
        SplitCase{"\"/opt/My Apps/run\" --flag", Words{"/opt/My Apps/run", "--flag"}},
        SplitCase{"echo 'open", std::nullopt}, SplitCase{"echo \"open", std::nullopt},
        SplitCase{"echo \"a\\\"", std::nullopt}, SplitCase{"echo \\", std::nullopt},
        SplitCase{"", std::nullopt}, SplitCase{" \t\n", std::nullopt}));

TEST(StartProgramPosix, StartsAProgramFromPathWithItsArguments) {
    const auto dir = std::filesystem::path(testing::TempDir()) / "start_program_test";
    std::filesystem::create_directories(dir);
    const auto marker = dir / "started marker";
    std::filesystem::remove(marker);

    // Arguments arrive unchanged: no shell sees them.
    ASSERT_TRUE(startProgramPosix("touch '" + marker.string() + "'"));
    for (int i = 0; i < 200 && !std::filesystem::exists(marker); ++i) usleep(10'000);
    EXPECT_TRUE(std::filesystem::exists(marker));
}

// Children of this process that have ended but were not reaped.
int zombieChildren() {
    int zombies = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (name) state ppid ...: the name may hold spaces, so read after the last ')'.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        char state = 0;
        int ppid = 0;
        if (rest >> state >> ppid && state == 'Z' && ppid == getpid()) ++zombies;
    }
    return zombies;
}

TEST(StartProgramPosix, LeavesNoZombieWhenTheProgramEnds) {
    ASSERT_EQ(zombieChildren(), 0);
    ASSERT_TRUE(startProgramPosix("true"));
    usleep(300'000);  // it has ended by now; the reaper has collected it
    EXPECT_EQ(zombieChildren(), 0);
}

TEST(StartProgramPosix, FailsForAMissingProgramOrABrokenLine) {
    EXPECT_FALSE(startProgramPosix("wendrix-no-such-program-here --x"));
    EXPECT_FALSE(startProgramPosix("touch 'unterminated"));
    EXPECT_FALSE(startProgramPosix("   "));
    EXPECT_FALSE(startProgramPosix("''"));
}

}  // namespace
}  // namespace wendrix

#endif  // _WIN32
