// The window-position value: IniFormPositionSave and IniFormPositionLoad on a form model.
#include <gtest/gtest.h>

#include "platform/forms/forms.h"
#include "settings/ini.h"
#include "settings_test_support.h"

namespace wendrix {
namespace {

using Reports = std::vector<std::pair<std::string, LONG>>;

// Drives the saving and loading of a form's rectangle as one profile value holding left, top,
// width and height in twips. The fixture gives the tests a profile file and a form moved to a
// known start rectangle. Load tests store a value, put the form back at the start, load, then
// compare the returned flag, the geometry and, in the main table, the error boxes. Save tests read
// the stored text back, so both directions are held to the same format.
struct Geometry {
    int left, top, width, height;
    bool operator==(const Geometry&) const = default;
};
// Lets a failed comparison print the four numbers instead of raw bytes, in the same order and with
// the same separators as the stored value.
std::ostream& operator<<(std::ostream& os, const Geometry& g) {
    return os << g.left << ", " << g.top << ", " << g.width << ", " << g.height;
}

class SettingsFormPositionTest : public testing::ProfileFilesTest {
protected:
    static Geometry geometry(const Form& f) { return {f.left(), f.top(), f.width(), f.height()}; }

    // The screen is 1024 x 768 pixels at 15 twips a pixel: 15360 x 11520 twips.
    Form form{"frmTest", "Test", 4000, 2000};
    // Centring a form of this size gives 5452, 4372, so a form that stayed at 1000, 1100 can be
    // told from one that was centred.
    const Geometry start{1000, 1100, 4455, 2775};

