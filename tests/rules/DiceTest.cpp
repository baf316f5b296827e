// The dice: the mapping from 32-bit values to faces, the byte handling, and the real generator.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "server/game/rules/CommittedDice.h"
#include "server/game/rules/Dice.h"
#include "server/game/rules/SeededRandom.h"

namespace ludo::rules {
namespace {

constexpr std::uint64_t kK = kValuesPerFace;

static_assert(kK == 715827882);
static_assert(6 * kK == kAcceptBound);
static_assert((std::uint64_t{1} << 32) - kAcceptBound == 4);  // four rejected values

struct FaceCase {
    std::uint32_t value;
    std::optional<int> face;
};

class FaceMapping : public ::testing::TestWithParam<FaceCase> {};

TEST_P(FaceMapping, GivesEachFaceOneInterval) { EXPECT_EQ(FaceFromU32(GetParam().value), GetParam().face); }

INSTANTIATE_TEST_SUITE_P(Bounds, FaceMapping,
                         ::testing::Values(FaceCase{0, 1}, FaceCase{kK - 1, 1}, FaceCase{kK, 2},
                                           FaceCase{2 * kK - 1, 2}, FaceCase{2 * kK, 3}, FaceCase{3 * kK, 4},
                                           FaceCase{4 * kK, 5}, FaceCase{5 * kK - 1, 5}, FaceCase{5 * kK, 6},
                                           FaceCase{6 * kK - 1, 6}, FaceCase{6 * kK, std::nullopt},
                                           FaceCase{0xFFFFFFFEu, std::nullopt}, FaceCase{0xFFFFFFFFu, std::nullopt}));

// Every 32-bit value, in four quarters so that the work spreads over the test runner's jobs. In each
// quarter every face must own exactly the values of its interval [(f - 1) k, f k) that fall in the
// quarter, and the rest must be rejected; as the six intervals have k values each, every face gets
// exactly k of the accepted values.
class EveryValue : public ::testing::TestWithParam<int> {};

TEST_P(EveryValue, MapsToTheFacesInEqualShares) {
    const std::uint64_t begin = std::uint64_t(GetParam()) << 30;
    const std::uint64_t end = begin + (std::uint64_t{1} << 30);
    std::array<std::uint64_t, 7> counts{};  // index 0 = rejected
    for (std::uint64_t v = begin; v < end; ++v) {
        const auto face = FaceFromU32(static_cast<std::uint32_t>(v));
        ++counts[face ? *face : 0];
    }
    auto overlap = [&](std::uint64_t lo, std::uint64_t hi) {
        const std::uint64_t a = std::max(lo, begin), b = std::min(hi, end);
        return b > a ? b - a : 0;
    };
    for (int f = 1; f <= 6; ++f) EXPECT_EQ(counts[f], overlap((f - 1) * kK, f * kK)) << "face " << f;
    EXPECT_EQ(counts[0], overlap(kAcceptBound, std::uint64_t{1} << 32));
}

INSTANTIATE_TEST_SUITE_P(Quarters, EveryValue, ::testing::Range(0, 4));

// Hands out a fixed list of bytes, then zeros; counts its calls.
class ScriptedBytes final : public ByteSource {
  public:
    explicit ScriptedBytes(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    bool Fill(std::span<std::uint8_t> out) override {
        ++calls;
        for (auto& b : out) b = next_ < bytes_.size() ? bytes_[next_++] : 0;
        return true;
    }
    int calls = 0;

  private:
    std::vector<std::uint8_t> bytes_;
    std::size_t next_ = 0;
};

std::vector<std::uint8_t> LittleEndian(std::initializer_list<std::uint32_t> values) {
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t v : values)
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return bytes;
}

TEST(Dice, ReadsLittleEndianValuesAndSkipsTheRejectedOnes) {
    ScriptedBytes bytes(LittleEndian({
        0,
        kK,
        2 * kK + 5,
        3 * kK,
        6 * kK,  // the last is rejected...
        4 * kK,  // ...and the next value is used instead
        0xFFFFFFFFu,
        0xFFFFFFFDu,
        6 * kK - 1,
    }));
    Dice dice(bytes);
    const int faces[] = {dice.NextFace(), dice.NextFace(), dice.NextFace(),
                         dice.NextFace(), dice.NextFace(), dice.NextFace()};
    EXPECT_EQ(std::vector<int>(std::begin(faces), std::end(faces)), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(dice.bytesUsed(), 9u * 4);
    EXPECT_EQ(bytes.calls, 1);  // one block read covers them all
}

TEST(Dice, ByteOrderMatters) {
    // 0x2AAAAAAA is k: face 2 when read little-endian; the reversed bytes 0xAAAAAA2A would be face 4.
    ScriptedBytes bytes({0xAA, 0xAA, 0xAA, 0x2A});
    Dice dice(bytes);
    EXPECT_EQ(dice.NextFace(), 2);
}

// A source that fails a few times before it works.
class FlakyBytes final : public ByteSource {
  public:
    bool Fill(std::span<std::uint8_t> out) override {
        if (failures_-- > 0) return false;
        std::fill(out.begin(), out.end(), std::uint8_t{0});
        return true;
    }

  private:
    int failures_ = 3;
};

TEST(Dice, RetriesAFailingSource) {
    FlakyBytes bytes;
    Dice dice(bytes);
    EXPECT_EQ(dice.NextFace(), 1);
}

// Upper tail of the chi-square distribution with 5 degrees of freedom:
// Q(x) = erfc(sqrt(x / 2)) + sqrt(2 x / pi) e^(-x / 2) (1 + x / 3).
double ChiSquare5Tail(double x) {
    return std::erfc(std::sqrt(x / 2)) + std::sqrt(2 * x / std::numbers::pi) * std::exp(-x / 2) * (1 + x / 3);
}

// The x at which the tail falls to p (the tail falls as x grows).
double ChiSquare5Critical(double p) {
    double lo = 0, hi = 200;
    for (int i = 0; i < 200; ++i) {
        const double mid = (lo + hi) / 2;
        (ChiSquare5Tail(mid) > p ? lo : hi) = mid;
    }
    return lo;
}

TEST(ChiSquare, TailMatchesKnownTableValues) {
    EXPECT_NEAR(ChiSquare5Tail(11.0705), 0.05, 1e-5);
    EXPECT_NEAR(ChiSquare5Tail(15.0863), 0.01, 1e-6);
    EXPECT_NEAR(ChiSquare5Tail(20.5150), 0.001, 1e-7);
    EXPECT_NEAR(ChiSquare5Critical(1e-6), 35.888, 0.001);
}

TEST(Dice, SystemGeneratorPassesChiSquareAtOneInAMillion) {
    constexpr int kRolls = 6'000'000;
    SystemByteSource system;
    Dice dice(system);
    std::array<int, 7> counts{};
    for (int i = 0; i < kRolls; ++i) ++counts[dice.NextFace()];
    EXPECT_EQ(counts[0], 0);
    const double expected = kRolls / 6.0;
    double chi2 = 0;
    for (int f = 1; f <= 6; ++f) chi2 += (counts[f] - expected) * (counts[f] - expected) / expected;
    // A fair die exceeds this value once in a million runs.
    const double critical = ChiSquare5Critical(1e-6);
    EXPECT_LT(chi2, critical) << "counts " << counts[1] << " " << counts[2] << " " << counts[3] << " " << counts[4]
                              << " " << counts[5] << " " << counts[6];
}

TEST(CommittedDice, RollsFromTheSeedsPassChiSquareAtOneInAMillion) {
    constexpr int kRolls = 1'200'000;
    CommittedDice dice;  // a fresh secret
    dice.Fix({true, false, true, false}, {"00112233445566778899aabbccddeeff", "", "", ""});
    std::array<int, 7> counts{};
    for (int i = 0; i < kRolls; ++i) ++counts[dice.NextFace()];
    EXPECT_EQ(counts[0], 0);
    const double expected = kRolls / 6.0;
    double chi2 = 0;
    for (int f = 1; f <= 6; ++f) chi2 += (counts[f] - expected) * (counts[f] - expected) / expected;
    EXPECT_LT(chi2, ChiSquare5Critical(1e-6)) << "counts " << counts[1] << " " << counts[2] << " " << counts[3] << " "
                                              << counts[4] << " " << counts[5] << " " << counts[6];
}

TEST(CommittedDice, FixesTheClientsSeedsAndFillsTheOtherSeatsFromTheSecret) {
    CommittedDice::Secret secret{};
    for (std::size_t i = 0; i < secret.size(); ++i) secret[i] = static_cast<std::uint8_t>(i);
    CommittedDice dice(secret);
    EXPECT_EQ(dice.commitment(), "630dcd2966c4336691125448bbb25b4ff412a49c732db2c8abc1b8581bd710dd");
    // A seed that is not 32 hex digits counts as none.
    dice.Fix({true, false, true, true}, {"00112233445566778899AABBCCDDEEFF", "", "", "not a seed"});
    ASSERT_EQ(dice.seeds().size(), 3u);
    EXPECT_EQ(dice.seeds()[0].seed, "00112233445566778899aabbccddeeff");
    EXPECT_FALSE(dice.seeds()[0].fromServer);
    EXPECT_EQ(dice.seeds()[1].seed, "7e612a16f11699ef1cc376044ed786c2");
    EXPECT_TRUE(dice.seeds()[1].fromServer);
    EXPECT_EQ(dice.seeds()[2].slot, 3);
    dice.Fix({true, true, true, true}, {});  // fixed once
    EXPECT_EQ(dice.seeds().size(), 3u);
    for (int i = 0; i < 5; ++i) dice.NextFace();
    const auto proof = dice.Proof("g1");
    EXPECT_EQ(proof.rolls.size(), 5u);
    EXPECT_TRUE(ludo::dice_proof::Verify(proof).ok);
}

TEST(SystemByteSource, FillsDifferentBytesEachTime) {
    SystemByteSource system;
    std::array<std::uint8_t, 64> a{}, b{};
    ASSERT_TRUE(system.Fill(a));
    ASSERT_TRUE(system.Fill(b));
    EXPECT_NE(a, b);
    EXPECT_NE(a, (std::array<std::uint8_t, 64>{}));
}

TEST(SeededRandom, SameSeedSameSequenceAndBoundsHold) {
    SeededRandom a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        const std::uint64_t x = a.NextU64();
        EXPECT_EQ(x, b.NextU64());
        differs = differs || x != c.NextU64();
    }
    EXPECT_TRUE(differs);
    std::array<int, 7> counts{};
    for (int i = 0; i < 60000; ++i) {
        const std::uint32_t v = a.Below(7);
        ASSERT_LT(v, 7u);
        ++counts[v];
    }
    for (int n : counts) EXPECT_NEAR(n, 60000 / 7.0, 500);
    EXPECT_EQ(a.Below(1), 0u);
}

}  // namespace
}  // namespace ludo::rules
