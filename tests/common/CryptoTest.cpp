/*
 * Checks the crypto helpers in two ways: HMAC-SHA256 and hex conversion against fixed values, the
 * secret box and the random numbers by properties that must hold whatever bytes are drawn. The
 * MACs are compared as hex text, so a fault in ToHex fails the HMAC test too. Each test builds its
 * own inputs and shares no state.
 */
#include "common/ludo/Crypto.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ludo::crypto {
namespace {

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(HmacSha256Test, MatchesTheRfc4231Vectors) {
    struct Case {
        std::vector<uint8_t> key;
        std::vector<uint8_t> message;
        const char* mac;
    };
    const std::vector<Case> cases = {
        {std::vector<uint8_t>(20, 0x0b), Bytes("Hi There"),
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {Bytes("Jefe"), Bytes("what do ya want for nothing?"),
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        // A key longer than the block is hashed first.
        {std::vector<uint8_t>(131, 0xaa), Bytes("Test Using Larger Than Block-Size Key - Hash Key First"),
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToHex(HmacSha256(c.key, c.message)), c.mac);
    }
    // The text overload must agree with the byte overload. This relies on the "Jefe" entry staying
    // second in the table.
    EXPECT_EQ(HmacSha256("Jefe", "what do ya want for nothing?"), HmacSha256(cases[1].key, cases[1].message));
}

TEST(HexTest, RoundTripsAndRefusesWhatIsNotHex) {
    const std::vector<uint8_t> bytes{0x00, 0x7f, 0x80, 0xff};
    EXPECT_EQ(ToHex(bytes), "007f80ff");
    EXPECT_EQ(FromHex("007F80ff"), bytes);
    EXPECT_EQ(FromHex(""), std::vector<uint8_t>{});
    // "0" has an odd length. The others have an even length, so only their characters can get them
    // refused, in "00 1" the space.
    for (const char* bad : {"0", "0g", "00 1", "zz"}) {
        EXPECT_FALSE(FromHex(bad).has_value()) << bad;
    }
}

TEST(SecretBoxTest, OpensWhatItSealedAndNothingElse) {
    SecretKey key{};
    RandomBytes(key);
    const std::vector<uint8_t> plain = Bytes("ABCPR1234F");
    const std::vector<uint8_t> box = SecretBoxSeal(key, plain);
    EXPECT_EQ(SecretBoxOpen(key, box), plain);
    // Two seals of one text differ, because each draws its own nonce.
    EXPECT_NE(SecretBoxSeal(key, plain), box);

    std::vector<uint8_t> changed = box;
    changed.back() ^= 1;
    EXPECT_FALSE(SecretBoxOpen(key, changed).has_value());
    SecretKey other = key;
    other[0] ^= 1;
    EXPECT_FALSE(SecretBoxOpen(other, box).has_value());
    EXPECT_FALSE(SecretBoxOpen(key, std::span(box).first(10)).has_value());
}

TEST(RandomTest, RandomBelowStaysBelowItsBound) {
    // Bound 1 leaves 0 as the only allowed result. The draws check the range, not how evenly the
    // numbers spread.
    for (uint32_t bound : {1u, 2u, 6u, 1000u}) {
        for (int i = 0; i < 200; ++i) {
            EXPECT_LT(RandomBelow(bound), bound);
        }
    }
}

}  // namespace
}  // namespace ludo::crypto
