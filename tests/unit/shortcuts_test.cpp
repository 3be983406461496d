// The global keys and the program in the background, headless on the sim desktop: how a key
// is written, the Keyboard Shortcuts dialog and what it saves, what a pressed key does, and a
// main window whose close leaves the program running only when asked to.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/app.h"
#include "platform/os/global_keys.h"
#include "platform/winsys/win_constants.h"
#include "settings/ini.h"
#include "support/desktop_fixture.h"
#include "ui/main/frm_main.h"
#include "ui/shortcuts/frm_keyboard_shortcuts.h"
#include "ui/shortcuts/shortcut_keys.h"
#include "ui/shortcuts/shortcuts_run.h"
#include "ui/tray/tray_menu.h"
#include "platform/forms/tray_icon.h"

namespace wendrix {
namespace {

TEST(KeyChord, WrittenAndReadBack) {
    const struct {
        const char* text;
        std::optional<KeyChord> chord;
        const char* written;
    } cases[] = {
        {"Ctrl+Alt+H", KeyChord{kModControl | kModAlt, 'H'}, "Ctrl+Alt+H"},
        {" alt + ctrl + h ", KeyChord{kModControl | kModAlt, 'H'}, "Ctrl+Alt+H"},
        {"Win+Shift+F12", KeyChord{kModWin | kModShift, 0x7B}, "Shift+Super+F12"},
        {"Super+1", KeyChord{kModWin, '1'}, "Super+1"},
        {"Control+PageDown", KeyChord{kModControl, 0x22}, "Ctrl+PageDown"},
        {"", KeyChord{}, ""},
        {"H", std::nullopt, ""},            // no modifier: every program's letter
        {"Shift+H", std::nullopt, ""},      // Shift alone is typing
        {"Ctrl+Ctrl+H", std::nullopt, ""},
        {"Ctrl+", std::nullopt, ""},
        {"Ctrl+F25", std::nullopt, ""},
        {"Ctrl+Alt+Ä", std::nullopt, ""},
        {"Hyper+H", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto chord = ParseKeyChord(c.text);
        ASSERT_EQ(chord.has_value(), c.chord.has_value());
        if (!chord) continue;
        EXPECT_EQ(*chord, *c.chord);
        EXPECT_EQ(KeyChordText(*chord), c.written);
    }
}

// The platform's keys as a test sees them: what was grabbed, and a key another program has.
class RecordedKeys : public GlobalKeys {
public:
    const char* name() const override { return "recorded"; }
    std::string grab(int id, const KeyChord& chord) override {
        if (chord == taken) return "another program has taken the key";
        grabbed[id] = chord;
        return {};
    }
    void releaseAll() override { grabbed.clear(); }
    std::map<int, KeyChord> grabbed;
    KeyChord taken{kModControl | kModAlt, 'T'};
};

class ShortcutsTest : public testing::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        keys = std::make_shared<RecordedKeys>();
        setGlobalKeys(keys);
    }
    MenuItem& optionsItem(const std::string& name) {
        for (const auto& item : mainWindow()->mnuOptions.items())
            if (item->name() == name) return *item;
        throw std::runtime_error("no menu item " + name);
    }
    // Opens the dialog from the menu, types the keys given (by line) and presses OK.
    void setKeys(const std::map<int, std::string>& typed) {
        ui->modalScripts["frmKeyboardShortcuts"] = [typed](Form& form) {
            auto& dialog = static_cast<FrmKeyboardShortcuts&>(form);
            ASSERT_EQ(openKeyboardShortcuts(), &dialog);
            for (const auto& [line, text] : typed) dialog.cboKey[static_cast<size_t>(line)]->userEdit(text);
            dialog.cmdOK.userClick();
            if (dialog.isLoaded()) dialog.cmdCancel.userClick();
        };
        optionsItem("mnuOptionsKeyboardShortcuts").userClick();
    }
    std::shared_ptr<RecordedKeys> keys;
};

TEST_F(ShortcutsTest, WithNoneSetTheSettingsFileAndTheKeysAreAsBefore) {
    writeIni("[Options]\r\nSaveSettings=0\r\n");
    start();
    ASSERT_NE(mainWindow(), nullptr);
    setKeys({});  // OK with every line empty
    mainWindow()->mnuFileExit.userClick();
    EXPECT_EQ(readIni(), "[Options]\r\nSaveSettings=0\r\n");
    EXPECT_TRUE(keys->grabbed.empty());
    EXPECT_EQ(exitCalls, 1);
}

TEST_F(ShortcutsTest, TheDialogSavesTheKeysRegistersThemAndSaysWhichAreTaken) {
    start();
    setKeys({{0, "ctrl+alt+h"}, {1, "Ctrl+Alt+T"}, {3, "Super+L"}});
    EXPECT_EQ(IniPrivateReadStr(gIniFile, "Shortcuts", "HideActive", ""), "Ctrl+Alt+H");
    EXPECT_EQ(IniPrivateReadStr(gIniFile, "Shortcuts", "UnhideLast", ""), "Ctrl+Alt+T");
    EXPECT_EQ(IniPrivateReadStr(gIniFile, "Shortcuts", "UnhideAll", "(absent)"), "(absent)");
    EXPECT_EQ(IniPrivateReadStr(gIniFile, "Shortcuts", "ShowHiddenList", ""), "Super+L");
    EXPECT_EQ(keys->grabbed.size(), 2u);
    EXPECT_EQ(keys->grabbed[static_cast<int>(ShortcutAction::HideActive)], (KeyChord{kModControl | kModAlt, 'H'}));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "These keyboard shortcuts could not be registered and do nothing:\r\n"
                               "Ctrl+Alt+T: another program has taken the key");
    clearBoxes();

