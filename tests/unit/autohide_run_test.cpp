// The AutoHide pass: started with /AUTOHIDE, it hides the listed windows and ends.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/app.h"
#include "platform/errors/faults.h"
#include "platform/profile/profile_api.h"
#include "platform/winsys/win_constants.h"
#include "support/desktop_fixture.h"
#include "ui/autohide/autohide_run.h"

namespace wendrix {
namespace {

// Checks the unattended pass made by a start with /AUTOHIDE: it reads the titles under [AutoHide]
// in the INI file, hides the windows that bear them and exits with code 0, without creating a
// window of its own. A test prepares the windows and the INI file before start(), and can check
// the outcome as soon as that returns. Results are read from the windows' visibility, from boxes()
// and from exitCalls. These outlast a single start(), so a test that starts several times sets
// exitCalls back before counting again.
std::string notFound(const std::string& title) {
    return "The task \"" + title + "\" could not be found or is already hidden.";
}
constexpr const char* kProgramManagerQuestion =
    "WARNING!  Are you sure you want to hide the Program Manager?";

class AutoHideRunTest : public testing::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        notepad = desk->addWindow("Notepad");
        calculator = desk->addWindow("Calculator");
        shell = desk->addWindow("Program Manager");
    }
    void TearDown() override {
        setProfileApi(nullptr);  // the native one again
        DesktopTest::TearDown();
    }
    bool visible(HWND h) { return desk->IsWindowVisible(h) != 0; }
    std::vector<std::string> boxTexts() {
        std::vector<std::string> out;
        for (const auto& b : boxes()) out.push_back(b.text);
        return out;
    }
    // The pass ran and ended, without ever creating a window of its own: status 0 when every
    // entry's window was hidden, 1 when a title was not found or left alone.
    void expectEndedWithoutAWindow(int status = 0) {
        EXPECT_EQ(exitCalls, 1);
        EXPECT_EQ(lastExitCode, status);
        EXPECT_EQ(mainWindow(), nullptr);
        for (HWND h : desk->zOrder()) EXPECT_FALSE(desk->window(h)->own) << desk->window(h)->title;
    }
    HWND notepad = 0, calculator = 0, shell = 0;
};

TEST_F(AutoHideRunTest, WithoutAListNothingHappens) {
    for (const char* ini : {"", "[Options]\r\nAlwaysOnTop=1\r\n"}) {
        // The count runs on over both starts, while expectEndedWithoutAWindow wants exactly 1.
        exitCalls = 0;
        // The file is written only for a text that is not empty.
        if (*ini) writeIni(ini);
        start("/AUTOHIDE");
        EXPECT_TRUE(visible(notepad) && visible(calculator) && visible(shell));
        EXPECT_TRUE(boxes().empty());
        expectEndedWithoutAWindow();
    }
}

TEST_F(AutoHideRunTest, EachListedTitleIsHiddenInKeyOrderWhateverTheGaps) {
    // A stored title longer than a read gives back is looked up by its first 191 characters.
    const std::string longTitle(250, 'x');
    const HWND longWindow = desk->addWindow(longTitle.substr(0, 191));
    // The keys are out of order and have gaps, which must not matter. Program1 and Program9 both
    // count as no entry: neither brings up a "could not be found" box, as the check for no boxes
    // shows.
    writeIni("[AutoHide]\r\n"
             "Program12=" + longTitle + "\r\n"
             "Program3=Notepad\r\n"
             "Program1=NOT USED\r\n"
             "Program7=  calculator  \r\n"  // the read drops the blanks; the lookup ignores case
             "Program9=\r\n"
             "Program51=Program Manager\r\n"  // above 50: ignored
             "Startup=Program Manager\r\n");  // another name: ignored
    // The switch is accepted in lower case as well.
    start("/autohide");
    EXPECT_FALSE(visible(notepad));
    EXPECT_FALSE(visible(calculator));
    EXPECT_FALSE(visible(longWindow));
    // Had Program51 or Startup been taken as an entry, the question about the Program Manager
    // would also have appeared among the boxes.
    EXPECT_TRUE(visible(shell));
    EXPECT_TRUE(boxes().empty());
    expectEndedWithoutAWindow();
}

