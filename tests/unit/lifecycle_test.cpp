// The main window's load and unload sequences, its background picture and its two options.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/test_reset.h"
#include "platform/errors/faults.h"
#include "platform/os/notices.h"
#include "platform/winsys/win_constants.h"
#include "settings/ini.h"
#include "support/desktop_fixture.h"
#include "ui/main/frm_main.h"

namespace wendrix {
namespace {

// What a settings key holds; "<none>" when it is missing.
std::string stored(const std::string& section, const std::string& key) {
    return IniPrivateReadStr(gIniFile, section, key, "<none>");
}

// A one-colour 24-bit Windows bitmap.
std::string bmpFile(int width, int height, Colour colour) {
    // Bitmap rows are padded to a multiple of four bytes: a width of 3 needs 9 bytes, and (9 + 3)
    // / 4 * 4 makes that 12. With a height of 2 the pixel data is then 24 bytes.
    const int stride = (width * 3 + 3) / 4 * 4;
    const int dataSize = stride * height;
    std::string b;
    // Numbers go in low byte first, whatever the byte order of the machine running the tests.
    auto u16 = [&](int v) { b += char(v & 0xFF); b += char((v >> 8) & 0xFF); };
    auto u32 = [&](std::int64_t v) { for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF); };
    b += "BM";
    // The pixels start at byte 54, after a file header of 14 bytes and an info header of 40. The 3
    // by 2 picture used below gives a file of 54 + 24 = 78 bytes.
    u32(54 + dataSize); u32(0); u32(54);
    // A positive height means that the rows run from the bottom up. With one colour throughout,
    // the order cannot be seen in the result.
    u32(40); u32(width); u32(height); u16(1); u16(24); u32(0); u32(dataSize); u32(2835); u32(2835);
    u32(0); u32(0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // A Colour holds red in its low byte while the file wants blue first, so rgb(10, 200,
            // 30) is written as 30, 200, 10.
            b += char((colour >> 16) & 0xFF);  // blue, green, red
            b += char((colour >> 8) & 0xFF);
            b += char(colour & 0xFF);
        }
        // Fills the row up to the stride: 12 - 9 = 3 zero bytes at width 3, none at width 4.
        b.append(static_cast<size_t>(stride - width * 3), '\0');
    }
    return b;
}

class LifecycleTest : public testing::DesktopTest {
protected:
    // Notepad is on the desktop before a test calls start(), so the first load already has one
    // task to list.
    void SetUp() override {
        DesktopTest::SetUp();
        desk->addWindow("Notepad");
    }
    // Looks the window up at each call, so it follows the new window after restart(). It needs a
    // started program, as the pointer is dereferenced here.
    FrmMain& main() { return *mainWindow(); }
    // Asks the desktop, not the menu item, so that a test can check that the tick and the window's
    // real band agree.
    bool topmost() { return desk->window(main().hWnd())->topmost; }
    // Worked out from the window's present size, in twips. A window that was resized after it was
    // centred no longer matches.
    int centredLeft() { return (ui->screenInfo.widthTwips - main().width()) / 2; }
    int centredTop() { return (ui->screenInfo.heightTwips - main().height()) / 2; }
    // Starts the program again in the same folder, as a new process would.
    void restart() {
        // The boxes are cleared before start(), not after it, so that what the new load reports is
        // still there for the test to count. The settings file is left alone, which is what lets a
        // test see a value survive.
        resetProgramState();
        clearBoxes();
        start();
    }
};