    // A key emptied is removed from the file; a wrong or doubled one keeps the dialog open.
    setKeys({{1, ""}, {2, "Ctrl+Q+"}});
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].text.find("\"Ctrl+Q+\" is not a key"), std::string::npos);
    EXPECT_EQ(IniPrivateReadStr(gIniFile, "Shortcuts", "UnhideLast", ""), "Ctrl+Alt+T");  // nothing saved
    clearBoxes();
    setKeys({{1, "Super+L"}});
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "Super+L is set twice; a key can do one thing.");
    clearBoxes();
    setKeys({{1, ""}});
    EXPECT_EQ(IniPrivateReadStr(gIniFile, "Shortcuts", "UnhideLast", "(absent)"), "(absent)");
    EXPECT_TRUE(boxes().empty());
}

TEST_F(ShortcutsTest, APressedKeyHidesTheActiveWindowAndTheMainWindowsListFollows) {
    writeIni("[Shortcuts]\r\nHideActive=Ctrl+Alt+H\r\nUnhideAll=Ctrl+Alt+A\r\n");
    const HWND editor = desk->addWindow("Editor");
    const HWND mail = desk->addWindow("Mail", false);
    start();
    ASSERT_EQ(keys->grabbed.size(), 2u);
    desk->setFocus(editor);
    keys->pressed(static_cast<int>(ShortcutAction::HideActive));
    EXPECT_FALSE(desk->IsWindowVisible(editor));
    EXPECT_EQ(titles(mainWindow()->lstTaskList), std::vector<std::string>{});
    keys->pressed(static_cast<int>(ShortcutAction::UnhideAll));
    EXPECT_TRUE(desk->IsWindowVisible(editor));
    EXPECT_TRUE(desk->IsWindowVisible(mail));
    EXPECT_EQ(titles(mainWindow()->lstTaskList), (std::vector<std::string>{"Editor", "Mail"}));
}

TEST_F(ShortcutsTest, InTheBackgroundTheCloseBoxKeepsTheProgramAndExitEndsIt) {
    SetStartedInBackground(true);
    start();
    EXPECT_EQ(mainWindow(), nullptr);  // no window at the start
    ShowMainWindow();
    ASSERT_NE(mainWindow(), nullptr);
    mainWindow()->userClose();
    EXPECT_EQ(mainWindow(), nullptr);
    EXPECT_EQ(exitCalls, 0);
    ShowMainWindow();  // a second start asked for it
    ASSERT_NE(mainWindow(), nullptr);
    mainWindow()->mnuFileExit.userClick();
    EXPECT_EQ(exitCalls, 1);
}

// A signal or the session's end is an end nobody waits on: it ends a program in the
// background too, window or none.
TEST_F(ShortcutsTest, AnUnattendedEndEndsTheProgramInTheBackground) {
    SetStartedInBackground(true);
    start();
    ASSERT_EQ(mainWindow(), nullptr);
    AppExitUnattended();
    EXPECT_EQ(exitCalls, 1);
}

TEST_F(ShortcutsTest, RunInBackgroundIsAnOptionOfTheMenuKeptInTheFile) {
    start();
    MenuItem& background = optionsItem("mnuOptionsRunInBackground");
    EXPECT_FALSE(background.checked());
    background.userClick();
    EXPECT_EQ(IniPrivateReadStr(gIniFile, "Options", "RunInBackground", ""), "1");
    mainWindow()->userClose();
    EXPECT_EQ(exitCalls, 0);
    ShowMainWindow();
    optionsItem("mnuOptionsRunInBackground").userClick();
    EXPECT_EQ(IniPrivateReadStr(gIniFile, "Options", "RunInBackground", ""), "0");
    mainWindow()->userClose();
    EXPECT_EQ(exitCalls, 1);
}

TEST_F(ShortcutsTest, ADesktopWithoutGlobalKeysSaysSoInsteadOfDroppingThem) {
    setGlobalKeys(nullptr);
    writeIni("[Shortcuts]\r\nHideActive=Super+H\r\n");
    start();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].text.find("these keyboard shortcuts do nothing:\r\nSuper+H"), std::string::npos);
    EXPECT_NE(boxes()[0].text.find("wendrix --hide-active"), std::string::npos);
}

