// How a pot is shared: commission, prize places, ties, contests' fixed prizes and rounding in paise.

#include <gtest/gtest.h>

#include "server/game/Prizes.h"

namespace server::game {
namespace {

// Places and prizes are both by seat, and place 0 marks an empty seat. The rule lists commission
// percent, number of winners, percentage shares and fixed prizes. A negative house amount is money
// the house adds.
struct Split {
    const char* name;
    int64_t pot;
    std::array<int, 4> places;
    PrizeRule rule;
    std::array<int64_t, 4> prizes;
    int64_t house;
};

class SplitPotTest : public ::testing::TestWithParam<Split> {};

TEST_P(SplitPotTest, SharesThePoolAndTheHouseKeepsTheRest) {
    const Split& c = GetParam();
    const PrizeSplit split = SplitPot(c.pot, c.places, c.rule);
    EXPECT_EQ(split.prize, c.prizes);
    EXPECT_EQ(split.house, c.house);
    // The sum also holds when the house pays in: for the free contest, -100 + 100 = 0.
    int64_t paid = split.house;
    for (int64_t p : split.prize) paid += p;
    EXPECT_EQ(paid, c.pot) << "every paisa of the pot is accounted for";
}

// A pot of 4000 less 10% leaves 3600, split into 2520 and 1080; tied seconds halve the 1080 into
// 540 each. From 2002 the pool is 1801, two tied firsts get 900 each, and the house keeps 202.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitPotTest,
    ::testing::Values(
        Split{"TwoPlayersOneWinner", 2000, {1, 0, 2, 0}, {10, 1, {100}, {}}, {1800, 0, 0, 0}, 200},
        Split{"FourPlayersTwoWinners", 4000, {3, 1, 2, 4}, {10, 2, {70, 30}, {}}, {0, 2520, 1080, 0}, 400},
        Split{"TiedFirstsShareTheFirstPrize", 2000, {1, 0, 1, 0}, {10, 1, {100}, {}}, {900, 0, 900, 0}, 200},
        Split{"TiedSecondsShareTheSecondPrize", 4000, {1, 2, 2, 4}, {10, 2, {70, 30}, {}}, {2520, 540, 540, 0}, 400},
        Split{"CommissionRoundsForTheHouse", 1001, {1, 2, 3, 4}, {10, 3, {50, 30, 20}, {}}, {450, 270, 180, 0}, 101},
        Split{"OddPaisaOfATieGoesToTheHouse", 2002, {1, 0, 1, 0}, {10, 1, {100}, {}}, {900, 0, 900, 0}, 202},
        Split{"NoCommission", 2000, {2, 0, 1, 0}, {0, 1, {100}, {}}, {0, 0, 2000, 0}, 0},
        Split{"ContestPaysItsFixedPrize", 2000, {1, 0, 2, 0}, {0, 1, {}, {1800}}, {1800, 0, 0, 0}, 200},
        Split{"FreeContestIsToppedUpByTheHouse", 0, {2, 0, 1, 0}, {0, 1, {}, {100}}, {0, 0, 100, 0}, -100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrizePoolTest, IsThePotLessTheCommissionRoundedForThePlayers) {
    EXPECT_EQ(PrizePool(4000, 10), 3600);
    // 90% of 1001 is 900.9, cut to 900, so the fraction goes to the house.
    EXPECT_EQ(PrizePool(1001, 10), 900);
    EXPECT_EQ(PrizePool(1000, 0), 1000);
    EXPECT_EQ(PrizePool(1000, 100), 0);
}

}  // namespace
}  // namespace server::game
