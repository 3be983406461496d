// Where the settings file lives: beside the program when the user can write there, else in
// the user's configuration folder, starting from the file beside the program.
#ifndef _WIN32

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iterator>
#include <functional>
#include <optional>

#include "platform/os/install_location.h"
#include "settings/settings_location.h"
#include "settings_test_support.h"

namespace wendrix {
namespace {

using testing::readBytes;
using testing::writeBytes;

class SettingsLocationTest : public testing::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        if (const char* v = std::getenv("XDG_CONFIG_HOME")) savedXdg = v;
        config = dir / "home" / "config";
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        app = dir / "app";
        std::filesystem::create_directories(app);
        beside = (app / "wendrix.INI").string();
        perUser = (config / "wendrix" / "wendrix.INI").string();
    }
    void TearDown() override {
        if (savedXdg)
            ::setenv("XDG_CONFIG_HOME", savedXdg->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        ::chmod(app.c_str(), 0755);
        DesktopTest::TearDown();
    }

    // Runs SettingsFileLocation as an unprivileged user (root writes anywhere), with the
    // program's folder read-only; true when it chose `expected`.
    bool choosesAsUser(const std::string& expected) {
        std::filesystem::create_directories(dir / "home");
        ::chmod((dir / "home").c_str(), 0777);
        ::chmod(dir.c_str(), 0755);
        ::chmod(app.c_str(), 0555);
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::geteuid() == 0) {
                const passwd* nobody = ::getpwnam("nobody");
                const uid_t uid = nobody ? nobody->pw_uid : 65534;
                const gid_t gid = nobody ? nobody->pw_gid : 65534;
                if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                    ::_exit(99);
            }
            ::_exit(SettingsFileLocation(beside) == expected ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::optional<std::string> savedXdg;
    std::filesystem::path config, app;
    std::string beside, perUser;
};

TEST_F(SettingsLocationTest, BesideTheProgramWhenItsFolderIsWritable) {
    EXPECT_EQ(SettingsFileLocation(beside), beside);  // no file yet: the folder decides
    writeBytes(beside, "[Options]\r\nAlwaysOnTop=0\r\n");
    EXPECT_EQ(SettingsFileLocation(beside), beside);
    EXPECT_FALSE(std::filesystem::exists(config));
    EXPECT_EQ(testing::hiddenFiles(app), 0);  // the probe is gone
    EXPECT_EQ(readBytes(beside), "[Options]\r\nAlwaysOnTop=0\r\n");
}

TEST_F(SettingsLocationTest, ReadOnlyProgramFolderMovesToTheUsersFolderWithACopy) {
    writeBytes(beside, "[Options]\r\nAlwaysOnTop=0\r\n");
    ::chmod(beside.c_str(), 0444);
    EXPECT_TRUE(choosesAsUser(perUser));
    EXPECT_EQ(readBytes(perUser), "[Options]\r\nAlwaysOnTop=0\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(perUser.c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IWUSR);  // the copy can be written

    // Once the user has a file of their own, the one beside the program is not copied again.
    writeBytes(perUser, "[Options]\r\nAlwaysOnTop=1\r\n");
    EXPECT_TRUE(choosesAsUser(perUser));
    EXPECT_EQ(readBytes(perUser), "[Options]\r\nAlwaysOnTop=1\r\n");
}

TEST_F(SettingsLocationTest, NothingBesideTheProgramStartsEmpty) {
    EXPECT_TRUE(choosesAsUser(perUser));
    EXPECT_TRUE(std::filesystem::is_directory(config / "wendrix"));
    EXPECT_FALSE(std::filesystem::exists(perUser));
}

TEST_F(SettingsLocationTest, AProgramFolderThatCannotExistMovesToo) {
    // A regular file where the folder should be: no file can be made there, even by root.
    writeBytes(dir / "plain", "x");
    EXPECT_EQ(SettingsFileLocation((dir / "plain" / "wendrix.INI").string()), perUser);
}

TEST_F(SettingsLocationTest, NoConfigurationFolderKeepsTheFileBesideTheProgram) {
    writeBytes(dir / "blocker", "x");
    ::setenv("XDG_CONFIG_HOME", (dir / "blocker").c_str(), 1);  // cannot be made into a folder
    const std::string unusable = (dir / "plain" / "wendrix.INI").string();
    writeBytes(dir / "plain", "x");
    EXPECT_EQ(SettingsFileLocation(unusable), unusable);
}

TEST_F(SettingsLocationTest, AnInstalledProgramKeepsEveryUsersSettingsInTheirOwnFolder) {
    // Even where the program's folder is writable (root), and a file stands beside it: that
    // file is nobody's to copy, and nothing is made beside the program.
    writeBytes(beside, "[AutoHide]\r\nProgram1=Root's window\r\n");
    EXPECT_EQ(SettingsFileLocation(beside, true), perUser);
    EXPECT_TRUE(std::filesystem::is_directory(config / "wendrix"));
    EXPECT_FALSE(std::filesystem::exists(perUser));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(app), {}), 1);
    EXPECT_EQ(readBytes(beside), "[AutoHide]\r\nProgram1=Root's window\r\n");
}

TEST_F(SettingsLocationTest, RootWithAUsersHomeMakesNothingThere) {
    if (::geteuid() != 0) GTEST_SKIP() << "making a folder of another user takes root";
    std::filesystem::create_directories(dir / "home");
    ASSERT_EQ(::chown((dir / "home").c_str(), 65534, 65534), 0);
    EXPECT_EQ(SettingsFileLocation(beside, true), perUser);
    EXPECT_FALSE(std::filesystem::exists(config)) << "no folder of root's in the user's home";
}

TEST_F(SettingsLocationTest, SystemFoldersAreThoseAPackageManagerInstallsInto) {
    namespace fs = std::filesystem;
    for (const char* made : {"usr/bin", "usrlocal", "opt/tool/bin", "own/bin"}) fs::create_directories(dir / made);
    fs::create_directory_symlink(dir / "usr" / "bin", dir / "linked");
    const std::vector<std::string> roots = {(dir / "usr").string(), (dir / "opt").string()};
    const struct {
        fs::path folder;
        bool system;
    } cases[] = {
        {dir / "usr" / "bin", true},  {dir / "usr", true},
        {dir / "usrlocal", false},    {dir / "opt" / "tool" / "bin", true},
        {dir / "linked", true},       {dir / "own" / "bin", false},
        {dir / "usr" / "bin" / ".." / ".." / "own", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(IsSystemProgramFolder(c.folder.string(), roots), c.system);
    }
    for (const char* installed : {"/usr/bin", "/usr/local/bin", "/opt/wendrix", "/bin", "/snap/wendrix/1/usr/bin"})
        EXPECT_TRUE(IsSystemProgramFolder(installed)) << installed;
    EXPECT_FALSE(IsSystemProgramFolder(app.string()));
    EXPECT_FALSE(IsSystemProgramFolder("/home/someone/wendrix"));
}

TEST_F(SettingsLocationTest, WritabilityIsAskedOfTheSystemWithoutAProbeFile) {
    // Making and removing a file would change the folder's modification time.
    const auto before = std::filesystem::last_write_time(app) - std::chrono::hours(1);
    std::filesystem::last_write_time(app, before);
    EXPECT_EQ(SettingsFileLocation(beside), beside);
    EXPECT_EQ(std::filesystem::last_write_time(app), before);
}

}  // namespace
}  // namespace wendrix

#endif  // _WIN32
