/*
 * Checks small arithmetic helpers: cutting decimals, range tests, stepping toward a target,
 * interpolation and clamping. The calls do not depend on one another, so a line can be read or
 * changed alone.
 */
#include <gtest/gtest.h>

#include "util/NumberExt.h"

namespace {

TEST(NumberExt, TrimAfterDecimalCutsWithoutRounding) {
    EXPECT_DOUBLE_EQ(util::TrimAfterDecimal(1.239, 2), 1.23);
    EXPECT_DOUBLE_EQ(util::TrimAfterDecimal(1.23, 2), 1.23);  // not 1.22 through 122.999…
    // The cut goes toward zero; rounding down would give -1.24 here.
    EXPECT_DOUBLE_EQ(util::TrimAfterDecimal(-1.239, 2), -1.23);
    EXPECT_DOUBLE_EQ(util::TrimAfterDecimal(5, 3), 5);
    EXPECT_DOUBLE_EQ(util::TrimAfterDecimal(7.99, 0), 7);
}

TEST(NumberExt, IsInBetweenIsInclusiveAndRefusesReversedBounds) {
    EXPECT_TRUE(util::IsInBetween(1, 1, 3));
    EXPECT_TRUE(util::IsInBetween(3, 1, 3));
    EXPECT_FALSE(util::IsInBetween(4, 1, 3));
    // Reversed bounds are not swapped, so even a value lying between them is refused.
    EXPECT_FALSE(util::IsInBetween(2, 3, 1));
    EXPECT_TRUE(util::IsInBetween(2.5, 2.5, 2.5));
    EXPECT_FALSE(util::IsInBetween(2.0, 3.0, 1.0));
    EXPECT_TRUE(NumberExtensions::IsInBetween(1.f, 1.f, 2.f));
    EXPECT_FALSE(NumberExtensions::IsInBetween(2.1f, 1.f, 2.f));
}

TEST(NumberExt, ShiftToStopsAtTheTarget) {
    EXPECT_DOUBLE_EQ(util::ShiftTo(0, 10, 3), 3);
    // A full step would reach 12, so the result stops at 10. The step is given as a positive size
    // in both directions: moving down from 1 by 4 stops at 0.
    EXPECT_DOUBLE_EQ(util::ShiftTo(9, 10, 3), 10);
    EXPECT_DOUBLE_EQ(util::ShiftTo(10, 0, 4), 6);
    EXPECT_DOUBLE_EQ(util::ShiftTo(1, 0, 4), 0);
    EXPECT_DOUBLE_EQ(util::ShiftTo(5, 5, 1), 5);
}

TEST(NumberExt, LerpAndClamp) {
    EXPECT_DOUBLE_EQ(util::Lerp(10, 20, 0.25), 12.5);
    EXPECT_DOUBLE_EQ(util::Lerp(10, 20, 1.5), 25);  // not clamped
    EXPECT_DOUBLE_EQ(util::Clamp(-1, 0, 1), 0);
    EXPECT_DOUBLE_EQ(util::Clamp(2, 0, 1), 1);
    EXPECT_DOUBLE_EQ(util::Clamp(0.5, 0, 1), 0.5);
}

}  // namespace