TEST_F(LifecycleTest, WithoutASettingsFileTheDefaultsApplyAndExitWritesWhatTheyAsk) {
    start();
    // An assertion and not an expectation: main() could not be dereferenced in the lines below
    // without a window.
    ASSERT_NE(mainWindow(), nullptr);
    EXPECT_TRUE(main().mnuOptionsAlwaysOnTop.checked());
    EXPECT_TRUE(topmost());
    EXPECT_TRUE(main().mnuOptionsSaveSettingsOnExit.checked());
    EXPECT_EQ(main().left(), centredLeft());
    EXPECT_EQ(main().top(), centredTop());
    // Twice the list's width at load (4215 twips), in pixels; a later resize keeps it.
    EXPECT_EQ(main().lstTaskList.horizontalExtent(), 8430 / 15);
    main().userResize(main().width() + 900, main().height());
    EXPECT_EQ(main().lstTaskList.horizontalExtent(), 8430 / 15);
    EXPECT_EQ(main().mnuEditUnhideTask.caption(), "&Unhide Task\tIns");
    EXPECT_TRUE(main().mnuViewVisibleTasks.checked());
    EXPECT_EQ(titles(main().lstTaskList), std::vector<std::string>{"Notepad"});
    EXPECT_FALSE(main().picture().has_value());
    EXPECT_TRUE(boxes().empty());
    EXPECT_FALSE(std::filesystem::exists(gIniFile)) << "the load writes nothing";

    // Left, top, width and height, the order in which WinMain stores them. Each is a multiple of
    // 15, hence a whole number of pixels at 15 twips each.
    main().move(1500, 1200, 6000, 4000);
    main().userClose();
    EXPECT_EQ(exitCalls, 1);
    // The option was never touched, yet the exit writes it: the default that applied at load
    // becomes a stored value.
    EXPECT_EQ(stored("Options", "AlwaysOnTop"), "1");
    EXPECT_EQ(stored("Settings", "WinMain"), "1500, 1200, 6000, 4000");
    EXPECT_EQ(stored("Options", "SaveSettings"), "<none>") << "written only by its menu item";
    EXPECT_EQ(stored("Options", "SaveWindowPosition"), "<none>");
}

// The same form object is loaded twice. A load that added the hint to a caption already carrying
// it would end in two tabs and two Ins.
TEST_F(LifecycleTest, TheInsertKeyHintIsNeverDoubled) {
    FrmMain form;
    form.load();
    form.unload();
    form.load();
    EXPECT_EQ(form.mnuEditUnhideTask.caption(), "&Unhide Task\tIns");
}

TEST_F(LifecycleTest, AWindowSqueezedBelowItsLayoutKeepsTheStoredPosition) {
    writeIni("[Settings]\r\nWinMain=300, 200, 5000, 4000\r\n");
    start();
    // 15 twips are one pixel, far too little for the layout. The exit then leaves WinMain out but
    // still writes the other option, so the two are saved independently.
    main().userResize(15, 15);  // what a window manager's first, empty frame once made of it
    main().userClose();
    EXPECT_EQ(stored("Settings", "WinMain"), "300, 200, 5000, 4000");
    EXPECT_EQ(stored("Options", "AlwaysOnTop"), "1");
}

TEST_F(LifecycleTest, TheMinimumSizeIsTheLayoutsRoomInTheFrameTheWindowHas) {
    start();
    FrmMain& m = main();
    // The buttons side by side, a few lines of list, inside the frame.
    EXPECT_EQ(m.minLayoutWidth, m.cmdUnhideTask.left() + m.cmdUnhideTask.width() + 120 + m.frameWidth());
    EXPECT_EQ(m.minLayoutHeight, m.lstTaskList.top() + 735 + 600 + m.frameHeight());
    m.setFrame(60, 900);  // the desktop's real frame, known once the window is shown
    EXPECT_EQ(m.minLayoutWidth, m.cmdUnhideTask.left() + m.cmdUnhideTask.width() + 120 + 60);
    EXPECT_EQ(m.minLayoutHeight, m.lstTaskList.top() + 735 + 600 + 900);
    // At the minimum every control has its room; below it, the labels never overlap.
    m.move(0, 0, m.minLayoutWidth, m.minLayoutHeight);
    EXPECT_GE(m.lblTasks.left(), m.lblTaskList.left() + m.lblTaskList.width());
    EXPECT_LE(m.cmdUnhideTask.left() + m.cmdUnhideTask.width(), m.clientWidth());
    EXPECT_GT(m.lstTaskList.height(), 0);
    for (const int width : {120 * 15, 56 * 15, 0}) {
        m.move(0, 0, width, 90 * 15);
        EXPECT_GE(m.lblTasks.left(), m.lblTaskList.left() + m.lblTaskList.width()) << width;
    }
}

