/*
 * Checks the store's hashing, comparison and random helpers and the zone's version comparison by
 * calling them directly, with no server running. The first test ties HashOf to known digests; the
 * second then uses HashOf as the reference for hashing in pieces, so its result means little while
 * the first one fails. Random output cannot be compared with fixed values, so those tests check
 * length, alphabet, range and the absence of repeats.
 */
#include <gtest/gtest.h>

#include <set>

#include "server/store/Crypto.h"
#include "server/zone/LudoZone.h"

namespace server::store {
namespace {

TEST(Sha256Test, MatchesThePublishedTestVectors) {
    struct Case {
        std::string input;
        const char* digest;
    };
    // The lengths matter as well as the text. SHA-256 works on 64-byte blocks and appends at least
    // 9 bytes of padding, so the 56-byte input needs a second block (56 + 9 = 65).
    const std::vector<Case> cases = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopq"
         "rstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        // The message shows only the first 20 characters, as one input is a million long.
        EXPECT_EQ(ToHex(HashOf(c.input)), c.digest) << c.input.substr(0, 20);
    }
}

TEST(Sha256Test, PiecewiseUpdatesGiveTheSameDigest) {
    const std::string text(1000, 'x');
    // The sizes lie around the 64-byte block: pieces of 63 and 65 drift across block borders,
    // while 64 always meets them.
    for (size_t piece : {1u, 7u, 63u, 64u, 65u, 500u}) {
        Sha256 hash;
        for (size_t i = 0; i < text.size(); i += piece) {
            // substr shortens the last piece: in steps of 7, the one starting at 994 has 6 bytes.
            hash.Update(std::string_view(text).substr(i, piece));
        }
        EXPECT_EQ(hash.Finish(), HashOf(text)) << "pieces of " << piece;
    }
}

TEST(CryptoTest, ConstantTimeEqualComparesWholeSpans) {
    // One span differs only in its last byte and one is a mere prefix, so stopping early or
    // ignoring the length would be noticed.
    const std::vector<uint8_t> a{1, 2, 3}, same{1, 2, 3}, last{1, 2, 4}, shorter{1, 2};
    EXPECT_TRUE(ConstantTimeEqual(a, same));
    EXPECT_FALSE(ConstantTimeEqual(a, last));
    EXPECT_FALSE(ConstantTimeEqual(a, shorter));
}

TEST(CryptoTest, TokensAndCodesHaveTheirShapeAndDiffer) {
    std::set<std::string> tokens;
    for (int i = 0; i < 50; ++i) {
        std::string token = RandomToken();
        ASSERT_EQ(token.size(), 64u);
        EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
        tokens.insert(token);
        std::string code = RandomDigits(6);
        ASSERT_EQ(code.size(), 6u);
        EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos);
    }
    EXPECT_EQ(tokens.size(), 50u);
    for (int i = 0; i < 1000; ++i) {
        // The bound itself is excluded: only 0, 1 and 2 may come up.
        EXPECT_LT(RandomBelow(3), 3u);
    }
}

TEST(VersionTest, DottedNumbersCompareByParts) {
    struct Case {
        const char* version;
        const char* minimum;
        bool accepted;
    };
    // Parts compare as numbers, so 1.10 is above 1.9 although it sorts lower as text. Missing
    // parts count as zero, which makes 1 equal to 1.0.0; a letter or an empty part between dots is
    // refused.
    const std::vector<Case> cases = {
        {"1.0.0", "1.0.0", true}, {"1.0.1", "1.0.0", true},   {"1.10", "1.9", true}, {"0.9.9", "1.0.0", false},
        {"1", "1.0.0", true},     {"1.0.0.1", "1.0.0", true}, {"", "1.0.0", false},  {"1.x", "1.0.0", false},
        {"1..0", "1.0.0", false}, {"2.0.0", "", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zone::VersionAtLeast(c.version, c.minimum), c.accepted) << c.version << " vs " << c.minimum;
    }
}

}  // namespace
}  // namespace server::store
