// The About box: its design, what Load fills in, closing it, and a Load that fails.
#include <gtest/gtest.h>

#include "core/app.h"
#include "platform/errors/faults.h"
#include "support/desktop_fixture.h"
#include "ui/about/app_icon.h"
#include "ui/about/frm_about.h"
#include "ui/main/frm_main.h"

namespace wendrix {
namespace {

// The texts the box showed: its caption and its labels from the title down.
struct Texts {
    // The tests fill these by position and all are strings, so a changed order would still compile
    // and compare the wrong labels.
    std::string caption, title, version, api, copyright, trademark;
    bool operator==(const Texts&) const = default;
};
// Google Test prints a failed comparison through this operator; without it the values would appear
// as raw bytes.
std::ostream& operator<<(std::ostream& out, const Texts& t) {
    return out << t.caption << " | " << t.title << " | " << t.version << " | " << t.api << " | "
               << t.copyright << " | " << t.trademark;
}

// What the box showed while it was open.
struct Seen {
    Texts texts;
    // Empty when the box shows no icon.
    std::optional<Picture> icon;
    int left = 0, top = 0;
};

class AboutTest : public testing::DesktopTest {
protected:
    // Opens the box; `user` plays the user while it is open (none: it is closed unseen).
    Seen showAbout(std::function<void(FrmAboutApp&)> user = nullptr) {
        // Stays at its defaults, with empty texts and no icon, if the box never opens.
        Seen seen;
        // The script holds references to this call's locals, so it is valid only until showAbout
        // returns. Each call replaces it before opening the box.
        ui->modalScripts["frmAboutApp"] = [&](Form& form) {
            // Throws std::bad_cast if another kind of form opens under this name.
            auto& box = dynamic_cast<FrmAboutApp&>(form);
            // Copied before the user's part runs, so that part may close the box without
            // disturbing what is returned.
            seen = Seen{{box.caption(), box.lblTitle.caption(), box.lblVersion.caption(),
                         box.lblAPI.caption(), box.lblCopyright.caption(),
                         box.lblTrademark.caption()},
                        box.imgAppIcon.picture(), box.left(), box.top()};
            if (user) user(box);
        };
        ShowAboutBox();
        return seen;
    }
};

// What the running program is: the label names its own word size.
const std::string kWordSize = sizeof(void*) == 8 ? "(64-bit)" : "(32-bit)";

// Two missing pictures do not count as the same: a true result also proves that both exist.
bool samePixels(const std::optional<Picture>& a, const std::optional<Picture>& b) {
    return a && b && a->width == b->width && a->height == b->height && a->pixels == b->pixels;
}

TEST_F(AboutTest, Design) {
    // Only constructed, never loaded, so the values below are those of the design and not what
    // Load fills in.
    FrmAboutApp box;
    EXPECT_EQ(box.name(), "frmAboutApp");
    EXPECT_EQ(box.caption(), "About");
    EXPECT_EQ(box.borderStyle(), Form::Border::FixedToolWindow);
    EXPECT_FALSE(box.minButton);
    EXPECT_FALSE(box.maxButton);
    EXPECT_FALSE(box.showInTaskbar);
    EXPECT_EQ(box.startUpPosition, Form::StartUp::CenterOwner);
    EXPECT_EQ(box.clientWidth(), 5670);
    EXPECT_EQ(box.clientHeight(), 1935);
    EXPECT_TRUE(box.bold);

    // The entries refer to the controls of box itself. lblAPI shares the row of lblVersion and
    // lies inside its width: 4800 to 5295 within 1320 to 5415.
    const struct {
        Control& control;
        int left, top, width, height;
        bool bold;
    } controls[] = {
        {box.imgAppIcon, 240, 240, 855, 855, false},
        {box.lblTitle, 1320, 240, 4095, 255, true},
        {box.lblVersion, 1320, 480, 4095, 255, true},
        {box.lblAPI, 4800, 480, 495, 255, false},
        {box.lblCopyright, 1320, 720, 4095, 255, false},
        {box.lblTrademark, 1320, 960, 4095, 255, false},
        {box.cmdOK, 2280, 1440, 1335, 375, false},
    };
    for (const auto& c : controls) {
        EXPECT_EQ(c.control.left(), c.left) << c.control.name();
        EXPECT_EQ(c.control.top(), c.top) << c.control.name();
        EXPECT_EQ(c.control.width(), c.width) << c.control.name();
        EXPECT_EQ(c.control.height(), c.height) << c.control.name();
        EXPECT_EQ(c.control.bold(), c.bold) << c.control.name();
    }
    // These placeholders are what a user sees when Load stops early, as
    // LoadErrorLeavesTheRestAtTheDesignTexts checks.
    EXPECT_EQ(box.lblTitle.caption(), "title");
    EXPECT_EQ(box.lblVersion.caption(), "version");
    // Has its final text before Load, so it is right even when the first step of Load fails.
    EXPECT_EQ(box.lblAPI.caption(), kWordSize);
    EXPECT_EQ(box.lblCopyright.caption(), "copyright");
    EXPECT_EQ(box.lblTrademark.caption(), "trademark");
    EXPECT_TRUE(box.imgAppIcon.stretch());
    EXPECT_EQ(box.imgAppIcon.toolTipText(), "Shhh, I'm hiding!");
    EXPECT_EQ(box.cmdOK.caption(), "OK");
    // Being both default and cancel button is what lets Enter and Esc close the box.
    EXPECT_TRUE(box.cmdOK.isDefault());
    EXPECT_TRUE(box.cmdOK.isCancel());
    EXPECT_EQ(box.cmdOK.backColour, std::optional<Colour>(0xC0C0C0));
}

TEST(ProgramIcon, ThirtyTwoPixelsSquareWithClearCornersOnTheDialogFace) {
    const auto icon = ProgramIcon();
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(icon->width, 32);
    EXPECT_EQ(icon->height, 32);
    // Fatal, because the reads below index into these 1024 pixels.
    ASSERT_EQ(icon->pixels.size(), 32u * 32u);
    // The clear corner already carries the face colour, so the picture is drawn as it is, with no
    // blending left to do.
    EXPECT_EQ(icon->at(0, 0), rgb(240, 240, 240));    // a clear corner
    EXPECT_EQ(icon->at(1, 16), rgb(0x1E, 0x5A, 0x8E));  // the tile's edge, opaque
    EXPECT_EQ(icon->at(16, 7), rgb(0xF2, 0x9E, 0x38));  // the title bar
}

TEST_F(AboutTest, LoadShowsTheApplicationBesideTheMainWindowsIcon) {
    start();
    FrmMain& main = *mainWindow();
    main.move(3000, 2400, 6000, 4000);
    // Fixes what the main window's icon is, so the comparison further down also ties the box to
    // the program's icon.
    ASSERT_TRUE(samePixels(main.icon(), ProgramIcon()));

    const Seen seen = showAbout();
    EXPECT_EQ(seen.texts, (Texts{"About Ketravo Wendrix", "Ketravo Wendrix", "Version 1.30",
                                 kWordSize, "Copyright line", "Trademark line"}));
    EXPECT_TRUE(samePixels(seen.icon, main.icon()));
    // Centred on the main window.
    FrmAboutApp sized;
    // The outer width comes from an unopened form of the same design. Were it 5700, the left edge
    // would be 3000 + (6000 - 5700) / 2 = 3150.
    EXPECT_EQ(seen.left, 3000 + (6000 - sized.width()) / 2);
    EXPECT_EQ(seen.top, 2400 + (4000 - sized.height()) / 2);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(AboutTest, EachShowingReadsTheValuesAnew) {
    // A revision of 0 is left off, so 1, 30, 0 gives "1.30", while a minor number of 0 stays, as
    // in "2.0.11". Nothing is padded: 1, 5, 0 gives "1.5".
    const struct {
        int major, minor, revision;
        const char* text;
    } versions[] = {
        {1, 30, 0, "Version 1.30"},
        {1, 30, 2, "Version 1.30.2"},
        {1, 5, 0, "Version 1.5"},
        {2, 0, 11, "Version 2.0.11"},
    };
    for (const auto& v : versions) {
        App().major = v.major;
        App().minor = v.minor;
        App().revision = v.revision;
        App().legalCopyright = std::string("Copyright ") + v.text;
        const Seen seen = showAbout();
        EXPECT_EQ(seen.texts.version, v.text);
        EXPECT_EQ(seen.texts.copyright, std::string("Copyright ") + v.text);
    }
}

TEST_F(AboutTest, OkEnterAndEscCloseTheBox) {
    const std::pair<const char*, std::function<void(FrmAboutApp&)>> ways[] = {
        {"OK", [](FrmAboutApp& box) { box.cmdOK.userClick(); }},
        {"Enter", [](FrmAboutApp& box) { EXPECT_TRUE(box.userKey(kKeyReturn)); }},
        {"Esc", [](FrmAboutApp& box) { EXPECT_TRUE(box.userKey(kKeyEscape)); }},
    };
    for (const auto& [way, close] : ways) {
        bool closed = false;
        HWND window = 0;
        // Named in the capture: a structured binding cannot be captured implicitly before C++23.
        showAbout([&, &close = close](FrmAboutApp& box) {
            window = box.hWnd();
            ASSERT_TRUE(box.isLoaded());
            close(box);
            closed = !box.isLoaded();
        });
        EXPECT_TRUE(closed) << way;
        EXPECT_NE(window, 0u);
        EXPECT_EQ(desk->window(window), nullptr) << way;  // its window is gone
    }
}

TEST_F(AboutTest, WithoutAMainWindowItHasNoIconAndSitsMidScreen) {
    // There is no start() before this, so no main window exists to lend an icon or a position.
    const Seen seen = showAbout();
    EXPECT_FALSE(seen.icon.has_value());
    FrmAboutApp sized;
    EXPECT_EQ(seen.left, (ui->screenInfo.widthTwips - sized.width()) / 2);
    EXPECT_EQ(seen.top, (ui->screenInfo.heightTwips - sized.height()) / 2);
    EXPECT_EQ(seen.texts.title, "Ketravo Wendrix");
}

// A failure while loading is reported; the steps after it do not run and their labels keep
// their design texts, and the box is shown all the same.
TEST_F(AboutTest, LoadErrorLeavesTheRestAtTheDesignTexts) {
    start();
    // Each row lets one more step through. With 2 reads passed, the caption and title are set and
    // the third read fails, so the version keeps its design text. The icon is there from that row
    // on, so it is set after the second read and before the third.
    const struct {
        int readsBeforeTheFault;  // the application object is read once in each step
        Texts expected;
        bool icon;
    } cases[] = {
        {0, {"About", "title", "version", kWordSize, "copyright", "trademark"}, false},
        {1, {"About Ketravo Wendrix", "title", "version", kWordSize, "copyright", "trademark"}, false},
        {2, {"About Ketravo Wendrix", "Ketravo Wendrix", "version", kWordSize, "copyright", "trademark"}, true},
        {3, {"About Ketravo Wendrix", "Ketravo Wendrix", "Version 1.30", kWordSize, "copyright", "trademark"}, true},
        {4, {"About Ketravo Wendrix", "Ketravo Wendrix", "Version 1.30", kWordSize, "Copyright line", "trademark"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.readsBeforeTheFault);
        clearBoxes();
        // Fails once, after letting the given number of reads pass.
        faults::arm("AppInfo", 7, "Out of memory", 1, c.readsBeforeTheFault);
        // Set from inside the box, so it proves that the box opened in spite of the failed Load.
        bool shown = false;
        const Seen seen = showAbout([&](FrmAboutApp&) { shown = true; });
        // Disarmed before the checks, so a fault that was not used up cannot reach the next case.
        faults::clear();
        EXPECT_TRUE(shown);
        EXPECT_EQ(seen.texts, c.expected);
        EXPECT_EQ(seen.icon.has_value(), c.icon);
        // Exactly one report: Load stops at the failed step instead of failing again in the later
        // ones.
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_NE(boxes()[0].text.find("\"Out of memory\", error number 7"), std::string::npos);
        EXPECT_NE(boxes()[0].text.find("Module: about\rProcedure: Form_Load\r"), std::string::npos);
    }
}

}  // namespace
}  // namespace wendrix
