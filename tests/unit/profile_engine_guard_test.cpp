// What the Linux profile engine leaves alone, and how two writers of one file meet: files of
// other users and links of theirs, read-only files and files too large for settings are read
// (or not) but never written, each told once; saves of one file from two processes take
// turns under the file's lock, and each keeps what it wrote.
#ifndef _WIN32

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/os/notices.h"
#include "platform/profile/profile_engine.h"
#include "platform/profile/profile_file.h"
#include "settings_test_support.h"
#include "support/desktop_fixture.h"

namespace wendrix {
namespace {

using testing::readBytes;
using testing::writeBytes;

namespace fs = std::filesystem;

// Serves as user id and as group id. The first test ends by expecting a notice that calls this
// user by name, so the system's user list must map the number to nobody.
constexpr uid_t kOtherUser = 65534;  // nobody
// SaveSettings holds one character, so a read that finds it returns 1. The exact bytes are
// compared again after the refused writes.
const std::string kOld = "[Options]\r\nSaveSettings=1\r\n";

// Runs body in a forked copy of the test process and gives back its result, or -1 when a signal
// ended it. A failed gtest check in the child would not reach the parent, so body has to report
// through its return value, which must lie in 0 to 255 to survive as an exit status.
int inChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    // _exit leaves at once, without exit handlers; a plain return would let the child run the
    // remaining tests as well.
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ProfileGuardTest : public testing::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        // The handler fills this test object, and after a fork the child's own copy of it: what a
        // child is told does not show in the parent.
        setNoticeHandler([this](const std::string& m) { notices.push_back(m); });
    }
    std::vector<std::string> notices;
};

