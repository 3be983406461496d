// basINI's platform calls: the arguments each routine passes (buffer sizes and contents,
// null pointers against empty texts) and how it reads the results, against a recording
// profile backend; and its traps, through the fault injector.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "platform/errors/faults.h"
#include "platform/profile/profile_api.h"
#include "platform/errors/runtime_error.h"
#include "settings/ini.h"
#include "settings/ini_section_replace.h"
#include "settings_test_support.h"

namespace wendrix {
namespace {

// Records every profile call; answers with `reply` and `result`.
class RecordingProfile : public ProfileApi {
public:
    // An expected call in a test is compared with a recorded one field by field. The optional
    // texts keep a null pointer (empty optional) apart from an empty string (""), which the
    // profile functions treat as different requests.
    struct Call {
        std::string function;
        std::optional<std::string> section, key, text, file;
        // Stays 0 for calls that pass no buffer.
        DWORD size = 0;
        // The caller's whole buffer as it was handed over, embedded NULs included, so a test can
        // check what it was filled with.
        std::string bufferBefore;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    std::string reply;  // copied into the buffer
    // Independent of the length of `reply`: a test may copy five bytes into the buffer and still
    // report two.
    DWORD readResult = 0;
    // A BOOL and not a bool, so that tests can also return values such as 2 or -1.
    BOOL writeResult = 1;
    UINT intResult = 0;

    DWORD GetPrivateProfileStringA(const char* s, const char* k, const char* d, char* b, DWORD n,
                                   const char* f) override {
        return read("GetPrivateProfileStringA", s, k, d, b, n, f);
    }
    BOOL WritePrivateProfileStringA(const char* s, const char* k, const char* v,
                                    const char* f) override {
        calls.push_back({"WritePrivateProfileStringA", opt(s), opt(k), opt(v), opt(f), 0, ""});
        return writeResult;
    }
    DWORD GetProfileStringA(const char* s, const char* k, const char* d, char* b, DWORD n) override {
        return read("GetProfileStringA", s, k, d, b, n, nullptr);
    }
    // There is no text argument here, so the numeric default is recorded as decimal text: 3
    // appears as "3".
    UINT GetProfileIntA(const char* s, const char* k, INT d) override {
        calls.push_back({"GetProfileIntA", opt(s), opt(k), std::to_string(d), std::nullopt, 0, ""});
        return intResult;
    }
    BOOL WriteProfileStringA(const char* s, const char* k, const char* v) override {
        calls.push_back({"WriteProfileStringA", opt(s), opt(k), opt(v), std::nullopt, 0, ""});
        return writeResult;
    }
    // Flattens the entries, in order, into one text so that a single field can be compared: {K, v}
    // and {L, w} become "K=v\nL=w\n". Unlike the plain writes, it turns any nonzero `writeResult`
    // into success.
    bool replaceSection(const std::string& s, const ProfileEntries& entries,
                        const std::string& f) override {
        std::string lines;
        for (const auto& [key, value] : entries) lines += key + "=" + value + "\n";
        calls.push_back({"replaceSection", s, std::nullopt, lines, f, 0, ""});
        return writeResult != 0;
    }

private:
    // Building a std::string from a null pointer is undefined, so null has to be caught here.
    static std::optional<std::string> opt(const char* s) {
        return s ? std::optional<std::string>(s) : std::nullopt;
    }
    // Shared by both string reads. The call is recorded before the reply is copied in, as
    // otherwise `bufferBefore` would show the answer instead of what the caller passed.
    DWORD read(const char* fn, const char* s, const char* k, const char* d, char* b, DWORD n,
               const char* f) {
        // Takes exactly n bytes, so b must point to at least n readable ones.
        calls.push_back({fn, opt(s), opt(k), opt(d), opt(f), n, std::string(b, n)});
        // Bounded by n, and copy() adds no terminator: bytes beyond the reply keep the caller's
        // filling, and an empty reply leaves the buffer untouched.
        reply.copy(b, std::min<size_t>(reply.size(), n));
        return readResult;
    }
};

class IniCallsTest : public testing::ProfileFilesTest {
protected:
    // The recorder is installed after the base set-up, so nothing done there can replace it.
    void SetUp() override {
        ProfileFilesTest::SetUp();
        setProfileApi(profile);
    }
    // Procedure names in the order they were reported; the error numbers are dropped.
    std::vector<std::string> reportedProcedures() const {
        std::vector<std::string> names;
        for (const auto& [procedure, number] : reports()) names.push_back(procedure);
        return names;
    }