TEST_F(LifecycleTest, ClosingMinimizedSavesAlwaysOnTopButNotThePosition) {
    writeIni("[Settings]\r\nWinMain=300, 200, 5000, 4000\r\n");
    start();
    // Turned off first, so that the stored 0 can come only from this exit: the file has no such
    // key, and the default is on.
    main().mnuOptionsAlwaysOnTop.userClick();
    main().setWindowState(Form::State::Minimized);
    main().userClose();
    EXPECT_EQ(stored("Options", "AlwaysOnTop"), "0");
    EXPECT_EQ(stored("Settings", "WinMain"), "300, 200, 5000, 4000");
}

TEST_F(LifecycleTest, ASaveThatFailsAtExitIsToldNamingTheFile) {
    start();
    clearBoxes();
    // Something the settings engine cannot write in the file's place (as on a full disk or
    // in a folder nobody may write, the write fails and the old content stays).
    std::filesystem::create_directories(gIniFile);
    main().userClose();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "The settings could not be saved to " + gIniFile +
                                   ". The settings file is left as it was.");
    EXPECT_EQ(boxes()[0].style, static_cast<UINT>(MB_ICONERROR | MB_OK));
    EXPECT_EQ(boxes()[0].caption, "Ketravo Wendrix");
    // The failure is told but does not hold the program open.
    EXPECT_EQ(exitCalls, 1);
    // The folder must also stay empty: the failed save leaves no partial file inside it.
    EXPECT_TRUE(std::filesystem::is_empty(gIniFile));
}

TEST_F(LifecycleTest, AnEndNobodyWatchesReportsAFailedSaveAndWaitsForNobody) {
    // A signal or the session's end: what would have been a box goes to standard error.
    struct Case {
        const char* what;
        std::function<void()> fail;
        std::string said;
    } cases[] = {
        {"a file that cannot be written", [] { std::filesystem::create_directories(gIniFile); },
         "wendrix: The settings could not be saved to "},
        {"an error the save reports", [] { faults::arm("WritePrivateProfileStringA", 5, "Injected fault", 2); },
         "Injected fault"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetProgramState();
        std::filesystem::remove_all(gIniFile);
        start();
        clearBoxes();
        exitCalls = 0;
        c.fail();
        ::testing::internal::CaptureStderr();
        AppExitUnattended();
        const std::string err = ::testing::internal::GetCapturedStderr();
        faults::clear();
        EXPECT_TRUE(boxes().empty());
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
        EXPECT_EQ(exitCalls, 1);
        setUnattendedEnd(false);
    }
}

TEST_F(LifecycleTest, ASaveSkippedOnPurposeSaysNothing) {
    // A window squeezed below its layout keeps the stored position: that is no failure.
    for (const bool unattended : {false, true}) {
        SCOPED_TRACE(unattended ? "a signal" : "the user closes");
        resetProgramState();
        writeIni("[Settings]\r\nWinMain=300, 200, 5000, 4000\r\n");
        start();
        clearBoxes();
        main().userResize(15, 15);
        ::testing::internal::CaptureStderr();
        if (unattended)
            AppExitUnattended();
        else
            main().userClose();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(boxes().empty());
        EXPECT_EQ(stored("Settings", "WinMain"), "300, 200, 5000, 4000");
    }
}

#ifndef _WIN32
TEST_F(LifecycleTest, ASettingsFileLeftAloneIsToldOnceAndOnlyOnce) {
    // A read-only settings file (the Linux profile engine leaves it alone): one box says why,
    // the exit adds no second one.
    writeIni("[Options]\r\nSaveSettings=1\r\n");
    ASSERT_EQ(::chmod(gIniFile.c_str(), 0444), 0);
    start();
    main().mnuOptionsSaveSettingsOnExit.userClick();
    main().mnuOptionsSaveSettingsOnExit.userClick();
    main().userClose();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "The settings file " + gIniFile +
                                   " is read-only: it is left as it is, and the settings are not saved.");
    EXPECT_EQ(readIni(), "[Options]\r\nSaveSettings=1\r\n");
}
#endif

TEST_F(LifecycleTest, WithSaveSettingsOffClosingWritesNothing) {
    const std::string ini = "[Options]\r\nSaveSettings=0\r\nAlwaysOnTop=1\r\n";
    writeIni(ini);
    start();
    EXPECT_FALSE(main().mnuOptionsSaveSettingsOnExit.checked());
    // Both the option and the position now differ from what was loaded, so a save of either would
    // show in the comparison of the whole file.
    main().mnuOptionsAlwaysOnTop.userClick();
    main().move(100, 100, 7000, 5000);
    main().userClose();
    EXPECT_EQ(exitCalls, 1);
    EXPECT_EQ(readIni(), ini);
}

