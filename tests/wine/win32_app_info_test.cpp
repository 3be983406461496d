// The application object on Windows: the executable's place and name, and its version
// resource's numbers and legal lines.
#include <windows.h>

#include <gtest/gtest.h>

#include "legal_strings.h"
#include "platform/win32/win32_app_info.h"
#include "version.h"

namespace {

using wendrix::win32::ExeLocation;
using wendrix::win32::splitExePath;

// One row of the table: a full path and the two parts splitExePath must give for it. The directory
// is expected without a closing backslash, except at a drive root, and the base name without its
// extension.
struct PathCase {
    const char* path;
    const char* directory;
    const char* baseName;
};

class SplitExePath : public testing::TestWithParam<PathCase> {};

TEST_P(SplitExePath, GivesTheDirectoryAndTheBaseName) {
    const ExeLocation location = splitExePath(GetParam().path);
    EXPECT_EQ(location.directory, GetParam().directory);
    EXPECT_EQ(location.baseName, GetParam().baseName);
}

// The rows hold the edge cases: "C:\" keeps its backslash, "my.tool.EXE" loses only what follows
// its last dot, and the dot in "Dir.d" must not be taken for an extension when the file name has
// none.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitExePath,
    testing::Values(PathCase{"C:\\Programs\\Wendrix\\Wendrix.exe", "C:\\Programs\\Wendrix", "Wendrix"},
                    PathCase{"C:\\Wendrix.exe", "C:\\", "Wendrix"},
                    PathCase{"D:\\Tools\\my.tool.EXE", "D:\\Tools", "my.tool"},
                    PathCase{"\\\\server\\share\\Wendrix.exe", "\\\\server\\share", "Wendrix"},
                    PathCase{"C:\\Dir.d\\noext", "C:\\Dir.d", "noext"}));

TEST(VersionResource, CarriesTheVersionAndTheLegalLines) {
    wendrix::win32::VersionResource version;
    // The test program reads its own resource. The read is asserted because the fields below mean
    // nothing if it failed.
    ASSERT_TRUE(wendrix::win32::readVersionResource(wendrix::win32::modulePath(), version));
    EXPECT_EQ(version.major, WENDRIX_VERSION_MAJOR);
    EXPECT_EQ(version.minor, WENDRIX_VERSION_MINOR);
    EXPECT_EQ(version.revision, WENDRIX_VERSION_PATCH);
    EXPECT_EQ(version.legalCopyright, WENDRIX_LEGAL_COPYRIGHT);
    EXPECT_EQ(version.legalTrademarks, WENDRIX_LEGAL_TRADEMARKS);
}

TEST(VersionResource, IsMissingFromAFileWithoutOne) {
    wendrix::win32::VersionResource version;
    EXPECT_FALSE(wendrix::win32::readVersionResource("C:\\no\\such\\file.exe", version));
}

TEST(LoadAppInfo, DescribesTheRunningExecutable) {
    wendrix::AppInfo app;
    wendrix::win32::loadAppInfo(app, "/AUTOHIDE ");
    const std::string exe = wendrix::win32::modulePath();
    // Joining the parts with a backslash gives the module path again only outside a drive root,
    // where the directory would keep its own.
    EXPECT_EQ(app.path + "\\" + app.exeName + ".exe", exe);
    EXPECT_EQ(app.exeName, "wendrix_win32_tests");
    EXPECT_EQ(app.title, "Ketravo Wendrix");
    // Packs the three numbers into one, here 13000 for 1.30.0. They are literals, so a new version
    // has to be entered here too.
    EXPECT_EQ(app.major * 10000 + app.minor * 100 + app.revision, 1 * 10000 + 30 * 100 + 0);
    EXPECT_EQ(app.legalCopyright, WENDRIX_LEGAL_COPYRIGHT);
    EXPECT_EQ(app.commandLine, "/AUTOHIDE ");
}

}  // namespace
