// The AutoHide Setup dialog, and the one-write replacement of the section it saves.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/app.h"
#include "platform/winsys/win_constants.h"
#include "settings/ini.h"
#include "settings/ini_section_replace.h"
#include "settings_test_support.h"
#include "support/desktop_fixture.h"
#include "ui/autohide/frm_autohide_setup.h"
#include "ui/main/frm_main.h"

namespace wendrix {
namespace {

using Titles = std::vector<std::string>;

// Tests play the user: they prepare the settings file and the desktop, open the dialog from the
// menu with a script, and check the controls from inside that script. What was stored is checked
// after openSetup() returns, by reading the settings file back. A test that needs a saved list has
// to write it before openSetup(), because the dialog reads the list while it loads. The windows
// set up here are shared by the tests, so the titles they expect in the task list follow from
// SetUp().
class AutoHideSetupTest : public testing::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        // Two visible windows, one hidden and one carrying the program's own title: a freshly
        // opened dialog therefore offers exactly Calculator and Notepad. Another visible window
        // added here would change the expected task lists in many tests.
        desk->addWindow("Notepad");
        desk->addWindow("Calculator");
        desk->addWindow("Hidden Tool", false);
        desk->addWindow("KETRAVO WENDRIX");  // the program's title in another case
    }
    // Opens the dialog from the main window's menu; `play` is the user while it is open.
    // Whatever is still open when it returns is closed by the title bar's close button.
    void openSetup(const std::function<void(FrmAutoHideSetup&)>& play) {
        // A test may have called start() itself, or may open the dialog several times, so the main
        // window is started just once.
        if (!mainWindow()) start();
        // The script has to be in place before the menu click, since the click is what opens the
        // dialog. `play` is captured by copy, so the stored script does not depend on a reference
        // to this call's parameter.
        ui->modalScripts["frmAutoHideSetup"] = [play](Form& form) {
            // Checking that the open dialog is this very form comes before the cast below, which
            // has no check of its own. A failing ASSERT leaves just this lambda: `play` is then
            // skipped and the test goes on after openSetup().
            ASSERT_EQ(openAutoHideSetup(), &form);
            play(static_cast<FrmAutoHideSetup&>(form));
        };
        mainWindow()->mnuOptionsAutohideSetup.userClick();
    }
    // The AutoHide section's keys 1 to 60 that are set, as "ProgramN=value".
    static Titles saved() {
        // Reading goes on to key 60, beyond the 50 titles that are saved, so an entry written or
        // left over at 51 to 60 would show up as an extra element. A key with an empty value is
        // skipped just like a missing one.
        Titles out;
        for (int i = 1; i <= 60; ++i) {
            const std::string key = "Program" + std::to_string(i);
            const std::string value = IniPrivateReadStr(gIniFile, "AutoHide", key, "");
            if (!value.empty()) out.push_back(key + "=" + value);
        }
        return out;
    }
    // saved() gives an empty list both for a section without entries and for no section at all;
    // looking at the section names tells the two apart. The comparison is exact, so a section
    // spelled in another case does not count.
    static bool hasAutoHideSection() {
        std::vector<std::string> names;
        IniSectionNames(gIniFile, names);
        return std::find(names.begin(), names.end(), "AutoHide") != names.end();
    }
    // With duplicate titles the first position is returned, and -1 when the title is not there.
    static int indexOf(const ListControl& list, const std::string& title) {
        const Titles items = titles(list);
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == title) return static_cast<int>(i);
        return -1;
    }
    // The position is looked up at the moment of the pick because adding and deleting shift the
    // entries. If the title is missing, the ASSERT returns from this helper without picking, and
    // the calling test continues.
    static void pick(FrmAutoHideSetup& d, const std::string& title) {
        const int i = indexOf(d.cboTaskList, title);
        ASSERT_GE(i, 0) << title;
        d.cboTaskList.userPick(i);
    }
    // The edit has to come first: it marks the text as typed, so that Add copies it and leaves the
    // task list alone. An existing entry of the same name therefore stays offered.
    static void typeAndAdd(FrmAutoHideSetup& d, const std::string& title) {
        d.cboTaskList.userEdit(title);
        d.cmdAdd.userClick();
    }
    // Both button states as one value, so that a single EXPECT_EQ compares them and a test can
    // keep a copy to compare with later.
    struct Moves {
        bool up, down;
        bool operator==(const Moves&) const = default;
    };
    static Moves moves(FrmAutoHideSetup& d) { return {d.cmdMoveUp.enabled(), d.cmdMoveDown.enabled()}; }
};

// --- Layout --------------------------------------------------------------------------------

