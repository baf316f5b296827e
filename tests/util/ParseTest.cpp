/*
 * Checks number parsing with a fallback, and splitting text into typed lists. Outer spaces are
 * ignored, but the rest must be a complete number in range, or the caller's default comes back,
 * which is 0 in the calls that give none. When a list is split, a bad item gets a default of its
 * own and the other items are kept.
 */
#include <gtest/gtest.h>

#include "util/Parse.h"

namespace {

TEST(Parse, IntegersFallBackWhenNotANumber) {
    EXPECT_EQ(util::ParseToInt("42"), 42);
    EXPECT_EQ(util::ParseToInt("  -7 "), -7);
    EXPECT_EQ(util::ParseToInt("+8"), 8);
    // A fraction is refused as a whole, not cut to 4.
    EXPECT_EQ(util::ParseToInt("4.5", -1), -1);
    EXPECT_EQ(util::ParseToInt("abc", -1), -1);
    EXPECT_EQ(util::ParseToInt("", -1), -1);
    EXPECT_EQ(util::ParseToInt("+-3", -1), -1);
    EXPECT_EQ(util::ParseToInt("99999999999", -1), -1);  // out of range
}

TEST(Parse, RealNumbers) {
    EXPECT_DOUBLE_EQ(util::ParseToDouble("3.25"), 3.25);
    EXPECT_DOUBLE_EQ(util::ParseToDouble(" -0.5 "), -0.5);
    // Commas are read as digit grouping and skipped.
    EXPECT_DOUBLE_EQ(util::ParseToDouble("1,234.5"), 1234.5);
    EXPECT_DOUBLE_EQ(util::ParseToDouble("1e3"), 1000);
    EXPECT_DOUBLE_EQ(util::ParseToDouble(".5"), 0.5);
    EXPECT_DOUBLE_EQ(util::ParseToDouble("12abc", 9), 9);
    EXPECT_DOUBLE_EQ(util::ParseToDouble("1e", 9), 9);
    EXPECT_FLOAT_EQ(util::ParseToFloat("2.5"), 2.5f);
    // 1e300 fits a double but not a float, so the fallback is returned rather than infinity.
    EXPECT_FLOAT_EQ(util::ParseToFloat("1e300", 7), 7);  // beyond a float
    EXPECT_DOUBLE_EQ(StringExtensions::Parse("12.5"), 12.5);
    EXPECT_DOUBLE_EQ(StringExtensions::Parse("twelve"), 0);
}

TEST(Parse, Splits) {
    // Empty pieces are kept, so items hold their positions, and empty text still gives one empty
    // piece.
    EXPECT_EQ(util::SplitToStringArray("a,b,,c", ","), (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(util::SplitToStringArray("", ","), (std::vector<std::string>{""}));
    EXPECT_EQ(util::SplitToStringArray("a::b", "::"), (std::vector<std::string>{"a", "b"}));
    // Case is ignored, and text other than "true" counts as false.
    EXPECT_EQ(util::SplitToBoolArray("true,FALSE,True,yes"), (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(util::SplitToIntArray("1,2,x,-4"), (std::vector<int>{1, 2, 0, -4}));
    EXPECT_EQ(util::SplitToDoubleArray("0.5,2"), (std::vector<double>{0.5, 2}));
}

}  // namespace