// The toggle has to be stored at once: with the option off the exit writes nothing, so the choice
// to turn it off would otherwise be lost.
TEST_F(LifecycleTest, SaveSettingsOnExitIsWrittenTheMomentItIsToggled) {
    start();
    main().mnuOptionsSaveSettingsOnExit.userClick();
    EXPECT_FALSE(main().mnuOptionsSaveSettingsOnExit.checked());
    EXPECT_EQ(stored("Options", "SaveSettings"), "0");
    const std::string afterToggle = readIni();
    main().userClose();
    EXPECT_EQ(readIni(), afterToggle) << "now off: the exit writes nothing more";

    restart();
    EXPECT_FALSE(main().mnuOptionsSaveSettingsOnExit.checked());
    main().mnuOptionsSaveSettingsOnExit.userClick();
    EXPECT_EQ(stored("Options", "SaveSettings"), "1");
}

TEST_F(LifecycleTest, AlwaysOnTopTurnedOffIsStoredAndTheNextStartOpensWithoutIt) {
    start();
    main().mnuOptionsAlwaysOnTop.userClick();
    EXPECT_FALSE(main().mnuOptionsAlwaysOnTop.checked());
    EXPECT_FALSE(topmost());
    EXPECT_FALSE(std::filesystem::exists(gIniFile)) << "the command itself writes nothing";
    main().move(2000, 1000, 6000, 4500);
    main().userClose();
    EXPECT_EQ(stored("Options", "AlwaysOnTop"), "0");

    // The expected values come from the file alone here, as the program state was reset in
    // between.
    restart();
    EXPECT_FALSE(main().mnuOptionsAlwaysOnTop.checked());
    EXPECT_FALSE(topmost());
    EXPECT_EQ(main().left(), 2000);
    EXPECT_EQ(main().top(), 1000);
    EXPECT_EQ(main().width(), 6000);
    EXPECT_EQ(main().height(), 4500);
}

TEST_F(LifecycleTest, AlwaysOnTopIsReappliedOnEveryResize) {
    start();
    // Changed on the desktop behind the form's back, so the option stays ticked while the window
    // is out of the band.
    desk->window(main().hWnd())->topmost = false;  // another program took it out of the band
    main().userResize(main().width() + 15, main().height());
    EXPECT_TRUE(topmost());
    desk->window(main().hWnd())->topmost = false;
    // Minimizing counts as a resize too.
    main().setWindowState(Form::State::Minimized);
    EXPECT_TRUE(topmost());

    main().mnuOptionsAlwaysOnTop.userClick();  // off: a resize leaves the band alone
    // Put back by hand: if a resize with the option off cleared the band, the last check would
    // fail.
    desk->window(main().hWnd())->topmost = true;
    main().userResize(main().width() + 15, main().height());
    EXPECT_TRUE(topmost());
}

// Unlike a missing key, which silently means on, a text that is no number means off and brings one
// box.
TEST_F(LifecycleTest, AnAlwaysOnTopValueThatIsNotANumberIsReportedOnceAndMeansOff) {
    writeIni("[Options]\r\nAlwaysOnTop=yes\r\n");
    start();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].style, MB_ICONERROR);
    EXPECT_NE(boxes()[0].text.find("Procedure: IniPrivateReadInt"), std::string::npos);
    EXPECT_FALSE(main().mnuOptionsAlwaysOnTop.checked());
    EXPECT_FALSE(topmost());
    // The resize looks at the option again. A second reading of the file would bring a second box.
    main().userResize(main().width() + 15, main().height());
    EXPECT_EQ(boxes().size(), 1u) << "the option is read once";
}