TEST_F(AutoHideSetupTest, LayoutAndTheButtonsAtStart) {
    openSetup([&](FrmAutoHideSetup& d) {
        EXPECT_EQ(d.caption(), "AutoHide Setup");
        EXPECT_EQ(d.borderStyle(), Form::Border::FixedToolWindow);
        EXPECT_FALSE(d.minButton);
        EXPECT_FALSE(d.maxButton);
        EXPECT_FALSE(d.showInTaskbar);
        EXPECT_TRUE(d.isModal());
        EXPECT_EQ(d.clientWidth(), 4950);
        EXPECT_EQ(d.clientHeight(), 4560);
        EXPECT_TRUE(d.bold);
        const FrmMain& owner = *mainWindow();
        // Centred on the main window: half the difference in size is added to the owner's
        // position. A dialog wider than its owner would give a negative offset and start to the
        // left of it.
        EXPECT_EQ(d.left(), owner.left() + (owner.width() - d.width()) / 2);
        EXPECT_EQ(d.top(), owner.top() + (owner.height() - d.height()) / 2);

        // The last column is the state before anything is picked or selected: Add, Delete and both
        // move buttons wait for a choice, while Clear All is enabled even though the list is still
        // empty here.
        struct Row { const char* name; int left, top, width, height; bool enabled; } rows[] = {
            {"lblVisibleTaskList", 120, 120, 1215, 210, true}, {"cboTaskList", 120, 360, 4215, 315, true},
            {"lblAutoHideList", 120, 840, 1095, 210, true}, {"lstProgramsToHide", 120, 1080, 4215, 2010, true},
            {"cmdMoveUp", 4440, 1560, 375, 375, false}, {"cmdMoveDown", 4440, 2040, 375, 375, false},
            {"cmdAdd", 120, 3240, 1335, 375, false}, {"cmdDelete", 1560, 3240, 1335, 375, false},
            {"cmdClearAll", 3000, 3240, 1335, 375, true}, {"cmdHowTo", 120, 4080, 1290, 375, true},
            {"cmdOK", 2040, 4080, 1335, 375, true}, {"cmdCancel", 3480, 4080, 1335, 375, true},
        };
        // Comparing the number of controls makes the table complete: a control added to the dialog
        // without a row here fails the test, although the loop below looks up just the names it
        // knows.
        ASSERT_EQ(d.controls().size(), std::size(rows));
        for (const Row& r : rows) {
            const Control* c = d.findControl(r.name);
            ASSERT_NE(c, nullptr) << r.name;
            EXPECT_EQ((std::vector<int>{c->left(), c->top(), c->width(), c->height()}),
                      (std::vector<int>{r.left, r.top, r.width, r.height})) << r.name;
            EXPECT_EQ(c->enabled(), r.enabled) << r.name;
            // The form itself is bold, so this shows that the controls do not take over its font
            // weight.
            EXPECT_FALSE(c->bold()) << r.name;
        }
        EXPECT_EQ(d.lblVisibleTaskList.caption(), "Visible &Task List:");
        EXPECT_EQ(d.lblAutoHideList.caption(), "A&utoHide List:");
        EXPECT_EQ(d.cmdAdd.caption(), "&Add");
        EXPECT_EQ(d.cmdDelete.caption(), "&Delete");
        EXPECT_EQ(d.cmdClearAll.caption(), "&Clear All");
        EXPECT_EQ(d.cmdHowTo.caption(), "&How To");
        EXPECT_TRUE(d.cboTaskList.sorted());
        EXPECT_FALSE(d.lstProgramsToHide.sorted());
        EXPECT_EQ(d.lstProgramsToHide.multiSelect(), 0);
        EXPECT_TRUE(d.cmdOK.isDefault());
        EXPECT_TRUE(d.cmdCancel.isCancel());
        EXPECT_EQ(d.cmdMoveUp.toolTipText(), "Move Task Up");
        EXPECT_EQ(d.cmdMoveDown.toolTipText(), "Move Task Down");

        // The etched rule, drawn on every paint.
        for (int paint = 0; paint < 2; ++paint) {
            // The first pass checks the lines present once the dialog is open, the second those
            // after a repaint. Still finding two shows that painting replaces the earlier lines
            // instead of adding two more.
            if (paint) d.paint();
            ASSERT_EQ(d.lines().size(), 2u);
            EXPECT_EQ((std::vector<int>{d.lines()[0].x1, d.lines()[0].y1, d.lines()[0].x2, d.lines()[0].y2}),
                      (std::vector<int>{120, 3840, 4800, 3840}));
            EXPECT_EQ(d.lines()[0].colour, rgb(128, 128, 128));
            // The white line lies 20 units below the grey one and has the same ends; the pair is
            // what makes the rule look etched.
            EXPECT_EQ((std::vector<int>{d.lines()[1].x1, d.lines()[1].y1, d.lines()[1].x2, d.lines()[1].y2}),
                      (std::vector<int>{120, 3860, 4800, 3860}));
            EXPECT_EQ(d.lines()[1].colour, rgb(255, 255, 255));
        }
    });
}

