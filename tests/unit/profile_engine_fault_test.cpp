// The Linux profile engine when writing fails or the writer dies: the file on disk is
// always its old content or its new one, and a failed write leaves nothing behind.
#ifndef _WIN32

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "platform/profile/profile_engine.h"
#include "platform/profile/profile_file.h"
#include "settings_test_support.h"
#include "support/desktop_fixture.h"

namespace wendrix {
namespace {

using testing::hiddenFiles;
using testing::readBytes;
using testing::writeBytes;

const std::string kOld = "; keep me\r\n[A]\r\nx=old\r\n";

// Runs `body` in a child process and returns its exit status (0..255), or -1 when the child
// died by a signal.
int inChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Drops root in the child, so that permission bits apply; a no-op for other users.
bool becomeUnprivileged() {
    if (::geteuid() != 0) return true;
    const passwd* nobody = ::getpwnam("nobody");
    const uid_t uid = nobody ? nobody->pw_uid : 65534;
    const gid_t gid = nobody ? nobody->pw_gid : 65534;
    return ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0;
}

using ProfileEngineFaultTest = testing::DesktopTest;

TEST_F(ProfileEngineFaultTest, FailedWritesLeaveTheOldFileAndNoTemporary) {
    ProfileEngine engine((dir / "profile").string());

    // The path names a folder.
    const auto folder = dir / "folder.ini";
    std::filesystem::create_directory(folder);
    EXPECT_EQ(engine.WritePrivateProfileStringA("A", "x", "new", folder.c_str()), 0);
    EXPECT_EQ(engine.WritePrivateProfileStringA("A", "x", nullptr, folder.c_str()), 0);
    EXPECT_TRUE(std::filesystem::is_directory(folder));

    // The folder on the way is a regular file.
    writeBytes(dir / "plain", "not a folder");
    const std::string under = (dir / "plain" / "x.ini").string();
    EXPECT_EQ(engine.WritePrivateProfileStringA("A", "x", "new", under.c_str()), 0);

    // The folder does not exist: a named folder is not created.
    const std::string nowhere = (dir / "nowhere" / "x.ini").string();
    EXPECT_EQ(engine.WritePrivateProfileStringA("A", "x", "new", nowhere.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));

    // A FIFO where the file should be: read as missing without waiting for a writer, and
    // never replaced.
    const std::string fifo = (dir / "fifo.ini").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    char buf[8];
    EXPECT_EQ(engine.GetPrivateProfileStringA("A", "x", "d", buf, sizeof buf, fifo.c_str()), 1u);
    EXPECT_EQ(engine.WritePrivateProfileStringA("A", "x", "new", fifo.c_str()), 0);
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));

    EXPECT_EQ(readBytes(dir / "plain"), "not a folder");
    EXPECT_EQ(hiddenFiles(dir), 0);
}

TEST_F(ProfileEngineFaultTest, AFullDiskFailsTheWriteAndKeepsTheOldFile) {
    // A file-size limit makes write() fail with EFBIG as a full disk would, even for root.
    const std::string file = (dir / "full.ini").string();
    writeBytes(file, kOld);
    const int result = inChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64, 64};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 99;
        ProfileEngine engine((dir / "profile").string());
        const std::string big(4096, 'v');
        const bool engineFailed =
            engine.WritePrivateProfileStringA("A", "x", big.c_str(), file.c_str()) == 0;
        const bool namedFailed = !profile::replaceProfileFile(file, big, profile::TempFile::NamedOnly);
        return engineFailed && namedFailed ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(readBytes(file), kOld);
    EXPECT_EQ(hiddenFiles(dir), 0);
}

TEST_F(ProfileEngineFaultTest, AReadOnlyFolderFailsTheWrite) {
    // Root ignores permission bits, so the write runs as an unprivileged user.
    const auto folder = dir / "readonly";
    std::filesystem::create_directory(folder);
    const std::string file = (folder / "ro.ini").string();
    writeBytes(file, kOld);
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    const int result = inChild([&] {
        if (!becomeUnprivileged()) return 99;
        ProfileEngine engine("/nonexistent");
        const bool failed = engine.WritePrivateProfileStringA("A", "x", "new", file.c_str()) == 0;
        const bool removeFailed = engine.WritePrivateProfileStringA("A", nullptr, nullptr,
                                                                    file.c_str()) == 0;
        return failed && removeFailed ? 0 : 1;
    });
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(readBytes(file), kOld);
    EXPECT_EQ(hiddenFiles(folder), 0);
}

TEST_F(ProfileEngineFaultTest, AWriteSweepsTemporariesOfWritersThatNoLongerRun) {
    const std::string file = (dir / "swept.ini").string();
    struct Case { std::string name; bool stays; } cases[] = {
        {".swept.ini.999999999-0", false},      // no such process
        {".swept.ini.999999999-Ab3xYz", false},
        {".swept.ini.1-0", true},               // a process that runs (init)
        {".other.ini.999999999-0", true},       // another file's
        {".swept.ini.notapid-0", true},
    };
    for (const auto& c : cases) writeBytes((dir / c.name).string(), "stale");
    ASSERT_TRUE(profile::replaceProfileFile(file, "[A]\r\nx=1\r\n"));
    for (const auto& c : cases) EXPECT_EQ(std::filesystem::exists(dir / c.name), c.stays) << c.name;
}

class ProfileKillTest : public testing::DesktopTest,
                        public ::testing::WithParamInterface<profile::TempFile> {};

TEST_P(ProfileKillTest, AWriterKilledAtAnyMomentLeavesOldOrNewContent) {
    // The child rewrites the file over and over, alternating two large contents; the parent
    // kills it at a random moment and reads the file back. Large contents make each write
    // long enough for kills to land inside it.
    const std::string file = (dir / "killed.ini").string();
    const std::string withA = "; keep me\r\n[A]\r\nx=" + std::string(48 * 1024, 'a') + "\r\n";
    const std::string withB = "; keep me\r\n[A]\r\nx=" + std::string(32 * 1024, 'b') + "\r\n";
    writeBytes(file, withA);

    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delayUs(0, 4000);
    constexpr int kRounds = 200;
    for (int round = 0; round < kRounds; ++round) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            for (int i = 0;; ++i) profile::replaceProfileFile(file, i % 2 ? withA : withB, GetParam());
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        const std::string now = readBytes(file);
        ASSERT_TRUE(now == withA || now == withB) << "round " << round << ": " << now.size()
                                                  << " bytes";
    }
    // A writer killed while its new file had a temporary name left that file behind; the
    // next write sweeps up after writers that no longer run.
    RecordProperty("rounds", kRounds);
    RecordProperty("temporaryFilesLeftByKills", hiddenFiles(dir));
    ASSERT_TRUE(profile::replaceProfileFile(file, withA, GetParam()));
    EXPECT_EQ(hiddenFiles(dir), 0);
    EXPECT_EQ(readBytes(file), withA);
}

INSTANTIATE_TEST_SUITE_P(TempFiles, ProfileKillTest,
                         ::testing::Values(profile::TempFile::UnnamedFirst,
                                           profile::TempFile::NamedOnly),
                         [](const auto& info) {
                             return info.param == profile::TempFile::UnnamedFirst ? "Unnamed"
                                                                                  : "Named";
                         });

}  // namespace
}  // namespace wendrix

#endif  // _WIN32
