/*
 * Checks the dice proof from both ends: the functions that derive commitment, server seeds and
 * rolls, and the verifiers that recompute them from a revealed secret. One fixed game feeds the
 * tests; they take a fresh copy, change one part and look at the verdict. Verify judges a whole
 * game record, VerifySeen only the rolls a client saw plus the presence of its own seed. The last
 * test takes the same record through JSON and back.
 */
#include "common/ludo/DiceProof.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace ludo::dice_proof {
namespace {

// Secret 00 01 ... 1f; its commitment, seat seeds and first rolls as an independent HMAC-SHA256
// implementation (Python's hmac module) gives them.
std::array<uint8_t, 32> TestSecret() {
    std::array<uint8_t, 32> secret{};
    for (std::size_t i = 0; i < secret.size(); ++i) secret[i] = static_cast<uint8_t>(i);
    return secret;
}
constexpr const char* kSecretHex = "000819304d06603ce44daf5fc05ed62e689b1ee62bc7f7831c7e8cec6557a7c0";
constexpr const char* kCommitment = "630dcd2966c4336691125448bbb25b4ff412a49c732db2c8abc1b8581bd710dd";
constexpr const char* kPlayerSeed = "00112233445566778899aabbccddeeff";
constexpr const char* kSeat2Seed = "7e612a16f11699ef1cc376044ed786c2";
const std::vector<int> kFirstRolls = {5, 4, 2, 6, 6, 5, 1, 1, 1, 6, 4, 2, 5, 1, 3, 3, 5, 2, 5, 1};

// Seat 0 carries a player's seed and seat 2 one derived from the secret, so both kinds of seed are
// covered. The seeds' order matters, because they are joined in that order before rolling.
GameProof TestProof() {
    return GameProof{"LD-1", kCommitment, kSecretHex, {{0, kPlayerSeed, false}, {2, kSeat2Seed, true}}, kFirstRolls};
}

TEST(DiceProofTest, MatchesAnIndependentImplementation) {
    const auto secret = TestSecret();
    EXPECT_EQ(CommitmentOf(secret), kCommitment);
    // The record uses a player's seed at seat 0, so the server's seed for that seat is checked
    // only here. It differs from seat 2's, which shows that the seat number enters the derivation.
    EXPECT_EQ(ServerSeatSeed(secret, 0), "545769cf1c0db319034a9117f23635c5");
    EXPECT_EQ(ServerSeatSeed(secret, 2), kSeat2Seed);
    const std::string joined = JoinSeeds({kPlayerSeed, kSeat2Seed});
    EXPECT_EQ(joined, std::string(kPlayerSeed) + ":" + kSeat2Seed);
    for (std::size_t n = 0; n < kFirstRolls.size(); ++n) EXPECT_EQ(RollFace(secret, joined, n), kFirstRolls[n]) << n;
}

TEST(DiceProofTest, AcceptsTheTrueRecordAndNamesWhatIsWrongInChangedOnes) {
    EXPECT_TRUE(Verify(TestProof()).ok);

    GameProof roll = TestProof();
    // Gives a different face that is still from 1 to 6: roll 7 is a 1, and 1 % 6 + 1 = 2. The
    // record therefore fails on a mismatch, not on an impossible face.
    roll.rolls[7] = roll.rolls[7] % 6 + 1;
    const Verdict badRoll = Verify(roll);
    EXPECT_FALSE(badRoll.ok);
    EXPECT_EQ(badRoll.firstBadRoll, 7);
    EXPECT_EQ(badRoll.expectedFace, kFirstRolls[7]);
    EXPECT_EQ(badRoll.shownFace, roll.rolls[7]);
    // firstBadRoll counts from 0 but the message counts from 1, so index 7 reads as "Roll 8".
    EXPECT_NE(badRoll.message.find("Roll 8"), std::string::npos) << badRoll.message;

    struct Case {
        const char* what;
        void (*change)(GameProof&);
    };
    const Case cases[] = {
        {"another secret", [](GameProof& p) { p.secret[63] = p.secret[63] == '0' ? '1' : '0'; }},
        {"another commitment", [](GameProof& p) { p.commitment[0] = p.commitment[0] == '6' ? '7' : '6'; }},
        {"a secret that is not hex", [](GameProof& p) { p.secret = "xyz"; }},
        {"a forged server seed", [](GameProof& p) { p.seeds[1].seed = kPlayerSeed; }},
        {"a seed that is no seed", [](GameProof& p) { p.seeds[0].seed = "00"; }},
        {"no seeds", [](GameProof& p) { p.seeds.clear(); }},
    };
    for (const Case& c : cases) {
        GameProof p = TestProof();
        c.change(p);
        const Verdict v = Verify(p);
        EXPECT_FALSE(v.ok) << c.what;
        // -1 means that no single roll is to blame. Another secret or a forged server seed would
        // change the rolls as well, so this also pins the order: commitment and seeds are judged
        // before the rolls are compared.
        EXPECT_EQ(v.firstBadRoll, -1) << c.what;
        EXPECT_FALSE(v.message.empty()) << c.what;
    }

    // A changed player's seed changes the rolls: some roll no longer matches.
    GameProof seed = TestProof();
    seed.seeds[0].seed = "ffeeddccbbaa99887766554433221100";
    const Verdict badSeed = Verify(seed);
    EXPECT_FALSE(badSeed.ok);
    EXPECT_GE(badSeed.firstBadRoll, 0);
}

TEST(DiceProofTest, AClientChecksWhatItSawAndThatItsOwnSeedWasUsed) {
    const GameProof p = TestProof();
    // Pairs of roll number and face. They may have gaps, since a client can miss rolls; {3, 6}
    // matches the fourth entry of kFirstRolls.
    std::vector<SeenRoll> seen = {{0, 5}, {3, 6}, {19, 1}};
    EXPECT_TRUE(VerifySeen(p.commitment, p.secret, p.seeds, kPlayerSeed, seen).ok);
    // Another device's seed: not among the seeds.
    EXPECT_FALSE(VerifySeen(p.commitment, p.secret, p.seeds, "0123456789abcdef0123456789abcdef", seen).ok);
    // A roll without a number was not drawn from these dice.
    EXPECT_FALSE(VerifySeen(p.commitment, p.secret, p.seeds, kPlayerSeed, {{-1, 3}}).ok);
    // A shown face that the seeds do not give is named.
    const Verdict v = VerifySeen(p.commitment, p.secret, p.seeds, kPlayerSeed, {{0, 5}, {3, 2}});
    EXPECT_FALSE(v.ok);
    // The number of the roll in the game, not its position in the list, where it is the second
    // entry.
    EXPECT_EQ(v.firstBadRoll, 3);
    // No secret revealed: nothing can be checked.
    EXPECT_FALSE(VerifySeen(p.commitment, "", p.seeds, kPlayerSeed, seen).ok);
}

TEST(DiceProofTest, GameJsonRoundTripsAndRefusesWhatIsNotARecord) {
    std::string error;
    const auto back = ProofFromJson(ProofToJson(TestProof()), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->gameId, "LD-1");
    EXPECT_EQ(back->seeds.size(), 2u);
    EXPECT_TRUE(back->seeds[1].fromServer);
    EXPECT_EQ(back->rolls, kFirstRolls);
    EXPECT_TRUE(Verify(*back).ok);

    // The last four are complete but for one thing each: version 2, no diceCommit, a seed entry
    // with only its slot, and a roll given as text.
    const char* bad[] = {
        "",
        "[]",
        R"({"format":"other","version":1})",
        R"({"format":"ludo-dice-proof","version":2,"diceCommit":"a","diceSeed":"b","seeds":[],"rolls":[]})",
        R"({"format":"ludo-dice-proof","version":1,"diceSeed":"b","seeds":[],"rolls":[]})",
        R"({"format":"ludo-dice-proof","version":1,"diceCommit":"a","diceSeed":"b","seeds":[{"slot":0}],"rolls":[]})",
        R"({"format":"ludo-dice-proof","version":1,"diceCommit":"a","diceSeed":"b","seeds":[],"rolls":["6"]})",
    };
    for (const char* text : bad) {
        // Without this, a message left by the previous text would satisfy the check below.
        error.clear();
        EXPECT_FALSE(ProofFromJson(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

}  // namespace
}  // namespace ludo::dice_proof