// A picture as text: '.' the face grey, '#' black, '+' dark grey, 'w' white, '?' other.
Titles art(const Picture& p) {
    // One string for each pixel row, from the top down, so a failed comparison prints the picture
    // itself. A colour outside the four known ones becomes '?', which matches none of the expected
    // pictures.
    Titles rows;
    for (int y = 0; y < p.height; ++y) {
        std::string row;
        for (int x = 0; x < p.width; ++x) {
            const Colour c = p.at(x, y);
            row += c == rgb(192, 192, 192) ? '.' : c == rgb(0, 0, 0) ? '#' : c == rgb(128, 128, 128) ? '+'
                 : c == rgb(255, 255, 255) ? 'w' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST_F(AutoHideSetupTest, TheMoveButtonsShowArrowPictures) {
    const Titles upEnabled = {
        "........................", "........................", "........................",
        "...........#............", "..........###...........", ".........#####..........",
        "........#######.........", ".......#########........", "......###########.......",
        ".....#############......", "....###############.....", "........#######.........",
        "........#######.........", "........#######.........", "........#######.........",
        "........#######.........", "........#######.........", "........#######.........",
        "........................", "........................", "........................",
        "........................",
    };
    // The disabled arrow is the enabled shape in dark grey over a white copy shifted one pixel
    // right and one down. The shaft covers columns 8 to 14, so its shadow shows as a white column
    // 15 and as a last row from 9 to 15.
    const Titles upDisabled = {
        "........................", "........................", "........................",
        "...........+............", "..........+++...........", ".........+++++..........",
        "........+++++++.........", ".......+++++++++........", "......+++++++++++.......",
        ".....+++++++++++++......", "....+++++++++++++++.....", ".....www+++++++wwwww....",
        "........+++++++w........", "........+++++++w........", "........+++++++w........",
        "........+++++++w........", "........+++++++w........", "........+++++++w........",
        ".........wwwwwww........", "........................", "........................",
        "........................",
    };
    // This cannot be made by turning upDisabled over: the shadow falls to the right and below for
    // both arrows, whereas a flipped picture would have it above. It shows on the lower right
    // slope and leaves the top edge of the shaft bare.
    const Titles downDisabled = {
        "........................", "........................", "........................",
        "........................", "........+++++++.........", "........+++++++w........",
        "........+++++++w........", "........+++++++w........", "........+++++++w........",
        "........+++++++w........", "........+++++++w........", "....+++++++++++++++.....",
        ".....+++++++++++++ww....", "......+++++++++++ww.....", ".......+++++++++ww......",
        "........+++++++ww.......", ".........+++++ww........", "..........+++ww.........",
        "...........+ww..........", "............w...........", "........................",
        "........................",
    };
    openSetup([&](FrmAutoHideSetup& d) {
        // The pictures are dereferenced below, so a missing one has to end the script here.
        ASSERT_TRUE(d.cmdMoveUp.picture() && d.cmdMoveUp.disabledPicture());
        ASSERT_TRUE(d.cmdMoveDown.picture() && d.cmdMoveDown.disabledPicture());
        EXPECT_EQ(d.cmdMoveUp.picture()->width, 24);
        EXPECT_EQ(d.cmdMoveUp.picture()->height, 22);
        EXPECT_EQ(art(*d.cmdMoveUp.picture()), upEnabled);
        EXPECT_EQ(art(*d.cmdMoveUp.disabledPicture()), upDisabled);
        // Reversing the rows is enough for the enabled arrow because it has no shadow.
        const Titles downEnabled(upEnabled.rbegin(), upEnabled.rend());  // upside down
        EXPECT_EQ(art(*d.cmdMoveDown.picture()), downEnabled);
        EXPECT_EQ(art(*d.cmdMoveDown.disabledPicture()), downDisabled);
        EXPECT_EQ(d.cmdMoveUp.caption(), "");
    });
}

// --- Load ----------------------------------------------------------------------------------

TEST_F(AutoHideSetupTest, LoadOffersTheVisibleWindowsAndShowsTheSavedList) {
    writeIni("[AutoHide]\r\nProgram1=Solitaire\r\nProgram2=Notepad\r\nProgram3=Clock\r\n");
    openSetup([&](FrmAutoHideSetup& d) {
        // Sorted; neither the program's own title (in any case) nor hidden windows; a
        // title on the list may be offered as well.
        EXPECT_EQ(titles(d.cboTaskList), (Titles{"Calculator", "Notepad"}));
        // The saved list keeps the order of its keys and is not sorted. Solitaire and Clock are
        // shown although no such windows are open, and Notepad appears in both lists.
        EXPECT_EQ(titles(d.lstProgramsToHide), (Titles{"Solitaire", "Notepad", "Clock"}));
        EXPECT_EQ(d.textSource(), FrmAutoHideSetup::TextSource::None);
        EXPECT_EQ(d.lstProgramsToHide.listIndex(), -1);
    });
}

TEST_F(AutoHideSetupTest, EntriesAfterAGapAreShownInKeyOrderAndKeptByOK) {
    // The keys are deliberately out of order in the file. Going by number, 2, 5 and 7 give
    // Solitaire, Mail and Clock; Program3 is empty and skipped, and Program51 lies beyond the 50
    // entries that are read.
    writeIni("[AutoHide]\r\nProgram7=Clock\r\nProgram2=Solitaire\r\nProgram3=\r\nProgram5=Mail\r\n"
             "Program51=Too Far\r\n");
    openSetup([&](FrmAutoHideSetup& d) {
        EXPECT_EQ(titles(d.lstProgramsToHide), (Titles{"Solitaire", "Mail", "Clock"}));
        d.cmdOK.userClick();
    });
    // OK numbers the titles afresh, so 2, 5 and 7 become 1, 2 and 3. As saved() reads up to 60,
    // this also shows that Program51 is gone.
    EXPECT_EQ(saved(), (Titles{"Program1=Solitaire", "Program2=Mail", "Program3=Clock"}));
}

// --- Editing -------------------------------------------------------------------------------

TEST_F(AutoHideSetupTest, AddMovesAPickedTitleAndCopiesATypedOne) {
    openSetup([&](FrmAutoHideSetup& d) {
        pick(d, "Notepad");
        EXPECT_TRUE(d.cmdAdd.enabled());
        EXPECT_EQ(d.textSource(), FrmAutoHideSetup::TextSource::Picked);
        d.cmdAdd.userClick();
        EXPECT_EQ(titles(d.lstProgramsToHide), (Titles{"Notepad"}));
        // A picked title is moved, so it leaves the task list; compare the typed titles further
        // down, which leave that list unchanged.
        EXPECT_EQ(titles(d.cboTaskList), (Titles{"Calculator"}));
        EXPECT_EQ(d.cboTaskList.text(), "");
        EXPECT_FALSE(d.cmdAdd.enabled());

        // Picked, then edited: the edited text is copied and the entry stays.
        pick(d, "Calculator");
        // Editing after the pick turns the source from Picked to Typed. Without that change Add
        // would take Calculator out of the task list although a different text was added.
        d.cboTaskList.userEdit("Calculator - Scientific");
        EXPECT_EQ(d.textSource(), FrmAutoHideSetup::TextSource::Typed);
        d.cmdAdd.userClick();
        // Typed without picking: a window that is not open now can be listed too.
        typeAndAdd(d, "Mail - Inbox");
        EXPECT_EQ(titles(d.lstProgramsToHide), (Titles{"Notepad", "Calculator - Scientific", "Mail - Inbox"}));
        EXPECT_EQ(titles(d.cboTaskList), (Titles{"Calculator"}));
        EXPECT_FALSE(d.cmdAdd.enabled());

        // An empty typed text adds nothing; a title can be listed twice.
        typeAndAdd(d, "");
        typeAndAdd(d, "Notepad");
        EXPECT_EQ(titles(d.lstProgramsToHide), (Titles{"Notepad", "Calculator - Scientific", "Mail - Inbox", "Notepad"}));
        d.cmdOK.userClick();
    });
    // The duplicate is written as an entry of its own: Notepad is stored under both 1 and 4.
    EXPECT_EQ(saved(), (Titles{"Program1=Notepad", "Program2=Calculator - Scientific", "Program3=Mail - Inbox",
                               "Program4=Notepad"}));
}

TEST_F(AutoHideSetupTest, DeleteAndDoubleClickPutTheTitleBackInSortedOrder) {
    writeIni("[AutoHide]\r\nProgram1=Notepad\r\nProgram2=Clock\r\nProgram3=Beta\r\n");
    openSetup([&](FrmAutoHideSetup& d) {
        d.lstProgramsToHide.userSelect(1);
        EXPECT_TRUE(d.cmdDelete.enabled());
        // Clock is the middle one of three, so both move buttons are enabled at this point. They
        // have to stay so after the delete, although nothing is selected any more.
        const Moves before = moves(d);
        d.cmdDelete.userClick();
        EXPECT_EQ(titles(d.lstProgramsToHide), (Titles{"Notepad", "Beta"}));
        // Clock is not an open window, yet its title goes back to the task list, where sorting
        // puts it between Calculator and Notepad.
        EXPECT_EQ(titles(d.cboTaskList), (Titles{"Calculator", "Clock", "Notepad"}));
        EXPECT_FALSE(d.cmdDelete.enabled());
        EXPECT_EQ(moves(d), before) << "the move buttons keep their states";

        d.lstProgramsToHide.userSelect(0);
        // A double click acts on the selected title just as Delete does. Notepad is an open window
        // and was offered from the start, so putting it back makes a second entry.
        d.lstProgramsToHide.userDoubleClick();  // already offered: it is offered twice
        EXPECT_EQ(titles(d.lstProgramsToHide), (Titles{"Beta"}));
        EXPECT_EQ(titles(d.cboTaskList), (Titles{"Calculator", "Clock", "Notepad", "Notepad"}));

        d.cmdDelete.userClick();  // nothing selected: nothing happens
        EXPECT_EQ(titles(d.lstProgramsToHide), (Titles{"Beta"}));
    });
}

TEST_F(AutoHideSetupTest, MoveButtonsFollowTheSelection) {
    writeIni("[AutoHide]\r\nProgram1=A\r\nProgram2=B\r\nProgram3=C\r\n");
    openSetup([&](FrmAutoHideSetup& d) {
        // The first title can just go down, the last just up, and the middle one both ways.
        struct Case { int select; Moves expected; } cases[] = {
            {0, {false, true}}, {1, {true, true}}, {2, {true, false}},
        };
        for (const auto& c : cases) {
            d.lstProgramsToHide.userSelect(c.select);
            EXPECT_EQ(moves(d), c.expected) << c.select;
        }

        d.lstProgramsToHide.userSelect(1);
        d.cmdMoveUp.userClick();
        EXPECT_EQ(titles(d.lstProgramsToHide), (Titles{"B", "A", "C"}));
        // The selection travels with the moved title: A goes from 1 to 0. The button states are
        // worked out again for the new position, so Up is disabled at the top.
        EXPECT_EQ(d.lstProgramsToHide.listIndex(), 0);
        EXPECT_EQ(moves(d), (Moves{false, true}));

        d.lstProgramsToHide.userSelect(1);
        d.cmdMoveDown.userClick();
        // Position 1 now holds A, since the previous move made the order B, A, C. Moving it down
        // swaps it with C and leaves it selected in the last place.
        EXPECT_EQ(titles(d.lstProgramsToHide), (Titles{"B", "C", "A"}));
        EXPECT_EQ(d.lstProgramsToHide.listIndex(), 2);
        EXPECT_EQ(moves(d), (Moves{true, false}));

        // Nothing selected (after Delete, the buttons keep their states): the first title
        // is selected and nothing moves.
        d.cmdDelete.userClick();
        // A was deleted from the last position, so Up is still enabled from before. That is how a
        // move button can be clicked with nothing selected.
        EXPECT_EQ(moves(d), (Moves{true, false}));
        d.cmdMoveUp.userClick();
        EXPECT_EQ(titles(d.lstProgramsToHide), (Titles{"B", "C"}));
        EXPECT_EQ(d.lstProgramsToHide.listIndex(), 0);
        EXPECT_EQ(moves(d), (Moves{false, true}));

        // A single title: both disabled.
        d.cmdDelete.userClick();
        d.lstProgramsToHide.userSelect(0);
        EXPECT_EQ(moves(d), (Moves{false, false}));

        // Clear All leaves them as they were: on an empty list they select nothing and
        // nothing fails.
        typeAndAdd(d, "D");
        typeAndAdd(d, "E");
        // C was left over, so the list is C, D, E and position 1 is the middle. This enables both
        // move buttons, which lets both be clicked on the emptied list below.
        d.lstProgramsToHide.userSelect(1);
        d.cmdClearAll.userClick();
        EXPECT_EQ(moves(d), (Moves{true, true}));
        d.cmdMoveDown.userClick();
        d.cmdMoveUp.userClick();
        EXPECT_TRUE(titles(d.lstProgramsToHide).empty());
        EXPECT_EQ(d.lstProgramsToHide.listIndex(), -1);
        d.cmdOK.userClick();
    });
    // Saving the emptied list takes the section out of the file, although the test began with
    // three entries in it.
    EXPECT_FALSE(hasAutoHideSection());
    EXPECT_TRUE(boxes().empty());
}

TEST_F(AutoHideSetupTest, ClearAllEmptiesTheListAndOffersTheWindowsAgain) {
    const std::string ini = "[AutoHide]\r\nProgram1=Notepad\r\n";
    writeIni(ini);
    openSetup([&](FrmAutoHideSetup& d) {
        // Adding Calculator takes it out of the task list, so its return after Clear All shows
        // that the list is filled anew. It has to come back once, not twice.
        pick(d, "Calculator");
        d.cmdAdd.userClick();
        d.lstProgramsToHide.userSelect(0);
        // This window opens after the dialog has loaded its list. It can appear below just because
        // Clear All asks the desktop again.
        desk->addWindow("Mail");
        // Leaves a text in the edit field and Add enabled, as the selection above does for Delete;
        // otherwise the checks for an empty text and disabled buttons would prove nothing.
        pick(d, "Notepad");
        d.cmdClearAll.userClick();
        EXPECT_TRUE(titles(d.lstProgramsToHide).empty());
        // The dialog is visible now, and its own title is taken out like the program's.
        EXPECT_EQ(titles(d.cboTaskList), (Titles{"Calculator", "Mail", "Notepad"}));
        EXPECT_EQ(d.cboTaskList.text(), "");
        EXPECT_FALSE(d.cmdAdd.enabled());
        EXPECT_FALSE(d.cmdDelete.enabled());
        d.cmdCancel.userClick();
    });
    // Clear All works on the dialog's lists alone: after Cancel the saved entry is still there.
    EXPECT_EQ(readIni(), ini);
}

// --- Closing -------------------------------------------------------------------------------

TEST_F(AutoHideSetupTest, OKSavesAtMostFiftyTitlesNumberedFromOne) {
    // The section stands between two others and holds a key that is not a ProgramN entry, so the
    // checks below can tell replacing the section from merging into it or damaging its neighbours.
    writeIni("[Options]\r\nSaveSettings=1\r\n[AutoHide]\r\nProgram1=Old\r\nStartup=x\r\n[Settings]\r\nWinMain=1, 2, 3, 4\r\n");
    openSetup([&](FrmAutoHideSetup& d) {
        d.cmdClearAll.userClick();
        // Five more than can be saved. The dialog accepts them without complaint, and on OK titles
        // 51 to 55 are dropped.
        for (int i = 1; i <= 55; ++i) typeAndAdd(d, "Window " + std::to_string(i));
        EXPECT_TRUE(d.userKey(kKeyReturn));  // Enter is OK
        EXPECT_FALSE(d.isLoaded());
    });
    Titles expected;
    for (int i = 1; i <= 50; ++i) expected.push_back("Program" + std::to_string(i) + "=Window " + std::to_string(i));
    EXPECT_EQ(saved(), expected);
    EXPECT_EQ(IniPrivateReadStr(gIniFile, "AutoHide", "Startup", "<none>"), "<none>") << "the old keys are gone";
    EXPECT_EQ(IniPrivateReadStr(gIniFile, "Options", "SaveSettings", ""), "1");
    EXPECT_EQ(IniPrivateReadStr(gIniFile, "Settings", "WinMain", ""), "1, 2, 3, 4");
    EXPECT_EQ(testing::hiddenFiles(dir), 0) << "no temporary file left";
}

TEST_F(AutoHideSetupTest, OKWithAnEmptyListLeavesNoSection) {
    writeIni("[AutoHide]\r\nProgram1=Notepad\r\nProgram2=Clock\r\n[Options]\r\nAlwaysOnTop=0\r\n");
    openSetup([&](FrmAutoHideSetup& d) {
        d.cmdClearAll.userClick();
        d.cmdOK.userClick();
    });
    EXPECT_FALSE(hasAutoHideSection());
    // The header goes together with its keys and no blank line is left, so the next section
    // becomes the start of the file.
    EXPECT_EQ(readIni(), "[Options]\r\nAlwaysOnTop=0\r\n");
}

TEST_F(AutoHideSetupTest, EveryOtherWayOfClosingLeavesTheFileAsItWas) {
    const std::string ini = "; my list\r\n[AutoHide]\r\nProgram1=Notepad\r\nProgram3=Clock\r\n";
    const std::vector<std::pair<const char*, std::function<void(FrmAutoHideSetup&)>>> ways = {
        {"Cancel", [](FrmAutoHideSetup& d) { d.cmdCancel.userClick(); }},
        {"Esc", [](FrmAutoHideSetup& d) { EXPECT_TRUE(d.userKey(kKeyEscape)); }},
        {"close button", [](FrmAutoHideSetup& d) { d.userClose(); }},
    };
    for (const auto& [name, close] : ways) {
        writeIni(ini);
        // Named in the capture: a structured binding cannot be captured implicitly before C++23.
        openSetup([&, &name = name, &close = close](FrmAutoHideSetup& d) {
            typeAndAdd(d, "Mail");
            d.lstProgramsToHide.userSelect(0);
            d.cmdMoveDown.userClick();
            d.cmdClearAll.userClick();
            typeAndAdd(d, "Calendar");
            close(d);
            EXPECT_FALSE(d.isLoaded()) << name;
        });
        EXPECT_EQ(readIni(), ini) << name;
        EXPECT_EQ(openAutoHideSetup(), nullptr);
    }
}

TEST_F(AutoHideSetupTest, ARefusedWriteKeepsTheSavedListAndTheDialogOpen) {
    const std::string ini = "[AutoHide]\r\nProgram1=Notepad\r\nProgram2=Clock\r\n";
    writeIni(ini);
    openSetup([&](FrmAutoHideSetup& d) {
        // A title that cannot be stored on one line: the whole write is refused.
        typeAndAdd(d, "First line\nSecond line");
        typeAndAdd(d, "Mail");
        d.cmdOK.userClick();
        // An ASSERT because the lines below read element 0, which must exist.
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].style, MB_ICONERROR | MB_OK);
        EXPECT_EQ(boxes()[0].caption, "Ketravo Wendrix");
        EXPECT_NE(boxes()[0].text.find("The AutoHide list could not be saved"), std::string::npos);
        EXPECT_TRUE(d.isLoaded());
        // Mail on its own could have been stored, but one bad title refuses the write as a whole,
        // so the file keeps its two old entries.
        EXPECT_EQ(readIni(), ini);

        // The list is Notepad, Clock, the two-line title, Mail, so position 2 is the one that
        // cannot be stored. With it gone, the same dialog can save without the other titles being
        // entered again.
        d.lstProgramsToHide.userSelect(2);
        d.cmdDelete.userClick();
        d.cmdOK.userClick();
        EXPECT_FALSE(d.isLoaded());
    });
    EXPECT_EQ(saved(), (Titles{"Program1=Notepad", "Program2=Clock", "Program3=Mail"}));
}

TEST_F(AutoHideSetupTest, ASettingsFileThatCannotBeWrittenIsToldAndNothingIsLost) {
    start();
    // A directory at the file's path makes writing a file there fail. It is created after start(),
    // so that start-up itself does not run into it.
    std::filesystem::create_directory(gIniFile);  // in the way of the file
    openSetup([&](FrmAutoHideSetup& d) {
        typeAndAdd(d, "Mail");
        d.cmdOK.userClick();
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_NE(boxes()[0].text.find("could not be saved"), std::string::npos);
        EXPECT_TRUE(d.isLoaded());
        d.cmdCancel.userClick();
    });
    EXPECT_TRUE(std::filesystem::is_directory(gIniFile));
    // Nothing was left inside the directory by the failed write either.
    EXPECT_TRUE(std::filesystem::is_empty(gIniFile));
}

// The wording depends on the platform, while the icon and the caption are the same for both. The
// box is looked at after the dialog has closed, so the record of boxes outlasts it.
TEST_F(AutoHideSetupTest, HowToExplainsTheSwitch) {
    openSetup([&](FrmAutoHideSetup& d) { d.cmdHowTo.userClick(); });
    ASSERT_EQ(boxes().size(), 1u);
#ifdef _WIN32
    EXPECT_EQ(boxes()[0].text,
              "To use the AutoHide feature of Ketravo Wendrix enter the parameter \"/autohide\" on the "
              "command line (without the quotes). A shortcut to the program may be placed in the "
              "Startup folder or where ever you choose.");
#else
    // On Linux, log-in start-up is the autostart folder, and the package ships the example.
    EXPECT_EQ(boxes()[0].text,
              "To use the AutoHide feature of Ketravo Wendrix start it with the parameter "
              "\"/autohide\" (without the quotes): wendrix /autohide. To run it at every log-in, "
              "copy the example /usr/share/doc/wendrix/examples/wendrix-autohide.desktop into "
              "your autostart folder, ~/.config/autostart.");
    EXPECT_EQ(boxes()[0].text.find("Startup folder"), std::string::npos);
#endif
    EXPECT_EQ(boxes()[0].style, MB_ICONINFORMATION | MB_OK);
    EXPECT_EQ(boxes()[0].caption, "How To Use AutoHide");
}

TEST_F(AutoHideSetupTest, EachOpeningLoadsAfresh) {
    writeIni("[AutoHide]\r\nProgram1=Notepad\r\n");
    HWND firstWindow = 0;
    openSetup([&](FrmAutoHideSetup& d) {
        // The handle is kept because the form cannot be asked for it after closing. With it the
        // desktop can show that the window was destroyed and not merely hidden.
        firstWindow = d.hWnd();
        typeAndAdd(d, "Mail");
        d.cmdCancel.userClick();
    });
    EXPECT_EQ(openAutoHideSetup(), nullptr);
    EXPECT_EQ(desk->window(firstWindow), nullptr) << "the dialog's window is gone";
    // Opened between the two dialogs: a task list kept from the first opening would lack Clock,
    // and a kept AutoHide list would still contain Mail.
    desk->addWindow("Clock");
    openSetup([&](FrmAutoHideSetup& d) {
        EXPECT_EQ(titles(d.lstProgramsToHide), (Titles{"Notepad"}));
        EXPECT_EQ(titles(d.cboTaskList), (Titles{"Calculator", "Clock", "Notepad"}));
        EXPECT_FALSE(d.cmdAdd.enabled());
        EXPECT_EQ(d.textSource(), FrmAutoHideSetup::TextSource::None);
    });
}

// --- The section replacement behind OK ------------------------------------------------------

class IniSectionReplaceTest : public testing::DesktopTest {};

TEST_F(IniSectionReplaceTest, ReplacesOnlyTheSectionsKeys) {
    // The section is spelled in lower case here but replaced as "AutoHide": names match without
    // regard to case, so the old section is replaced and no second one is added beside it.
    writeIni("; settings\r\n[Options]\r\nAlwaysOnTop=0\r\n[autohide]\r\nProgram1=Old\r\nOther=x\r\n"
             "[Settings]\r\nWinMain=1, 2, 3, 4\r\n");
    ASSERT_TRUE(IniSectionReplace(gIniFile, "AutoHide", {{"Program1", "New"}, {"Program2", "Two"}}));
    EXPECT_EQ(IniPrivateReadStr(gIniFile, "AutoHide", "Program1", ""), "New");
    EXPECT_EQ(IniPrivateReadStr(gIniFile, "AutoHide", "Program2", ""), "Two");
    EXPECT_EQ(IniPrivateReadStr(gIniFile, "AutoHide", "Other", "<none>"), "<none>");
    // Everything else stays as it was, line for line.
    const std::string text = readIni();
    // rfind with position 0 can match just at the start, which makes this a test of how the file
    // begins.
    EXPECT_EQ(text.rfind("; settings\r\n[Options]\r\nAlwaysOnTop=0\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("[Settings]\r\nWinMain=1, 2, 3, 4\r\n"), std::string::npos) << text;
    EXPECT_EQ(testing::hiddenFiles(dir), 0);
}

TEST_F(IniSectionReplaceTest, AMissingFileIsCreatedOnlyWhenThereIsSomethingToWrite) {
    // No entries and no file is a success with nothing to do, so an empty list does not leave an
    // empty settings file behind.
    ASSERT_TRUE(IniSectionReplace(gIniFile, "AutoHide", {}));
    EXPECT_FALSE(std::filesystem::exists(gIniFile));
    ASSERT_TRUE(IniSectionReplace(gIniFile, "AutoHide", {{"Program1", "Notepad"}}));
    EXPECT_EQ(IniPrivateReadStr(gIniFile, "AutoHide", "Program1", ""), "Notepad");
}

TEST_F(IniSectionReplaceTest, RefusesWithoutTouchingTheFile) {
    const std::string ini = "[AutoHide]\r\nProgram1=Notepad\r\n";
    // Such entries would read back as something else: "Program=1" as the key Program with the
    // value "1=A", "[Program1" like a section header, and the line break would add a Program3
    // entry. In the first case Program1 is valid, yet it is not written either.
    const std::vector<std::pair<const char*, std::vector<std::pair<std::string, std::string>>>> cases = {
        {"line break in a value", {{"Program1", "A"}, {"Program2", "B\r\nProgram3=C"}}},
        {"empty key", {{"", "A"}}},
        {"key with =", {{"Program=1", "A"}}},
        {"key starting with [", {{"[Program1", "A"}}},
    };
    for (const auto& [name, entries] : cases) {
        writeIni(ini);
        EXPECT_FALSE(IniSectionReplace(gIniFile, "AutoHide", entries)) << name;
        EXPECT_EQ(readIni(), ini) << name;
    }
    // An empty section name is refused as well, even with a valid entry.
    EXPECT_FALSE(IniSectionReplace(gIniFile, "", {{"Program1", "A"}}));
    EXPECT_EQ(readIni(), ini);
    EXPECT_TRUE(boxes().empty()) << "a refusal is a result, not an error";
}

}  // namespace
}  // namespace wendrix
