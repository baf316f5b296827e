/*
 * Checks the ranges, odds and repeatability of the random helpers by drawing many times. The
 * fixture reseeds the shared generator for each test, so the draws do not depend on which tests
 * ran before, and the statistical checks give the same result on each run.
 */
#include <gtest/gtest.h>

#include <set>

#include "util/Rand.h"

namespace {

class RandTest : public ::testing::Test {
  protected:
    RandTest() { Rand::Seed(12345); }
};

TEST_F(RandTest, IntsStayInTheirHalfOpenRange) {
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = Rand::GetInt(3, 7);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 7);
        seen.insert(v);
    }
    // All four values have to turn up, which also catches a range that is too narrow. An empty
    // range, as in the next line, gives its lower bound.
    EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6}));
    EXPECT_EQ(Rand::GetInt(5, 5), 5);
    EXPECT_EQ(Rand::GetInt(0), 0);
    IntRange range{1, 3};
    for (int i = 0; i < 200; ++i) ASSERT_NE(range.randomValue(), 3);
}

TEST_F(RandTest, FloatsStayInRange) {
    for (int i = 0; i < 2000; ++i) {
        const float f = Rand::GetFloat();
        ASSERT_GE(f, 0.f);
        ASSERT_LT(f, 1.f);
        const float r = FloatRange{-2.f, 2.f}.randomValue();
        ASSERT_GE(r, -2.f);
        ASSERT_LT(r, 2.f);
    }
}

TEST_F(RandTest, OddsAreClampedToOneToFifty) {
    static constexpr int draws = 20000;
    auto rate = [](int odds) {
        int hits = 0;
        for (int i = 0; i < draws; ++i) hits += Rand::GetBool(odds) ? 1 : 0;
        return static_cast<double>(hits) / draws;
    };
    // The odds are percentages. With 20000 draws the standard deviation is about 0.0007 at 1
    // percent and 0.0035 at 50, so the tolerances are more than five times as wide.
    EXPECT_NEAR(rate(0), 0.01, 0.005);  // at least 1
    EXPECT_NEAR(rate(20), 0.20, 0.02);
    EXPECT_NEAR(rate(100), 0.50, 0.02);  // at most 50
    EXPECT_NEAR(rate(-5), 0.01, 0.005);
}

TEST_F(RandTest, SameSeedSameSequence) {
    Rand::Seed(7);
    const std::vector<int> first = Rand::GetIntArray(10, 0, 1000);
    Rand::Seed(7);
    EXPECT_EQ(Rand::GetIntArray(10, 0, 1000), first);
    EXPECT_EQ(first.size(), 10u);
}

TEST_F(RandTest, FromArray) {
    const std::vector<std::string> names{"red", "green"};
    for (int i = 0; i < 50; ++i) {
        const std::string n = Rand::GetFromArray(names);
        ASSERT_TRUE(n == "red" || n == "green");
    }
    // An empty array has nothing to pick from and gives a default value, 0 for int.
    EXPECT_EQ(Rand::GetFromArray(std::vector<int>{}), 0);
}

}  // namespace