TEST_F(AutoHideRunTest, EntriesThatFindNoWindowAreToldAndThePassGoesOn) {
    writeIni("[AutoHide]\r\n"
             "Program1=Gone Away\r\n"
             "Program2=not used\r\n"  // only the exact text NOT USED means "no entry"
             "Program3=Notepad\r\n"
             "Program4=NOTEPAD\r\n"   // listed twice: the second finds it hidden already
             "Program50=Calculator\r\n");
    // Each box is waited for: while it is open, the later entries are not yet handled.
    std::vector<bool> calculatorVisibleAtBox;
    ui->onBox = [&](const HeadlessToolkit::ShownBox&) { calculatorVisibleAtBox.push_back(visible(calculator)); };
    start("/AUTOHIDE");
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{notFound("Gone Away"), notFound("not used"), notFound("NOTEPAD")}));
    for (const auto& b : boxes()) {
        EXPECT_EQ(b.style, MB_ICONWARNING | MB_OK);
        EXPECT_EQ(b.caption, "Ketravo Wendrix");
    }
    EXPECT_EQ(calculatorVisibleAtBox, (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(visible(notepad));
    EXPECT_FALSE(visible(calculator));
    expectEndedWithoutAWindow(1);
}

TEST_F(AutoHideRunTest, ProgramManagerIsAskedForFirst) {
    struct Case { int answer; bool hidden; } cases[] = {{IDNO, false}, {IDYES, true}};
    for (const auto& c : cases) {
        desk->setVisible(shell, true);
        desk->setVisible(notepad, true);
        clearBoxes();
        exitCalls = 0;
        writeIni("[AutoHide]\r\nProgram1=Program Manager\r\nProgram2=Notepad\r\n");
        ui->answers = {c.answer};
        start("/AUTOHIDE");
        ASSERT_EQ(boxes().size(), 1u) << "No skips the entry without a further message";
        EXPECT_EQ(boxes()[0].text, kProgramManagerQuestion);
        EXPECT_EQ(boxes()[0].style, MB_YESNO | MB_ICONWARNING);
        EXPECT_EQ(visible(shell), !c.hidden);
        EXPECT_FALSE(visible(notepad)) << "the pass goes on after the question";
        expectEndedWithoutAWindow(c.hidden ? 0 : 1);
    }
}

// With a wait, a title whose window is not open yet is hidden when it comes, with no box;
// what never comes is told once the time is up.
TEST_F(AutoHideRunTest, AWaitHidesLateWindowsAsTheyComeAndTellsWhatNeverCame) {
    writeIni("[AutoHide]\r\nProgram1=Chat\r\nProgram2=Notepad\r\nProgram3=Mail\r\n");
    int walks = 0;
    HWND chat = 0, mail = 0;
    desk->onWalk = [&](HWND) {
        ++walks;
        if (walks == 20 && !chat) chat = desk->addWindow("Chat");
        if (walks == 40 && !mail) mail = desk->addWindow("Mail");
    };
    autoHideOptions().waitSeconds = 10;
    start("/AUTOHIDE");
    desk->onWalk = nullptr;
    ASSERT_TRUE(chat && mail);
    EXPECT_FALSE(visible(chat) || visible(notepad) || visible(mail));
    EXPECT_TRUE(boxes().empty());
    expectEndedWithoutAWindow();

    exitCalls = 0;
    autoHideOptions().waitSeconds = 1;
    writeIni("[AutoHide]\r\nProgram1=Never\r\nProgram2=Calculator\r\n");
    start("/AUTOHIDE");
    EXPECT_FALSE(visible(calculator));
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{notFound("Never")}));
    expectEndedWithoutAWindow(1);
}

// Passes the profile calls on, and records the keys read.
class RecordingProfile : public ProfileApi {
public:
    // Taken from nativeProfileApi() and not from whichever API is installed, so the recorder can
    // never pass a call on to itself.
    std::shared_ptr<ProfileApi> inner = nativeProfileApi();
    std::vector<std::string> keysRead;

    DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* def,
                                   char* buffer, DWORD size, const char* file) override {
        keysRead.push_back(std::string(section ? section : "") + "/" + (key ? key : ""));
        return inner->GetPrivateProfileStringA(section, key, def, buffer, size, file);
    }
    BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                    const char* file) override {
        return inner->WritePrivateProfileStringA(section, key, value, file);
    }
    DWORD GetProfileStringA(const char* section, const char* key, const char* def, char* buffer,
                            DWORD size) override {
        return inner->GetProfileStringA(section, key, def, buffer, size);
    }
    UINT GetProfileIntA(const char* section, const char* key, INT def) override {
        return inner->GetProfileIntA(section, key, def);
    }
    BOOL WriteProfileStringA(const char* section, const char* key, const char* value) override {
        return inner->WriteProfileStringA(section, key, value);
    }
    bool replaceSection(const std::string& section, const ProfileEntries& entries,
                        const std::string& file) override {
        return inner->replaceSection(section, entries, file);
    }
};

TEST_F(AutoHideRunTest, AllFiftyKeysAreReadEveryTimeInOrder) {
    // Once quietly, to know the titles ahead, then each key again at its turn.
    std::vector<std::string> expected;
    for (int round = 0; round < 2; ++round)
        for (int i = 1; i <= 50; ++i) expected.push_back("AutoHide/Program" + std::to_string(i));
    for (const char* ini : {"", "[AutoHide]\r\nProgram1=Notepad\r\nProgram50=Calculator\r\n"}) {
        auto recorder = std::make_shared<RecordingProfile>();
        setProfileApi(recorder);
        if (*ini) writeIni(ini);
        start("/AUTOHIDE");
        setProfileApi(nullptr);
        EXPECT_EQ(recorder->keysRead, expected);
    }
    EXPECT_FALSE(visible(notepad));
    EXPECT_FALSE(visible(calculator));
}

TEST_F(AutoHideRunTest, AFailedReadIsReportedAndCountsAsNoEntry) {
    writeIni("[AutoHide]\r\nProgram1=Notepad\r\nProgram2=Calculator\r\n");
    // The 52nd read is Program2's at its turn (after the 50 reads ahead and Program1's).
    faults::arm("GetPrivateProfileStringA", 5, "Injected fault", 1, /*skip=*/51);
    start("/AUTOHIDE");
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].text.find("Procedure: IniPrivateReadStr"), std::string::npos);
    EXPECT_FALSE(visible(notepad));
    EXPECT_TRUE(visible(calculator));
    expectEndedWithoutAWindow(1);
}

TEST_F(AutoHideRunTest, AFailedReadAheadIsQuietAndTheKeyIsReadAgainAtItsTurn) {
    writeIni("[AutoHide]\r\nProgram1=Notepad\r\nProgram2=Calculator\r\n");
    faults::arm("GetPrivateProfileStringA", 5, "Injected fault", 1, /*skip=*/1);
    start("/AUTOHIDE");
    EXPECT_TRUE(boxes().empty());
    EXPECT_FALSE(visible(notepad));
    EXPECT_FALSE(visible(calculator));
    expectEndedWithoutAWindow();
}

TEST_F(AutoHideRunTest, AnEditMadeWhileABoxIsOpenIsSeenByThePass) {
    writeIni("[AutoHide]\r\nProgram1=Missing\r\nProgram2=Notepad\r\n");
    ui->onBox = [&](const HeadlessToolkit::ShownBox&) {
        writeIni("[AutoHide]\r\nProgram1=Missing\r\nProgram2=Calculator\r\n");
    };
    start("/AUTOHIDE");
    ASSERT_EQ(boxTexts(), std::vector<std::string>{notFound("Missing")});
    EXPECT_TRUE(visible(notepad));
    EXPECT_FALSE(visible(calculator));
    expectEndedWithoutAWindow(1);  // a title was not found
}

}  // namespace
}  // namespace wendrix
