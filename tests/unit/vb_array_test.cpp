// The texts array of the list routines: bounds, ReDim Preserve and subscript errors.
#include <gtest/gtest.h>

#include <climits>

#include "controls/vb_array.h"

namespace wendrix {
namespace {

// Checks an array with a chosen lower bound through its bounds, its elements and its resizing.
// Calls expected to fail run through a helper that turns the thrown RuntimeError into its number,
// or 0 when nothing was thrown, so they can be compared in a table.
LONG errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.description(), "Subscript out of range");
        return e.number();
    }
    return 0;
}

TEST(VbArrayTest, BoundsAndElements) {
    // Both bounds are inclusive: 1 to 3 makes three elements, and a[3] is the last.
    VbArray a(1, 3);
    EXPECT_EQ(a.lBound(), 1);
    EXPECT_EQ(a.uBound(), 3);
    a[3] = "c";
    EXPECT_EQ(a.elements(), (std::vector<std::string>{"", "", "c"}));
    const VbArray b({"x", "y"});
    EXPECT_EQ(b.lBound(), 0);
    EXPECT_EQ(b.uBound(), 1);
    EXPECT_EQ(b[1], "y");
}

TEST(VbArrayTest, OutsideTheBoundsIsSubscriptOutOfRange) {
    VbArray a(1, 3);
    const VbArray none;
    // INT_MIN matters because subtracting the lower bound 1 from it would overflow an int. An
    // array without elements has no bounds to return, so asking for them fails too.
    struct Case { const char* what; std::function<void()> call; } cases[] = {
        {"below", [&] { a[0]; }},
        {"above", [&] { a[4]; }},
        {"far away", [&] { a[INT_MIN]; }},
        {"empty element", [&] { none[0]; }},
        {"empty LBound", [&] { none.lBound(); }},
        {"empty UBound", [&] { none.uBound(); }},
        {"upper below lower", [&] { a.redim(2, 1); }},
        {"preserve with another lower bound", [&] { a.redimPreserve(0, 3); }},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf(c.call), err::kSubscriptOutOfRange) << c.what;
    EXPECT_EQ(a.uBound(), 3);  // a failed resize keeps the array
}

TEST(VbArrayTest, RedimPreserveKeepsWhatRemains) {
    VbArray a({"a", "b", "c"});
    a.redimPreserve(0, 4);
    EXPECT_EQ(a.elements(), (std::vector<std::string>{"a", "b", "c", "", ""}));
    // Shrinking drops texts from the upper end, here indexes 2 to 4.
    a.redimPreserve(0, 1);
    EXPECT_EQ(a.elements(), (std::vector<std::string>{"a", "b"}));
    VbArray none;
    none.redimPreserve(5, 6);  // an array without elements takes any bounds
    EXPECT_EQ(none.lBound(), 5);
    a.redim(0, 1);  // without Preserve the texts go
    EXPECT_EQ(a.elements(), (std::vector<std::string>{"", ""}));
}

}  // namespace
}  // namespace wendrix
