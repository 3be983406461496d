// The settings file's options: cached reads, setters, and what a bad value does.
#include <gtest/gtest.h>

#include "core/app.h"
#include "settings/settings.h"
#include "settings_test_support.h"

namespace wendrix {
namespace {

using Reports = std::vector<std::pair<std::string, LONG>>;
using SettingsOptionsTest = testing::ProfileFilesTest;

TEST_F(SettingsOptionsTest, WithoutAFileEveryOptionIsOn) {
    EXPECT_EQ(OptionSaveSettingsGet(), 1);
    EXPECT_EQ(OptionAlwaysOnTopGet(), 1);
    EXPECT_EQ(OptionSaveWindowPositionGet(), 1);
    EXPECT_FALSE(std::filesystem::exists(gIniFile));
    EXPECT_TRUE(boxes().empty());
}

TEST_F(SettingsOptionsTest, ReadOnceThenCachedUntilTheSetterWrites) {
    writeIni("[Options]\r\nSaveSettings=0\r\nAlwaysOnTop=0\r\nSaveWindowPosition=0\r\n");
    EXPECT_EQ(OptionSaveSettingsGet(), 0);
    EXPECT_EQ(OptionAlwaysOnTopGet(), 0);
    EXPECT_EQ(OptionSaveWindowPositionGet(), 0);

    writeIni("[Options]\r\nSaveSettings=2\r\nAlwaysOnTop=2\r\nSaveWindowPosition=2\r\n");
    EXPECT_EQ(OptionSaveSettingsGet(), 0);  // the cache, not the file
    EXPECT_EQ(OptionAlwaysOnTopGet(), 0);
    EXPECT_EQ(OptionSaveWindowPositionGet(), 0);

    EXPECT_EQ(OptionAlwaysOnTopSet("1"), kTrue);
    EXPECT_EQ(OptionAlwaysOnTopGet(), 1);        // read again: what the setter wrote
    EXPECT_EQ(OptionSaveSettingsGet(), 0);       // the others stay cached
    EXPECT_EQ(OptionSaveWindowPositionGet(), 0);
    EXPECT_EQ(OptionSaveSettingsSet("1"), kTrue);
    EXPECT_EQ(OptionSaveSettingsGet(), 1);
    EXPECT_EQ(readIni(), "[Options]\r\nSaveSettings=1\r\nAlwaysOnTop=1\r\nSaveWindowPosition=2\r\n");

    OptionCacheReset();
    EXPECT_EQ(OptionSaveWindowPositionGet(), 2);  // nonzero: on
}

TEST_F(SettingsOptionsTest, SetZeroThenGetWithoutARestart) {
    EXPECT_EQ(OptionAlwaysOnTopGet(), 1);
    EXPECT_EQ(OptionAlwaysOnTopSet("0"), kTrue);
    EXPECT_EQ(OptionAlwaysOnTopGet(), 0);
    EXPECT_EQ(OptionSaveSettingsSet("0"), kTrue);
    EXPECT_EQ(OptionSaveSettingsGet(), 0);
    EXPECT_EQ(readIni(), "[Options]\r\nAlwaysOnTop=0\r\nSaveSettings=0\r\n");
}

TEST_F(SettingsOptionsTest, AValueThatIsNoNumberIsReportedOnceAndCountsAsOff) {
    writeIni("[Options]\r\nAlwaysOnTop=yes\r\n");
    EXPECT_EQ(OptionAlwaysOnTopGet(), 0);
    EXPECT_EQ(OptionAlwaysOnTopGet(), 0);  // loaded all the same: no second report
    EXPECT_EQ(reports(), (Reports{{"IniPrivateReadInt", 13}}));
}

TEST_F(SettingsOptionsTest, ARefusedWriteIsFalseAndStillEmptiesTheCache) {
    gIniFile = dir.string();  // a folder: every write fails, every read gives the default
    EXPECT_EQ(OptionAlwaysOnTopGet(), 1);
    EXPECT_EQ(OptionAlwaysOnTopSet("0"), kFalse);
    EXPECT_EQ(OptionSaveSettingsSet("0"), kFalse);
    EXPECT_EQ(OptionAlwaysOnTopGet(), 1);
    EXPECT_TRUE(boxes().empty());
}

}  // namespace
}  // namespace wendrix