class RecordedTray : public TrayIcon {
public:
    bool available() override { return hasTray; }
    void show(const std::optional<Picture>&, const std::string& tip, std::function<std::vector<TrayMenuItem>()> m) override {
        toolTip = tip;
        menu = std::move(m);
        visible = true;
    }
    void hide() override { visible = false; }
    bool shown() const override { return visible; }
    void popUpAtPointer(const std::vector<TrayMenuItem>& items) override { popup = items; }
    std::vector<TrayMenuItem> popup;
    bool hasTray = true, visible = false;
    std::string toolTip;
    std::function<std::vector<TrayMenuItem>()> menu;
    std::vector<std::string> captions() {
        std::vector<std::string> out;
        for (const TrayMenuItem& item : menu()) out.push_back(item.caption);
        return out;
    }
    void click(const std::string& caption) {
        for (const TrayMenuItem& item : menu())
            if (item.caption == caption && item.onClick) return item.onClick();
        FAIL() << "no item " << caption;
    }
};

TEST_F(ShortcutsTest, TheTrayMenuListsTheHiddenWindowsAndRestoresTheOneChosen) {
    auto tray = std::make_shared<RecordedTray>();
    setTrayIcon(tray);
    const HWND notes = desk->addWindow("Notes & Plans", false);
    const HWND mail = desk->addWindow("Mail", false);
    start();
    EXPECT_FALSE(tray->visible);  // off until asked for
    optionsItem("mnuOptionsShowTrayIcon").userClick();
    EXPECT_EQ(IniPrivateReadStr(gIniFile, "Options", "ShowTrayIcon", ""), "1");
    ASSERT_TRUE(tray->visible);
    EXPECT_EQ(tray->toolTip, "Ketravo Wendrix");
    EXPECT_EQ(tray->captions(), (std::vector<std::string>{"Mail", "Notes && Plans", "-", "&Unhide All",
                                                          "&Show Ketravo Wendrix", "-", "E&xit"}));
    tray->click("Notes && Plans");
    EXPECT_TRUE(desk->IsWindowVisible(notes));
    EXPECT_FALSE(desk->IsWindowVisible(mail));
    tray->click("&Unhide All");
    EXPECT_TRUE(desk->IsWindowVisible(mail));
    EXPECT_EQ(tray->captions().front(), "(no hidden windows)");
    tray->click("E&xit");
    EXPECT_EQ(exitCalls, 1);
}

TEST_F(ShortcutsTest, WithoutATrayTheOptionSaysSo) {
    auto tray = std::make_shared<RecordedTray>();
    tray->hasTray = false;
    setTrayIcon(tray);
    start();
    MenuItem& item = optionsItem("mnuOptionsShowTrayIcon");
    EXPECT_EQ(item.caption(), "Show Tray &Icon (this desktop has no tray)");
    EXPECT_FALSE(item.enabled());
}

TEST_F(ShortcutsTest, TheHiddenListKeyPopsUpTheHiddenWindowsOrElseTheHiddenView) {
    writeIni("[Shortcuts]\r\nShowHiddenList=Ctrl+Alt+L\r\n");
    const HWND notes = desk->addWindow("Notes", false);
    auto tray = std::make_shared<RecordedTray>();
    setTrayIcon(tray);
    start();
    keys->pressed(static_cast<int>(ShortcutAction::ShowHiddenList));
    ASSERT_EQ(tray->popup.size(), 1u);
    EXPECT_EQ(tray->popup[0].caption, "Notes");
    tray->popup[0].onClick();
    EXPECT_TRUE(desk->IsWindowVisible(notes));

    setTrayIcon(nullptr);  // a renderer without popups: the main window's hidden view
    mainWindow()->mnuViewVisibleTasks.userClick();
    keys->pressed(static_cast<int>(ShortcutAction::ShowHiddenList));
    EXPECT_TRUE(mainWindow()->mnuViewHiddenTasks.checked());
}

TEST_F(ShortcutsTest, UnhideAllAndTheTrayLeaveAloneHiddenWindowsThatNeverAreTasks) {
    auto tray = std::make_shared<RecordedTray>();
    setTrayIcon(tray);
    const HWND ime = desk->addWindow("Default IME", false, "IME");
    desk->window(ime)->style = WS_POPUP | WS_DISABLED;
    const HWND tip = desk->addWindow("Tool tip", false);
    desk->window(tip)->exStyle = WS_EX_TOOLWINDOW;
    const HWND owner = desk->addWindow("Editor");
    const HWND dialog = desk->addWindow("Find", false);
    desk->window(dialog)->owner = owner;
    const HWND mail = desk->addWindow("Mail", false);
    writeIni("[Options]\r\nShowTrayIcon=1\r\n[Shortcuts]\r\nUnhideAll=Ctrl+Alt+A\r\n");
    start();
    ASSERT_TRUE(tray->visible);
    EXPECT_EQ(tray->captions().front(), "Mail");
    EXPECT_EQ(tray->captions().at(1), "-");
    keys->pressed(static_cast<int>(ShortcutAction::UnhideAll));
    EXPECT_TRUE(desk->IsWindowVisible(mail));
    for (HWND left : {ime, tip, dialog}) EXPECT_FALSE(desk->IsWindowVisible(left));
}

}  // namespace
}  // namespace wendrix