    // The fixture keeps its own handle on the installed backend, so a test can change the answers
    // between calls.
    std::shared_ptr<RecordingProfile> profile = std::make_shared<RecordingProfile>();
};

using Call = RecordingProfile::Call;
// Stands for a null pointer in the expected calls.
constexpr auto none = std::nullopt;

// Five routines share WritePrivateProfileStringA and differ only in their arguments: a text writes
// it, "" clears the value, a null value removes the key, a null key as well removes the section,
// and all three null flush the cache.
TEST_F(IniCallsTest, EachRoutineMakesItsOneCall) {
    // The value reads hand over 192 NULs, the key name read 255 spaces.
    const std::string nul192(192, '\0');
    const std::string blank255(255, ' ');
    struct Case {
        const char* routine;
        std::function<void()> run;
        Call call;
    } cases[] = {
        {"IniPrivateReadStr", [] { IniPrivateReadStr("f.ini", "S", "K", "d"); },
         {"GetPrivateProfileStringA", "S", "K", "d", "f.ini", 192, nul192}},
        {"IniPrivateReadInt", [] { IniPrivateReadInt("f.ini", "S", "K", -5); },
         {"GetPrivateProfileStringA", "S", "K", "-5", "f.ini", 192, nul192}},
        {"IniPrivateWrite", [] { IniPrivateWrite("f.ini", "S", "K", "v"); },
         {"WritePrivateProfileStringA", "S", "K", "v", "f.ini", 0, ""}},
        {"IniKeyClearValue", [] { IniKeyClearValue("f.ini", "S", "K"); },
         {"WritePrivateProfileStringA", "S", "K", "", "f.ini", 0, ""}},
        {"IniKeyRemove", [] { IniKeyRemove("f.ini", "S", "K"); },
         {"WritePrivateProfileStringA", "S", "K", none, "f.ini", 0, ""}},
        {"IniSectionRemove", [] { IniSectionRemove("f.ini", "S"); },
         {"WritePrivateProfileStringA", "S", none, none, "f.ini", 0, ""}},
        {"IniPrivateFlushCache", [] { IniPrivateFlushCache("f.ini"); },
         {"WritePrivateProfileStringA", none, none, none, "f.ini", 0, ""}},
        {"IniKeyNamesGet", [] { IniKeyNamesGet("f.ini", "S"); },
         {"GetPrivateProfileStringA", "S", none, "", "f.ini", 255, blank255}},
        {"IniWinReadStr", [] { IniWinReadStr("S", "K", "d"); },
         {"GetProfileStringA", "S", "K", "d", none, 192, nul192}},
        {"IniWinReadInt", [] { IniWinReadInt("S", "K", 3); },
         {"GetProfileIntA", "S", "K", "3", none, 0, ""}},
        {"IniWinWrite", [] { IniWinWrite("S", "K", "v", kFalse); },
         {"WriteProfileStringA", "S", "K", "v", none, 0, ""}},
        {"IniWinFlushCache", [] { IniWinFlushCache(); },
         {"WriteProfileStringA", none, none, none, none, 0, ""}},
        {"IniSectionReplace", [] { IniSectionReplace("f.ini", "S", {{"K", "v"}, {"L", "w"}}); },
         {"replaceSection", "S", none, "K=v\nL=w\n", "f.ini", 0, ""}},
    };
    for (const Case& c : cases) {
        // Emptied for each routine, so the count of one below belongs to this routine alone.
        profile->calls.clear();
        c.run();
        ASSERT_EQ(profile->calls.size(), 1u) << c.routine;
        EXPECT_TRUE(profile->calls[0] == c.call) << c.routine;
    }
    // The integer read is covered too: the recorder returns a count of 0, so the default "-5" is
    // used and converts without a report.
    EXPECT_TRUE(boxes().empty());
}

TEST_F(IniCallsTest, ReadsTakeTheCountOrTheDefaultAsGiven) {
    // The explicit length is needed, since a plain literal would end at the embedded NUL.
    profile->reply = std::string("ab\0cd", 5);
    profile->readResult = 5;
    EXPECT_EQ(IniPrivateReadStr("f", "S", "K", "d"), std::string("ab\0cd", 5));  // not cut at NUL
    EXPECT_EQ(IniWinReadStr("S", "K", "d"), std::string("ab\0cd", 5));
    // The reply still holds five bytes, so "ab" shows that the returned count decides the length.
    profile->readResult = 2;
    EXPECT_EQ(IniKeyNamesGet("f", "S"), "ab");
    // The reply is still copied into the buffer, yet a count of 0 selects the caller's default.
    // IniKeyNamesGet takes no default and gives "".
    profile->readResult = 0;
    EXPECT_EQ(IniPrivateReadStr("f", "S", "K", " dflt  "), " dflt  ");  // exactly as given
    EXPECT_EQ(IniWinReadStr("S", "K", " dflt  "), " dflt  ");
    EXPECT_EQ(IniKeyNamesGet("f", "S"), "");
}

TEST_F(IniCallsTest, WritesAreTrueOnlyWhenTheCallReturnsOne) {
    // Exactly 1 counts as success; 2 and -1 are nonzero but still give kFalse.
    for (BOOL result : {1, 0, 2, -1}) {
        profile->writeResult = result;
        const Flag expected = result == 1 ? kTrue : kFalse;
        EXPECT_EQ(IniPrivateWrite("f", "S", "K", "v"), expected) << result;
        EXPECT_EQ(IniKeyClearValue("f", "S", "K"), expected);
        EXPECT_EQ(IniKeyRemove("f", "S", "K"), expected);
        EXPECT_EQ(IniSectionRemove("f", "S"), expected);
        EXPECT_EQ(IniPrivateFlushCache("f"), expected);
        EXPECT_EQ(IniWinWrite("S", "K", "v", kFalse), expected);
        EXPECT_EQ(IniWinFlushCache(), expected);
    }
    EXPECT_TRUE(boxes().empty());  // a refused write is not reported
}

TEST_F(IniCallsTest, WinWriteBroadcastsOnlyAfterASuccessfulWriteWithNotify) {
    struct Case {
        BOOL writeResult;
        Flag notify;
        // Both 1 and -1 ask for the broadcast, but a write result of 2 is no success and
        // suppresses it.
        bool broadcast;
    } cases[] = {{1, 0, false}, {1, -1, true}, {1, 1, true}, {0, -1, false}, {2, -1, false}};
    for (const Case& c : cases) {
        profile->writeResult = c.writeResult;
        // The message log grows over the whole loop, so each case looks at the difference.
        const size_t before = desk->sentMessages().size();
        IniWinWrite("S", "K", "v", c.notify);
        EXPECT_EQ(desk->sentMessages().size() - before, c.broadcast ? 1u : 0u)
            << c.writeResult << " " << c.notify;
    }
}

TEST_F(IniCallsTest, NotifyUpdateBroadcastsWinIniChange) {
    // A trapped error also gives 0, so the message checks below are what prove that something was
    // sent.
    EXPECT_EQ(IniWinNotifyUpdate(), 0);
    ASSERT_EQ(desk->sentMessages().size(), 1u);
    const auto& m = desk->sentMessages()[0];
    // HWND_BROADCAST, followed by WM_WININICHANGE.
    EXPECT_EQ(m.hwnd, 0xFFFFu);
    EXPECT_EQ(m.msg, 0x001Au);
    EXPECT_EQ(m.wParam, 0u);
    EXPECT_NE(m.lParam, 0);  // the address of a 32-bit zero
}

// The API returns an unsigned 32-bit value that is read back as signed and must fit a short. 32767
// passes, while 32768 gives 0 with a report: it neither wraps to -32768 nor falls back to the
// default of 1.
TEST_F(IniCallsTest, WinReadIntTakesSixteenBits) {
    struct Case {
        INT returned;
        short expected;
        bool reported;
    } cases[] = {{7, 7, false}, {-5, -5, false}, {32767, 32767, false}, {-32768, -32768, false},
                 {32768, 0, true}, {40000, 0, true}, {-40000, 0, true}};
    for (const Case& c : cases) {
        clearBoxes();
        // -5 travels as 4294967291 and must come back as -5.
        profile->intResult = static_cast<UINT>(c.returned);
        EXPECT_EQ(IniWinReadInt("S", "K", 1), c.expected) << c.returned;
        ASSERT_EQ(boxes().size(), c.reported ? 1u : 0u) << c.returned;
        if (c.reported) {
            // The closing \r stops the 6 from matching the start of a longer number such as 62.
            EXPECT_NE(boxes()[0].text.find("error number 6\r"), std::string::npos);
            EXPECT_EQ(reportedProcedures(), std::vector<std::string>{"IniWinReadInt"});
        }
    }
}

// After a trapped error the result is the empty value of the type, not the caller's default: ""
// although "d" was passed, 0 although 9 was.
TEST_F(IniCallsTest, TrappedErrorsAreReportedAndGiveTheDefaultResult) {
    struct Case {
        faults::Op failing;
        std::function<bool()> runAndCheckResult;
        // Procedures expected to report, innermost first. It must not be empty, as the loop uses
        // the last one as its failure message.
        std::vector<std::string> reports;
    } cases[] = {
        {"GetPrivateProfileStringA", [] { return IniPrivateReadStr("f", "S", "K", "d").empty(); },
         {"IniPrivateReadStr"}},
        // The read's own trap gives "", which then does not convert.
        {"GetPrivateProfileStringA", [] { return IniPrivateReadInt("f", "S", "K", 9) == 0; },
         {"IniPrivateReadStr", "IniPrivateReadInt"}},
        {"WritePrivateProfileStringA", [] { return IniPrivateWrite("f", "S", "K", "v") == kFalse; },
         {"IniPrivateWrite"}},
        {"WritePrivateProfileStringA", [] { return IniKeyClearValue("f", "S", "K") == kFalse; },
         {"IniKeyClearValue"}},
        {"WritePrivateProfileStringA", [] { return IniKeyRemove("f", "S", "K") == kFalse; },
         {"IniKeyRemove"}},
        {"WritePrivateProfileStringA", [] { return IniSectionRemove("f", "S") == kFalse; },
         {"IniSectionRemove"}},
        {"WritePrivateProfileStringA", [] { return IniPrivateFlushCache("f") == kFalse; },
         {"IniPrivateFlushCache"}},
        {"GetProfileStringA", [] { return IniWinReadStr("S", "K", "d").empty(); }, {"IniWinReadStr"}},
        {"GetProfileIntA", [] { return IniWinReadInt("S", "K", 4) == 0; }, {"IniWinReadInt"}},
        {"WriteProfileStringA", [] { return IniWinWrite("S", "K", "v", kTrue) == kFalse; },
         {"IniWinWrite"}},
        {"WriteProfileStringA", [] { return IniWinFlushCache() == kFalse; }, {"IniWinFlushCache"}},
        {"SendMessageA", [] { return IniWinNotifyUpdate() == 0; }, {"IniWinNotifyUpdate"}},
        // The write traps its own error, so the position routine sees only false.
        {"WritePrivateProfileStringA",
         [] {
             Form form("frmTest", "Test", 3000, 2000);
             return IniFormPositionSave(form, "f", "S", "K") == kFalse;
         },
         {"IniPrivateWrite"}},
    };
    for (const Case& c : cases) {
        clearBoxes();
        faults::arm(c.failing, 5, "Injected fault");
        EXPECT_TRUE(c.runAndCheckResult()) << c.reports.back();
        // Disarmed before the checks, so the fault cannot reach the next case.
        faults::clear();
        EXPECT_EQ(reportedProcedures(), c.reports);
        for (const auto& box : boxes()) EXPECT_NE(box.text.find("Module: INI\r"), std::string::npos);
    }
    // The IniWinWrite case passes kTrue, so a broadcast would have followed had the write
    // succeeded.
    EXPECT_EQ(desk->sentMessages().size(), 0u);  // no broadcast after the failed write
}

// Unlike the routines above, this one has no trap: the error reaches the caller as an exception
// and no box is shown.
TEST_F(IniCallsTest, KeyNamesGetLetsItsErrorsPass) {
    faults::arm("GetPrivateProfileStringA", 5, "Injected fault");
    EXPECT_THROW(IniKeyNamesGet("f", "S"), RuntimeError);
    EXPECT_TRUE(boxes().empty());
}

}  // namespace
}  // namespace wendrix
