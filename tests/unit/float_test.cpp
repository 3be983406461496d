// Window floating: the topmost band, owners, and raising a form.
#include <gtest/gtest.h>

#include "platform/errors/faults.h"
#include "platform/forms/forms.h"
#include "platform/errors/runtime_error.h"
#include "support/desktop_fixture.h"
#include "system/float.h"

namespace wendrix {
namespace {

// Checks how a form is put in the topmost band, given an owner and raised, by reading the
// simulated desktop's own record of the window. Both forms are loaded in SetUp, before a test asks
// for their handles, and Editor is added last so that another window lies on top. Failures are
// injected into the platform calls: two of the routines report them in an error box, while
// FloatBringToTop lets them through to its caller.
class FloatTest : public testing::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        form.load();
        owner.load();
        desk->addWindow("Editor");
    }
    // Only for a loaded form: the result of the lookup is used without a check for null.
    SimDesktop::Window& sim(const Form& f) { return *desk->window(f.hWnd()); }
    void expectReported(const char* procedure) {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(boxes().size(), 1u) << procedure;
        EXPECT_NE(boxes()[0].text.find("Module: float\r"), std::string::npos);
        EXPECT_NE(boxes()[0].text.find(std::string("Procedure: ") + procedure + "\r"),
                  std::string::npos);
        // Emptied so that the next check in the same test can again expect exactly one box.
        clearBoxes();
    }
    Form form{"frmFloating", "Floating", 3000, 2000};
    Form owner{"frmOwner", "Owner", 3000, 2000};
};

TEST_F(FloatTest, OnDesktopEntersOrLeavesTheBandInPlace) {
    const struct {
        bool topmostBefore;
        // Any nonzero flag enters the band and 0 leaves it. Each direction is also tried on a
        // window already in that state, where nothing may change.
        Flag flag;
    } cases[] = {{false, -1}, {false, 1}, {true, -1}, {true, 0}, {false, 0}};
    for (const auto& c : cases) {
        // Set directly in the simulation, so the starting state does not depend on the routine
        // under test.
        sim(form).topmost = c.topmostBefore;
        sim(form).rect = RECT{40, 50, 340, 250};
        FloatOnDesktop(form, c.flag);
        EXPECT_EQ(sim(form).topmost, c.flag != 0) << c.topmostBefore << " flag " << c.flag;
        EXPECT_EQ(sim(form).rect.left, 40);
        EXPECT_EQ(sim(form).rect.top, 50);
        EXPECT_EQ(sim(form).rect.right, 340);
        EXPECT_EQ(sim(form).rect.bottom, 250);
        EXPECT_TRUE(boxes().empty());
    }
}

TEST_F(FloatTest, OnParentSetsOrClearsTheOwner) {
    FloatOnParent(owner, form, 1);  // any nonzero flag counts
    EXPECT_EQ(sim(form).owner, owner.hWnd());
    FloatOnParent(owner, form, kFalse);
    EXPECT_EQ(sim(form).owner, 0u);
    // The owner is set again first, or the next call would have nothing to clear.
    FloatOnParent(owner, form, kTrue);
    // False leaves no owner whatever form is passed as owner, also one never loaded.
    Form stranger{"frmStranger", "Stranger", 1000, 1000};
    FloatOnParent(stranger, form, kFalse);
    EXPECT_EQ(sim(form).owner, 0u);
}

TEST_F(FloatTest, BringToTopRaisesAndTrapsNothing) {
    // Without this the check after the call could pass though nothing had been raised.
    ASSERT_NE(desk->topWindow(), form.hWnd());
    FloatBringToTop(form);
    EXPECT_EQ(desk->topWindow(), form.hWnd());
    faults::arm("BringWindowToTop");
    EXPECT_THROW(FloatBringToTop(form), RuntimeError);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(FloatTest, ErrorsAreReported) {
    faults::arm("SetWindowPos");
    FloatOnDesktop(form, kTrue);
    expectReported("FloatOnDesktop");
    // A failed call must leave the window as it was, besides being reported.
    EXPECT_FALSE(sim(form).topmost);
    faults::arm("SetWindowWord");
    FloatOnParent(owner, form, kTrue);
    expectReported("FloatOnParent");
    EXPECT_EQ(sim(form).owner, 0u);
}

}  // namespace
}  // namespace wendrix