    void SetUp() override {
        ProfileFilesTest::SetUp();
        form.move(start.left, start.top, start.width, start.height);
    }
    // ASSERT_EQ needs a function returning void, and on failure it leaves only this helper; the
    // calling test goes on.
    void storeValue(const std::string& value) {
        ASSERT_EQ(IniPrivateWrite(file, "Settings", "WinMain", value), kTrue);
    }
};

TEST_F(SettingsFormPositionTest, LoadRestoresCentresOrReports) {
    const Geometry centred{(15360 - 4455) / 2, (11520 - 2775) / 2, 4455, 2775};
    struct Case {
        const char* value;  // null: no key
        Form::Border border;
        Flag result;
        Geometry after;
        Reports reports;
    } cases[] = {
        {nullptr, Form::Border::Sizable, kFalse, centred, {}},
        {"", Form::Border::Sizable, kFalse, centred, {}},
        {"-60, -60, 12000, 9000", Form::Border::Sizable, kFalse, centred, {}},
        {"300, -1, 5000, 3000", Form::Border::Sizable, kFalse, centred, {}},
        {"2715, 2760, 4455, 2775", Form::Border::Sizable, kTrue, {2715, 2760, 4455, 2775}, {}},
        {"300, 200, 5000, 12000", Form::Border::Sizable, kTrue, {300, 200, 5000, 12000}, {}},
        {" 300 ,  200 , 5000, 3000", Form::Border::Sizable, kTrue, {300, 200, 5000, 3000}, {}},
        {"300.5, 201.5, 5000, 3000", Form::Border::Sizable, kTrue, {300, 202, 5000, 3000}, {}},
        // A field that is no number, or beyond any screen (32767 pixels), makes the value no
        // position: centred at the form's size, told to nobody.
        {"300, 200, abc, 3000", Form::Border::Sizable, kFalse, centred, {}},
        {"300, 200, 5000, abc", Form::Border::Sizable, kFalse, centred, {}},
        {"300, 200, 5000", Form::Border::Sizable, kFalse, centred, {}},
        {"300, 200, 5000, 3000, 7", Form::Border::Sizable, kFalse, centred, {}},
        {"abc, def, ghi, jkl", Form::Border::Sizable, kFalse, centred, {}},
        {"abc, 200, 5000, 3000", Form::Border::Sizable, kFalse, centred, {}},
        {"300, , 5000, 3000", Form::Border::Sizable, kFalse, centred, {}},
        {"99999999999, 200, 5000, 3000", Form::Border::Sizable, kFalse, centred, {}},
        {"2147483000, 2147483000, 4455, 2775", Form::Border::Sizable, kFalse, centred, {}},
        {"1500, 1500, 1000000, 1000000", Form::Border::Sizable, kFalse, centred, {}},
        {"1500, 1500, 491520, 3000", Form::Border::Sizable, kFalse, centred, {}},
        {"300, 200, 99999999999999999999, 3000", Form::Border::Sizable, kFalse, centred, {}},
        {"300, 491520, 5000, 3000", Form::Border::FixedSingle, kFalse, centred, {}},
        // A plausible position off every screen present goes onto the nearest one, its size
        // kept where it fits (the screen is 15360 x 11520 twips).
        {"450000, 450000, 4455, 2775", Form::Border::Sizable, kTrue, {15360 - 4455, 11520 - 2775, 4455, 2775}, {}},
        {"40000, 200, 50000, 3000", Form::Border::Sizable, kTrue, {0, 200, 15360, 3000}, {}},
        {"13000, 9000, 4455, 2775", Form::Border::Sizable, kTrue, {15360 - 4455, 11520 - 2775, 4455, 2775}, {}},
        {"11000, 9000, 4455, 2775", Form::Border::Sizable, kTrue, {11000, 9000, 4455, 2775}, {}},  // half on it
        // A form that is not sizable keeps its size.
        {"300, 200, 5000, 12000", Form::Border::FixedSingle, kTrue, {300, 200, 4455, 2775}, {}},
        {"300, 200", Form::Border::FixedDialog, kFalse, start, {{"IniFormPositionLoad", 5}}},
        // Errors before Left and Top are known: reported, and the form stays.
        {"300, 200", Form::Border::Sizable, kFalse, start, {{"IniFormPositionLoad", 5}}},
        {"300", Form::Border::Sizable, kFalse, start, {{"IniFormPositionLoad", 5}}},
    };
    for (const Case& c : cases) {
        const std::string label = c.value ? c.value : "(none)";
        clearBoxes();
        IniKeyRemove(file, "Settings", "WinMain");
        if (c.value) storeValue(c.value);
        form.move(start.left, start.top, start.width, start.height);
        form.setBorderStyle(c.border);
        EXPECT_EQ(IniFormPositionLoad(form, file, "Settings", "WinMain"), c.result) << label;
        EXPECT_EQ(geometry(form), c.after) << label;
        EXPECT_EQ(reports(), c.reports) << label;
    }
}

TEST_F(SettingsFormPositionTest, APositionOnAnyScreenPresentStaysAndOneOffThemAllGoesToTheNearest) {
    // Two screens side by side, the right one lower and smaller.
    ui->screenInfo.screens = {{0, 0, 15360, 11520}, {15360, 1500, 12000, 9000}};
    const struct {
        const char* value;
        Geometry after;
    } cases[] = {
        {"20000, 3000, 4455, 2775", {20000, 3000, 4455, 2775}},          // on the second screen
        {"14000, 3000, 4455, 2775", {14000, 3000, 4455, 2775}},          // across both
        {"20000, 0, 4455, 2775", {20000, 1500, 4455, 2775}},             // mostly above the second
        {"30000, 12000, 4455, 2775", {27360 - 4455, 10500 - 2775, 4455, 2775}},
        {"30000, 3000, 15000, 10000", {15360, 1500, 12000, 9000}},       // larger than it
    };
    for (const auto& c : cases) {
        storeValue(c.value);
        EXPECT_EQ(IniFormPositionLoad(form, file, "Settings", "WinMain"), kTrue) << c.value;
        EXPECT_EQ(geometry(form), c.after) << c.value;
    }
}

TEST_F(SettingsFormPositionTest, ASizeBelowTheLayoutsRoomIsNeitherSavedNorRestored) {
    form.minLayoutWidth = 1900;
    form.minLayoutHeight = 1600;
    const Geometry centred{(15360 - 4455) / 2, (11520 - 2775) / 2, 4455, 2775};
    struct Case {
        const char* value;
        Flag result;
        Geometry after;
    } cases[] = {
        {"300, 200, 15, 15", kFalse, centred},
        {"300, 200, 1899, 3000", kFalse, centred},
        {"300, 200, 5000, 1599", kFalse, centred},
        {"300, 200, 1900, 1600", kTrue, {300, 200, 1900, 1600}},
        {"300, 200, abc, 3000", kFalse, centred},
    };
    for (const Case& c : cases) {
        storeValue(c.value);
        form.move(start.left, start.top, start.width, start.height);
        EXPECT_EQ(IniFormPositionLoad(form, file, "Settings", "WinMain"), c.result) << c.value;
        EXPECT_EQ(geometry(form), c.after) << c.value;
    }

    storeValue("2715, 2760, 4455, 2775");
    for (const Geometry& squeezed : {Geometry{10, 20, 15, 15}, Geometry{10, 20, 1899, 3000}, Geometry{10, 20, 5000, 1599}}) {
        form.move(squeezed.left, squeezed.top, squeezed.width, squeezed.height);
        EXPECT_EQ(IniFormPositionSave(form, file, "Settings", "WinMain"), kFalse) << squeezed;
        EXPECT_EQ(IniPrivateReadStr(file, "Settings", "WinMain", ""), "2715, 2760, 4455, 2775");
    }
    form.move(10, 20, 1900, 1600);
    EXPECT_EQ(IniFormPositionSave(form, file, "Settings", "WinMain"), kTrue);
    EXPECT_EQ(IniPrivateReadStr(file, "Settings", "WinMain", ""), "10, 20, 1900, 1600");
    EXPECT_TRUE(boxes().empty());
}

// The width is 15360 + 4641 = 20001, so left is -4641 / 2 = -2320.5, which must become -2320 and
// not -2321. Top is 8519 / 2 = 4259. No value is stored, so the load takes the centring path.
TEST_F(SettingsFormPositionTest, CentringRoundsTowardZero) {
    const ScreenInfo screen = Screen();
    form.move(0, 0, screen.widthTwips + 4641, 3001);  // wider than the screen
    EXPECT_EQ(IniFormPositionLoad(form, file, "Settings", "WinMain"), kFalse);
    EXPECT_EQ(geometry(form), (Geometry{-2320, (11520 - 3001) / 2, screen.widthTwips + 4641, 3001}));
}

TEST_F(SettingsFormPositionTest, SaveWritesTheValueAndLoadReadsItBack) {
    form.move(2715, 2760, 4455, 2775);
    EXPECT_EQ(IniFormPositionSave(form, file, "Settings", "WinMain"), kTrue);
    EXPECT_EQ(testing::readBytes(file), "[Settings]\r\nWinMain=2715, 2760, 4455, 2775\r\n");

    // A second form with another size shows that the rectangle comes from the file and not from
    // the form that saved it.
    Form other{"frmOther", "Other", 100, 100};
    EXPECT_EQ(IniFormPositionLoad(other, file, "Settings", "WinMain"), kTrue);
    EXPECT_EQ(geometry(other), (Geometry{2715, 2760, 4455, 2775}));

    // Saving does not refuse a negative position, but loading this value would centre the form, as
    // the table of load cases shows.
    form.move(-60, -60, 15480, 11640);  // maximized: saved as it is
    EXPECT_EQ(IniFormPositionSave(form, file, "Settings", "WinMain"), kTrue);
    EXPECT_EQ(IniPrivateReadStr(file, "Settings", "WinMain", ""), "-60, -60, 15480, 11640");
    EXPECT_TRUE(boxes().empty());
}

TEST_F(SettingsFormPositionTest, ARefusedSaveIsFalseAndNotReported) {
    // A folder stands where the file should be, so the write can't succeed. The caller learns of
    // it only through the returned flag.
    std::filesystem::create_directory(dir / "folder.ini");
    EXPECT_EQ(IniFormPositionSave(form, (dir / "folder.ini").string(), "Settings", "WinMain"), kFalse);
    EXPECT_TRUE(boxes().empty());
}

}  // namespace
}  // namespace wendrix