TEST_F(LifecycleTest, SavedPositionsAtLoad) {
    // Left and top < 0 means a maximized or off-screen window: centred at its own size.
    struct Case {
        const char* winMain;
        bool centred;  // else left 300, top 200
        int width, height;  // -1: the design size
        bool reported;
        // Pixels: twice the list's width at that moment, which is the outer width less the
        // frame (120 twips here) and the list's margins of 120 twips on either side.
        int extent;
    } cases[] = {
        {"-60, -60, 12000, 9000", true, -1, -1, false, 8430 / 15},
        {"300, 200", true, -1, -1, true, 8430 / 15},
        // Not numbers, or beyond any screen: centred, and no box names an error.
        {"300, 200, abc, 3000", true, -1, -1, false, 8430 / 15},
        {"abc, def, ghi, jkl", true, -1, -1, false, 8430 / 15},
        {"2147483000, 2147483000, 4455, 2775", true, -1, -1, false, 8430 / 15},
        {"300, 200, 5000, 12000", false, 5000, 12000, false, (5000 - 360) * 2 / 15},
        // A size the layout has no room in (a 1 by 1 pixel window) is not given back.
        {"7372, 6157, 15, 15", true, -1, -1, false, 8430 / 15},
        // Its least room: the buttons' row at the design width, a few lines of list.
        {"300, 200, 4574, 3000", true, -1, -1, false, 8430 / 15},
        {"300, 200, 5000, 2369", true, -1, -1, false, 8430 / 15},
        {"300, 200, 4575, 2370", false, 4575, 2370, false, (4575 - 360) * 2 / 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.winMain);
        writeIni(std::string("[Settings]\r\nWinMain=") + c.winMain + "\r\n");
        restart();
        const FrmMain design;
        EXPECT_EQ(main().width(), c.width < 0 ? design.width() : c.width);
        EXPECT_EQ(main().height(), c.height < 0 ? design.height() : c.height);
        EXPECT_EQ(main().left(), c.centred ? centredLeft() : 300);
        EXPECT_EQ(main().top(), c.centred ? centredTop() : 200);
        EXPECT_EQ(main().lstTaskList.horizontalExtent(), c.extent);
        ASSERT_EQ(boxes().size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_NE(boxes()[0].text.find("Procedure: IniFormPositionLoad"), std::string::npos);
        }
    }
}

TEST_F(LifecycleTest, SaveWindowPositionOffNeitherRestoresNorSaves) {
    const std::string winMain = "300, 200, 5000, 4000";
    writeIni("[Options]\r\nSaveWindowPosition=0\r\n[Settings]\r\nWinMain=" + winMain + "\r\n");
    start();
    EXPECT_EQ(main().left(), centredLeft());
    // The window is moved as well, so an exit that saved the position would change WinMain.
    // AlwaysOnTop is still written: the option governs the position alone.
    main().move(900, 900, 6000, 4000);
    main().userClose();
    EXPECT_EQ(stored("Settings", "WinMain"), winMain);
    EXPECT_EQ(stored("Options", "AlwaysOnTop"), "1");
}

TEST_F(LifecycleTest, BackgroundPictureBesideTheProgram) {
    const auto picturePath = dir / "BACKGRND.BMP";
    struct Case {
        const char* name;
        // Puts the case's content at picturePath. The temporary streams close at the end of their
        // statement, so the file is complete before the restart reads it.
        std::function<void()> make;
        bool shown;
    } cases[] = {
        {"none", [] {}, false},
        {"a bitmap", [&] { std::ofstream(picturePath, std::ios::binary) << bmpFile(3, 2, rgb(10, 200, 30)); }, true},
        {"not a picture", [&] { std::ofstream(picturePath, std::ios::binary) << "BM but nothing more"; }, false},
        {"a folder", [&] { std::filesystem::create_directory(picturePath); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, be it a file, a folder or nothing.
        std::filesystem::remove_all(picturePath);
        c.make();
        restart();
        ASSERT_EQ(main().picture().has_value(), c.shown);
        if (c.shown) {
            EXPECT_EQ(main().picture()->width, 3);
            EXPECT_EQ(main().picture()->height, 2);
            // The last pixel of the second row. Reading it right takes the three padding bytes
            // into account; without them the colours would be shifted.
            EXPECT_EQ(main().picture()->at(2, 1), rgb(10, 200, 30));
        }
        EXPECT_TRUE(boxes().empty()) << "every failure is silent";
        EXPECT_TRUE(main().lblTaskList.transparent());
        EXPECT_TRUE(main().lblTasks.transparent());
        // The task list is filled whether or not the picture could be read, so a bad picture does
        // not cut the load short.
        EXPECT_EQ(titles(main().lstTaskList), std::vector<std::string>{"Notepad"});
    }
}

}  // namespace
}  // namespace wendrix