TEST_F(ProfileGuardTest, FilesOfOtherUsersAndReadOnlyFilesAreReadButNeverWritten) {
    if (::geteuid() != 0) GTEST_SKIP() << "making files of another user takes root";
    // A file of root's own that only root may read, as a user might link to it.
    const fs::path secret = dir / "root-only" / "secret.conf";
    fs::create_directories(secret.parent_path());
    writeBytes(secret, kOld);
    ASSERT_EQ(::chmod(secret.c_str(), 0640), 0);
    const fs::path shared = dir / "shared";  // a folder everybody may write
    fs::create_directories(shared);
    // Set by chmod because the umask would take write bits from a folder just made. Without the
    // sticky bit, Linux's own limits on following links in shared folders do not apply, so the
    // refusal has to come from the engine.
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    // The child running as the other user must pass through this folder to reach the shared one.
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);

    struct Case {
        const char* what;
        std::function<std::string()> make;  // makes the settings path, returns it
        // Runs the attempt in a child that has given up root; whether its read succeeds is then
        // left open.
        bool asOtherUser;
        const char* told;
    };
    const Case cases[] = {
        {"root through a user's link to a root-only file",
         [&] {
             // lchown gives away the link itself; chown would follow it and hand root's file to
             // the user, which is another case.
             const std::string link = (dir / "users-link.INI").string();
             ::symlink(secret.c_str(), link.c_str());
             ::lchown(link.c_str(), kOtherUser, kOtherUser);
             return link;
         },
         false, "is a link of"},
        {"root and a user's own file",
         [&] {
             // Root could write this file whatever its mode, so a refusal shows that the engine
             // compares owners.
             const std::string file = (dir / "users.INI").string();
             writeBytes(file, kOld);
             ::chown(file.c_str(), kOtherUser, kOtherUser);
             return file;
         },
         false, "belongs to"},
        {"a user through a link to root's file that anybody may write",
         [&] {
             // Mode and folder both let the user write here. What is left to refuse is the owner
             // of the file behind the link.
             const std::string target = (shared / "roots.INI").string();
             writeBytes(target, kOld);
             ::chmod(target.c_str(), 0666);
             const std::string link = (shared / "link.INI").string();
             ::symlink(target.c_str(), link.c_str());
             ::lchown(link.c_str(), kOtherUser, kOtherUser);
             return link;
         },
         true, "a file of root"},
        {"a file its owner made read-only", [&] {
             // The test runs as root, which the mode bits do not stop from opening a file for
             // writing, so the engine has to look at the mode itself.
             const std::string file = (dir / "read-only.INI").string();
             writeBytes(file, kOld);
             ::chmod(file.c_str(), 0444);
             return file;
         },
         false, "is read-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        notices.clear();
        const std::string path = c.make();
        // stat follows links: the numbers kept here are those of the target, not of the link.
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        // Resolved before the attempt, so the bytes read later come from the original file even if
        // the link had been replaced.
        const std::string target = fs::canonical(path).string();
        // Returns one bool instead of using gtest checks, since it may run in the child. Each call
        // makes its own engine, and the single notice counted below must cover all the refused
        // writes together.
        const auto attempt = [&] {
            ProfileEngine engine((dir / "profile").string());
            char value[8] = "";
            // The default is empty and would return 0, so a count of 1 can only come from the
            // file.
            const bool read = engine.GetPrivateProfileStringA("Options", "SaveSettings", "", value,
                                                              sizeof value, path.c_str()) == 1;
            // Adding a section, adding a key and removing a section must all be refused. A write
            // that succeeds ends the chain, and the attempt fails.
            const bool refused = engine.WritePrivateProfileStringA("Settings", "WinMain", "1, 2, 3, 4", path.c_str()) == 0 &&
                                 engine.WritePrivateProfileStringA("Options", "AlwaysOnTop", "0", path.c_str()) == 0 &&
                                 engine.WritePrivateProfileStringA("Options", nullptr, nullptr, path.c_str()) == 0;
            return (read || c.asOtherUser) && refused && notices.size() == 1 &&
                   notices[0].find(c.told) != std::string::npos && notices[0].find(path) != std::string::npos;
        };
        if (c.asOtherUser) {
            EXPECT_EQ(inChild([&] {
                          // The group goes first: once the user id is given up, the process may no
                          // longer change its group. Status 99 tells a failed change of user from
                          // a failed attempt, which gives 1.
                          if (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) return 99;
                          return attempt() ? 0 : 1;
                      }),
                      0);
        } else {
            EXPECT_TRUE(attempt()) << (notices.empty() ? "no notice" : notices[0]);
        }
        EXPECT_EQ(readBytes(target), kOld);
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        // A save that renames a new file over the old one would change the inode even if the bytes
        // were the same.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
    }

    // Nor is a new file made in a user's folder (root's, there, the user could never replace).
    const fs::path folder = dir / "users-folder";
    fs::create_directories(folder);
    ASSERT_EQ(::chown(folder.c_str(), kOtherUser, kOtherUser), 0);
    notices.clear();
    ProfileEngine engine((dir / "profile").string());
    EXPECT_EQ(engine.WritePrivateProfileStringA("Options", "AlwaysOnTop", "1", (folder / "wendrix.INI").c_str()), 0);
    EXPECT_FALSE(fs::exists(folder / "wendrix.INI"));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("a folder of nobody"), std::string::npos) << notices[0];
}

TEST_F(ProfileGuardTest, AFileTooLargeForSettingsIsNotReadAndLeftUntouched) {
    const std::string file = (dir / "huge.INI").string();
    writeBytes(file, kOld);
    // Growing the file by truncate adds a hole that reads as zeros and takes no disk space; the
    // settings at its start stay in place.
    ASSERT_EQ(::truncate(file.c_str(), 1024LL * 1024 * 1024), 0);  // 1 GB, sparse
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    ProfileEngine engine((dir / "profile").string());
    char value[8] = "";
    // The file does hold SaveSettings=1 at its start, so getting the default d shows that not even
    // the beginning was used.
    EXPECT_EQ(engine.GetPrivateProfileStringA("Options", "SaveSettings", "d", value, sizeof value, file.c_str()), 1u);
    EXPECT_STREQ(value, "d");
    EXPECT_EQ(engine.WritePrivateProfileStringA("Options", "SaveSettings", "0", file.c_str()), 0);
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, before.st_size);
    // Unchanged inode, size and block count stand in for comparing 1 GB of bytes.
    EXPECT_EQ(after.st_blocks, before.st_blocks);
    // The read and the write above meet the same limit, yet it is told once.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(file + " is larger than 16 MB"), std::string::npos) << notices[0];

    // At the limit, a file is still a settings file.
    const std::string large = (dir / "large.INI").string();
    // Filled to exactly kMaxFileBytes, so the limit itself still counts as allowed. The semicolons
    // form one long comment line after the settings.
    writeBytes(large, kOld + std::string(profile::kMaxFileBytes - kOld.size(), ';'));
    EXPECT_EQ(engine.GetPrivateProfileStringA("Options", "SaveSettings", "d", value, sizeof value, large.c_str()), 1u);
    EXPECT_STREQ(value, "1");
}

