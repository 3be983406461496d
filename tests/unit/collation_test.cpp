// Sorted lists on Linux follow the user's locale: its collation, letter case ignored.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/os/text.h"
#include "support/desktop_fixture.h"

namespace wendrix {
namespace {

// Changes the process's locale variables, then checks the order a sorted list box gives the same
// words and how two texts compare. setLocale prepares the environment and makes the text module
// take it up; sorted then fills a fresh list box, so the items find their places under the locale
// in force at that moment. A test must therefore call setLocale before the sorting or comparing it
// is meant to affect.
class CollationTest : public testing::DesktopTest {
protected:
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
        text::useCollationLocale("");
        DesktopTest::TearDown();
    }
    void setLocale(const char* lcAll, const char* lang) {
        // LC_ALL outranks LC_COLLATE, which outranks LANG, so a value left over from the machine
        // running the tests could hide the one a test sets.
        for (const char* name : {"LC_ALL", "LC_COLLATE", "LANG"}) {
            const char* v = std::getenv(name);
            saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
            ::unsetenv(name);
        }
        if (lcAll) ::setenv("LC_ALL", lcAll, 1);
        if (lang) ::setenv("LANG", lang, 1);
        text::useCollationLocale("");
    }
    // The texts in the order a sorted list box puts them.
    static std::vector<std::string> sorted(const std::vector<std::string>& texts) {
        Form form("frmTest", "Test", 1000, 1000);
        ListBox& list = form.add<ListBox>("lstTest", 0, 0, 100, 100, true);
        for (const auto& t : texts) list.addItem(t);
        return titles(list);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// The literal for écran is split because a hex escape runs on while hex digits follow, and the c
// after \xA9 is one.
const std::vector<std::string> kWords = {"Zebra", "notepad", "\xC3\x84rger", "\xC3\xA9" "cran", "apple", "Bravo"};

TEST_F(CollationTest, TheUsersLocaleOrdersTheList) {
    setLocale(nullptr, "de_DE.UTF-8");
    EXPECT_EQ(sorted(kWords), (std::vector<std::string>{"apple", "\xC3\x84rger", "Bravo", "\xC3\xA9" "cran",
                                                         "notepad", "Zebra"}));
    // Swedish puts Ä after Z: the locale decides, not a fixed table.
    setLocale("sv_SE.UTF-8", "de_DE.UTF-8");
    EXPECT_EQ(sorted(kWords), (std::vector<std::string>{"apple", "Bravo", "\xC3\xA9" "cran", "notepad", "Zebra",
                                                         "\xC3\x84rger"}));
}

TEST_F(CollationTest, TheCLocaleOrdersByCodePoint) {
    setLocale("C", nullptr);
    // Case is still folded here: by raw code point Bravo and Zebra would come before apple. Ä
    // (U+00C4) and é (U+00E9) lie beyond the ASCII letters and so go last.
    EXPECT_EQ(sorted(kWords), (std::vector<std::string>{"apple", "Bravo", "notepad", "Zebra", "\xC3\x84rger",
                                                         "\xC3\xA9" "cran"}));
    setLocale(nullptr, nullptr);
    // Index 4 tells the orders apart: Ärger stands at 1 under the German locale and at 5 under the
    // Swedish one.
    EXPECT_EQ(sorted(kWords)[4], "\xC3\x84rger");
}

TEST_F(CollationTest, LetterCaseIsIgnoredAndTiesKeepTheirRule) {
    setLocale(nullptr, "en_US.UTF-8");
    // Equal but for letter case: a new text goes before the equal one, as before.
    EXPECT_EQ(sorted({"Report", "REPORT", "report"}), (std::vector<std::string>{"report", "REPORT", "Report"}));
    EXPECT_EQ(text::compareIgnoreCase("\xC3\x84rger", "\xC3\xA4rger"), 0);
    EXPECT_NE(text::compareIgnoreCase("cote", "c\xC3\xB4te"), 0);  // accents count
    EXPECT_TRUE(text::equalsIgnoreCase("\xC3\x84rger", "\xC3\xA4RGER"));
    EXPECT_FALSE(text::equalsIgnoreCase("cote", "c\xC3\xB4te"));
}

}  // namespace
}  // namespace wendrix
#endif  // _WIN32