TEST_F(ProfileGuardTest, TwoProcessesSavingOneFileAtOnceBothKeepWhatTheyWrote) {
    // A large file makes each rewrite long, so that unguarded writers would overlap.
    const std::string file = (dir / "shared.INI").string();
    writeBytes(file, "[Big]\r\nfiller=" + std::string(512 * 1024, 'x') + "\r\n");
    constexpr int kKeys = 40;
    const auto writer = [&](const char* section) {
        // section is copied because it is a parameter that ends when the outer lambda returns; the
        // rest is captured by reference and outlives the call.
        return [&, section] {
            ProfileEngine engine((dir / "profile").string());
            for (int i = 0; i < kKeys; ++i) {
                const std::string key = "k" + std::to_string(i);
                // A writer that gives up waiting for the lock gets 0 here and ends with status 1,
                // so a timeout is not mistaken for a lost key.
                if (engine.WritePrivateProfileStringA(section, key.c_str(), "1", file.c_str()) != 1) return 1;
            }
            return 0;
        };
    };
    // Forked by hand because inChild waits for its child: writer A has to be running while B does
    // its saves.
    const pid_t a = ::fork();
    if (a == 0) ::_exit(writer("A")());
    const int b = inChild(writer("B"));
    int statusA = 0;
    ::waitpid(a, &statusA, 0);
    ASSERT_TRUE(WIFEXITED(statusA) && WEXITSTATUS(statusA) == 0);
    ASSERT_EQ(b, 0);

    ProfileEngine engine((dir / "profile").string());
    // Without the lock, both could read the same text and the later rename would drop the other's
    // new key. Such a key reads back as the empty default and is counted.
    int lost = 0;
    for (const char* section : {"A", "B"}) {
        for (int i = 0; i < kKeys; ++i) {
            char value[4] = "";
            const std::string key = "k" + std::to_string(i);
            engine.GetPrivateProfileStringA(section, key.c_str(), "", value, sizeof value, file.c_str());
            if (std::string(value) != "1") ++lost;
        }
    }
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(testing::hiddenFiles(dir), 0) << "no lock file stays behind";
}

TEST_F(ProfileGuardTest, AWriterWaitsForTheLockAtMostFiveSecondsAndNamesIt) {
    const std::string file = (dir / "locked.INI").string();
    writeBytes(file, kOld);
    const profile::FileLock other(file, std::chrono::milliseconds(0));  // another writer's
    ASSERT_TRUE(other.held());
    // A second lock is refused within one process too, so the engine below can be tested without a
    // fork.
    EXPECT_FALSE(profile::FileLock(file, std::chrono::milliseconds(50)).held());

    ProfileEngine engine((dir / "profile").string());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(engine.WritePrivateProfileStringA("Options", "SaveSettings", "0", file.c_str()), 0);
    const auto waited = std::chrono::steady_clock::now() - start;
    // The lower bound shows that the engine kept trying instead of giving up at once; the upper
    // one leaves three seconds for a slow machine.
    EXPECT_GE(waited, std::chrono::milliseconds(4900));
    EXPECT_LT(waited, std::chrono::milliseconds(8000));
    EXPECT_EQ(readBytes(file), kOld);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(other.lockPath()), std::string::npos) << notices[0];
}

}  // namespace
}  // namespace wendrix

#endif  // _WIN32
