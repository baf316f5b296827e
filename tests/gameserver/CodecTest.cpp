// Round trips of every wire type, the encoder's refusals and the decoder's refusal of each malformed class.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/gameserver/Codec.h"
#include "tests/support/Hex.h"

namespace gs {
namespace {

using test::FromHex;
using test::ToHex;

// Checks the codec from both directions: typed values go through EncodeObject and DecodeObject and
// must come back equal, while hand-written hex goes straight to the decoder. Two tables drive the
// parameterised tests, one of values and one of malformed bytes, and small builders place nested
// inputs on either side of the depth limit. Further tests hold the encoder's refusals and depth
// count against the decoder's, and the computed sizes against the real encoding. RoundTrip records
// a failure and returns an empty object, since a fatal assertion needs a function that returns
// void.
Params RoundTrip(const Params& p) {
    auto encoded = EncodeObject(p);
    EXPECT_TRUE(encoded) << (encoded ? "" : encoded.Error().reason);
    if (!encoded) {
        return {};
    }
    auto decoded = DecodeObject(*encoded);
    EXPECT_TRUE(decoded) << (decoded ? "" : decoded.Error().reason);
    return decoded ? std::move(*decoded) : Params();
}

struct RoundTripCase {
    // Becomes the suffix of the generated test name, so it must be unique in its table and hold
    // only letters, digits and underscores.
    const char* name;
    Value value;
};

class CodecRoundTripTest : public testing::TestWithParam<RoundTripCase> {};

TEST_P(CodecRoundTripTest, ValueSurvivesEncodeAndDecode) {
    Params p;
    p.Set("k", GetParam().value);
    Params back = RoundTrip(p);
    ASSERT_TRUE(back.Find("k") != nullptr);
    // An int that came back as a long of the same number would fail here.
    EXPECT_EQ(back.TypeOf("k"), TypeOf(GetParam().value));
    // The double_nan case passes only if ValuesEqual takes one NaN as equal to another, which the
    // built-in == on doubles does not.
    EXPECT_TRUE(ValuesEqual(*back.Find("k"), GetParam().value));
}

Params Nested() {
    Params inner;
    inner.SetInt("id", 3).SetUtfString("n", "r3");
    Params outer;
    outer.SetParams("room", inner).SetBool("ok", true);
    return outer;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Numbers are written with their exact type, such as int8_t{-128}, because the test compares the
// type too. 1e-40f lies below the smallest normal float, so flushing subnormals to zero would lose
// it. The 70000-byte string needs a three-byte length, as 16384 <= 70000 < 2097152. The empty
// arrays check that an element type survives with no element to show it.
INSTANTIATE_TEST_SUITE_P(
    EveryType, CodecRoundTripTest,
    testing::Values(RoundTripCase{"null", Null{}}, RoundTripCase{"false", false}, RoundTripCase{"true", true},
                    RoundTripCase{"byte_min", int8_t{-128}}, RoundTripCase{"byte_max", int8_t{127}},
                    RoundTripCase{"short_min", int16_t{-32768}}, RoundTripCase{"short_max", int16_t{32767}},
                    RoundTripCase{"int_min", std::numeric_limits<int32_t>::min()},
                    RoundTripCase{"int_max", std::numeric_limits<int32_t>::max()},
                    RoundTripCase{"long_min", std::numeric_limits<int64_t>::min()},
                    RoundTripCase{"long_max", std::numeric_limits<int64_t>::max()},
                    RoundTripCase{"float_neg_zero", -0.0f}, RoundTripCase{"float_small", 1e-40f},
                    RoundTripCase{"double_nan", kNaN}, RoundTripCase{"double_inf", -kInf},
                    RoundTripCase{"double_pi", 3.141592653589793}, RoundTripCase{"string_empty", std::string()},
                    RoundTripCase{"string_multibyte", std::string("\xE2\x82\xB9 \xF0\x9F\x8E\xB2 \xC3\xBC")},
                    RoundTripCase{"string_long", std::string(70000, 'x')}, RoundTripCase{"object", Nested()},
                    RoundTripCase{"object_empty", Params()},
                    RoundTripCase{"bool_array", std::vector<bool>{true, false, true}},
                    RoundTripCase{"byte_array", std::vector<int8_t>{-128, 0, 127}},
                    RoundTripCase{"short_array", std::vector<int16_t>{-32768, 1, 32767}},
                    RoundTripCase{"int_array", std::vector<int32_t>{std::numeric_limits<int32_t>::min(), 0, 57}},
                    RoundTripCase{"int_array_empty", std::vector<int32_t>{}},
                    RoundTripCase{"long_array", std::vector<int64_t>{std::numeric_limits<int64_t>::max(), -1}},
                    RoundTripCase{"float_array", std::vector<float>{0.25f, -1e30f}},
                    RoundTripCase{"double_array", std::vector<double>{kNaN, kInf, -0.0}},
                    RoundTripCase{"string_array", std::vector<std::string>{"a", "", "\xC3\xBC"}},
                    RoundTripCase{"object_array", std::vector<Params>{Nested(), Params(), Nested()}},
                    RoundTripCase{"object_array_empty", std::vector<Params>{}}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

TEST(CodecTest, KeysKeepTheirOrderThroughARoundTrip) {
    Params p;
    // The keys are deliberately out of order: storage that sorted them would give a, m, z.
    p.SetInt("z", 1).SetInt("a", 2).SetInt("m", 3);
    Params back = RoundTrip(p);
    EXPECT_EQ(back.Keys(), (std::vector<std::string>{"z", "a", "m"}));
}

TEST(CodecTest, LargeObjectRoundTripsWithAllKeys) {
    Params p;
    for (int i = 0; i < 1000; ++i) {
        p.SetInt("key" + std::to_string(i), i);
    }
    EXPECT_EQ(RoundTrip(p), p);
}

// The outermost object is level 1, so the loop wraps depth - 1 times: depth 1 gives an empty
// object and depth 3 gives {"o": {"o": {}}}.
Params NestedToDepth(int depth) {
    Params p;
    for (int i = 1; i < depth; ++i) {
        Params outer;
        outer.SetParams("o", std::move(p));
        p = std::move(outer);
    }
    return p;
}

TEST(CodecTest, ThirtyTwoLevelsOfNestingAreAllowed) {
    Params p = NestedToDepth(kMaxObjectDepth);
    EXPECT_EQ(RoundTrip(p), p);
}

TEST(CodecTest, EncoderRefusesWhatTheDecoderWouldRefuse) {
    struct Case {
        const char* name;
        Params params;
        const char* reason;
    };
    Params badText;
    // C0 80 is an overlong form of U+0000, which UTF-8 forbids.
    badText.SetUtfString("s", "\xC0\x80");
    Params badKey;
    // ED A0 80 would be the surrogate U+D800, which has no valid form in UTF-8.
    badKey.SetInt("\xED\xA0\x80", 1);
    Params emptyKey;
    emptyKey.SetInt("", 1);
    Params longKey;
    longKey.SetInt(std::string(256, 'k'), 1);
    Params badArrayText;
    // The valid first element makes sure that the check goes on past it to the second.
    badArrayText.SetUtfStringArray("a", {"ok", "\xFF"});
    const Case cases[] = {
        {"invalid UTF-8 string", badText, "invalid UTF-8"},
        {"invalid UTF-8 key", badKey, "invalid UTF-8"},
        {"empty key", emptyKey, "empty key"},
        {"key of 256 bytes", longKey, "key longer"},
        {"invalid UTF-8 in an array", badArrayText, "invalid UTF-8"},
        {"33 levels", NestedToDepth(kMaxObjectDepth + 1), "nesting"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The byte already in the buffer exposes two kinds of damage: a buffer that was cleared,
        // and partial output left behind, such as a count written before the bad key was found.
        std::vector<uint8_t> out{0xAA};
        auto status = EncodeObject(c.params, out);
        ASSERT_FALSE(status);
        EXPECT_NE(status.Error().reason.find(c.reason), std::string::npos) << status.Error().reason;
        EXPECT_EQ(out, std::vector<uint8_t>{0xAA}) << "a refused encoding leaves the output unchanged";
    }
}

TEST(CodecTest, KeyOf255BytesIsAllowed) {
    Params p;
    p.SetBool(std::string(255, 'k'), true);
    EXPECT_EQ(RoundTrip(p), p);
}

struct MalformedCase {
    const char* name;
    // An owned string rather than a pointer, since some cases build their hex at run time with
    // NestedHex, Repeat or ManyKeysWithDuplicate.
    std::string hex;
    const char* reason;  // expected part of the decoder's reason
};

class CodecMalformedTest : public testing::TestWithParam<MalformedCase> {};

TEST_P(CodecMalformedTest, DecoderRefusesWithAReason) {
    auto decoded = DecodeObject(FromHex(GetParam().hex));
    ASSERT_FALSE(decoded);
    // Matching part of the reason keeps a case from passing when the bytes are refused for some
    // other cause than the expected one.
    EXPECT_NE(decoded.Error().reason.find(GetParam().reason), std::string::npos) << decoded.Error().reason;
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

// 33 objects nested under the key "o": 01 01 6f 30 ... 00.
std::string NestedHex(int depth) { return Repeat("01016f30", depth - 1) + "00"; }

// 17 keys k0..k16 holding null, with k16 repeated as the last one.
std::string ManyKeysWithDuplicate() {
    // Hex 12 is 18: the 17 distinct keys and the repeated one.
    std::string hex = "12";
    for (int i = 0; i < 17; ++i) {
        const std::string key = "k" + std::to_string(i);
        // An entry is key length, key, then the null tag 00, so k0 becomes 02 6b30 00 and k10
        // becomes 03 6b3130 00.
        hex += ToHex(std::vector<uint8_t>{static_cast<uint8_t>(key.size())});
        hex += ToHex(std::vector<uint8_t>(key.begin(), key.end()));
        hex += "00";
    }
    return hex + "036b313600";
}

// An object is a varuint count, then entries of key length, key, tag and payload, so 0101610f is
// one entry with key "a" and tag 0f. In array_longer_than_bytes the count 3 needs 12 bytes of ints
// and 8 follow. The varuint ffffffff1f has bit 4 set in its fifth byte, which is bit 32 of the
// value. In object_array_truncated_element the first object is complete, while the second claims
// one entry with nothing after it.
INSTANTIATE_TEST_SUITE_P(
    EveryClass, CodecMalformedTest,
    testing::Values(
        MalformedCase{"empty_input", "", "truncated"}, MalformedCase{"unknown_tag", "0101610f", "unknown tag"},
        MalformedCase{"unknown_tag_high", "010161ff", "unknown tag"},
        MalformedCase{"missing_tag", "010161", "truncated"}, MalformedCase{"truncated_byte", "01016110", "truncated"},
        MalformedCase{"truncated_short", "0101611101", "truncated"},
        MalformedCase{"truncated_int", "010161120100", "truncated"},
        MalformedCase{"truncated_long", "01016113010203040506", "truncated"},
        MalformedCase{"truncated_float", "010161180000", "truncated"},
        MalformedCase{"truncated_double", "01016119000000000000f0", "truncated"},
        MalformedCase{"truncated_key", "0105616263", "truncated key"},
        MalformedCase{"string_longer_than_bytes", "010161200548", "string longer"},
        MalformedCase{"string_length_huge", "01016120ffffffff0f", "string longer"},
        MalformedCase{"array_longer_than_bytes", "01016192030100000002000000", "array longer"},
        MalformedCase{"array_count_huge", "01016192ffffffff0f", "array longer"},
        MalformedCase{"string_array_count_huge", "010161a0ffffffff0f", "array longer"},
        MalformedCase{"object_array_count_huge", "010161b0ffffffff0f", "array longer"},
        MalformedCase{"object_array_truncated_element", "010161b0020001", "count larger"},
        MalformedCase{"count_larger_than_bytes", "05016101", "count larger"},
        MalformedCase{"count_huge", "ffffffff0f", "count larger"},
        MalformedCase{"overlong_varuint_count", "8000", "overlong"},
        MalformedCase{"overlong_varuint_length", "010161208100", "overlong"},
        MalformedCase{"varuint_six_bytes", "8080808080800100", "longer than 5"},
        MalformedCase{"varuint_above_2_32", "ffffffff1f", "above 2^32"},
        MalformedCase{"varuint_truncated", "80", "truncated varuint"},
        MalformedCase{"duplicate_key", "02016101016102", "duplicate key"},
        MalformedCase{"duplicate_key_in_large_object", ManyKeysWithDuplicate(), "duplicate key"},
        MalformedCase{"empty_key", "010001", "empty key"},
        MalformedCase{"bool_array_element_2", "010161810102", "bool array"},
        MalformedCase{"bool_array_element_ff", "01016181030100ff", "bool array"},
        MalformedCase{"utf8_truncated_sequence", "0101612002c328", "invalid UTF-8"},
        MalformedCase{"utf8_overlong_two_bytes", "0101612002c080", "invalid UTF-8"},
        MalformedCase{"utf8_overlong_three_bytes", "0101612003e08080", "invalid UTF-8"},
        MalformedCase{"utf8_surrogate", "0101612003eda080", "invalid UTF-8"},
        MalformedCase{"utf8_above_10ffff", "0101612004f4908080", "invalid UTF-8"},
        MalformedCase{"utf8_lone_continuation", "010161200180", "invalid UTF-8"},
        MalformedCase{"utf8_in_key", "0102c3281201000000", "invalid UTF-8"},
        MalformedCase{"utf8_in_string_array", "010161a00102eda0", "invalid UTF-8"},
        MalformedCase{"nesting_33_deep", NestedHex(kMaxObjectDepth + 1), "nesting"},
        MalformedCase{"nesting_33_deep_in_object_array", Repeat("01016fb001", kMaxObjectDepth) + "00", "nesting"},
        MalformedCase{"trailing_bytes", "0000", "trailing"},
        MalformedCase{"trailing_after_object", "01016e1207000000ff", "trailing"}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

TEST(CodecTest, ThirtyTwoDeepHexDecodes) {
    // The accepted twin of nesting_33_deep, built by the same helper, which shows that the other
    // case fails for its depth and not for badly formed hex.
    auto decoded = DecodeObject(FromHex(NestedHex(kMaxObjectDepth)));
    EXPECT_TRUE(decoded) << decoded.Error().reason;
}

TEST(CodecTest, VarUintOfFiveBytesAtTheLimitDecodes) {
    // A string of length 0xFFFFFFFF cannot fit, so test the largest count through a frame's op instead.
    auto frame = DecodeFrameBody(FromHex("ffffffff0f00"));
    // The fifth byte 0f supplies bits 28 to 31, the top of a 32-bit value; the final 00 is the
    // empty object that follows the op.
    ASSERT_TRUE(frame) << frame.Error().reason;
    EXPECT_EQ(frame->op, 0xFFFFFFFFu);
}

TEST(CodecTest, VarUintEncodingIsShortest) {
    // 127 is the last value that fits one byte and 16384 the first that needs three. For 200 (hex
    // c8), the low seven bits, 48, gain the continuation bit and give c8, then the remaining 1
    // gives 01.
    const std::pair<uint32_t, const char*> cases[] = {{0, "00"},     {127, "7f"},       {128, "8001"},
                                                      {200, "c801"}, {16384, "808001"}, {0xFFFFFFFF, "ffffffff0f"}};
    for (const auto& [value, hex] : cases) {
        std::vector<uint8_t> out;
        AppendVarUint(value, out);
        EXPECT_EQ(ToHex(out), hex) << value;
    }
}

// Objects nested `depth` deep, every second level inside an object_array of one element: arrays add no
// level, their objects do.
Params NestedThroughArrays(int depth) {
    Params p;
    for (int i = 1; i < depth; ++i) {
        Params outer;
        // The last wrap for depth 33 has i = 32, so it is the plain object "o"; the hand-made
        // prefix in the depth test relies on this.
        if (i % 2 == 0) {
            outer.SetParams("o", std::move(p));
        } else {
            outer.SetParamsArray("a", {std::move(p)});
        }
        p = std::move(outer);
    }
    return p;
}

TEST(CodecTest, EncoderAndDecoderCountDepthAlikeThroughObjectArraysAndFrames) {
    const Params deepest = NestedThroughArrays(kMaxObjectDepth);
    auto encoded = EncodeObject(deepest);
    ASSERT_TRUE(encoded) << encoded.Error().reason;
    EXPECT_TRUE(DecodeObject(*encoded));
    // A frame's arguments are the outermost object, depth 1, like an object on its own.
    auto frame = EncodeFrame(8, deepest);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(DecodeFrame(*frame));

    const Params tooDeep = NestedThroughArrays(kMaxObjectDepth + 1);
    EXPECT_FALSE(EncodeObject(tooDeep));
    EXPECT_FALSE(EncodeFrame(8, tooDeep));
    // The decoder refuses the same object when another encoder sends it: the encoding of 33 levels is the
    // encoding of 32 levels wrapped once more, {"o": ...}.
    std::vector<uint8_t> wrapped = FromHex("01016f30");
    wrapped.insert(wrapped.end(), encoded->begin(), encoded->end());
    auto refused = DecodeObject(wrapped);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.Error().reason.find("nesting"), std::string::npos);
}

TEST(CodecTest, EncodedSizesMatchTheEncoding) {
    Params p;
    // The 300 characters push the text's length to two varuint bytes, so a size that assumed one
    // would be wrong.
    p.SetUtfString("text", std::string(300, 't')).SetInt("n", 7).SetParams("o", Nested());
    p.SetParamsArray("list", {Nested(), Params()});
    auto encoded = EncodeObject(p);
    ASSERT_TRUE(encoded);
    EXPECT_EQ(EncodedSize(p), encoded->size());
    size_t entries = 1;  // the count of four entries takes one byte
    for (const Entry& e : p) {
        Params one;
        one.Set(e.key, e.value);
        // The 1 is the count byte of an object with one entry: "n" takes 1 + 1 + 1 + 4 = 7 bytes,
        // and the object holding only it takes 8.
        EXPECT_EQ(EncodedEntrySize(e) + 1, EncodeObject(one)->size()) << e.key;
        entries += EncodedEntrySize(e);
    }
    EXPECT_EQ(entries, encoded->size());
    Params bad;
    bad.SetUtfString("s", "\xC0\x80");
    // Size 0 stands for what cannot be encoded; it cannot be mistaken for a real size, as even the
    // empty object takes one byte.
    EXPECT_EQ(EncodedSize(bad), 0u);
    EXPECT_EQ(EncodedEntrySize(*bad.begin()), 0u);
    EXPECT_EQ(EncodedSize(NestedThroughArrays(kMaxObjectDepth + 1)), 0u);
}

TEST(CodecTest, DecodeErrorsGiveTheOffset) {
    auto decoded = DecodeObject(FromHex("0201610001620f"));
    ASSERT_FALSE(decoded);
    // Byte 0 is the count, 1 to 3 the entry "a" with null, 4 and 5 the key "b", so offset 6 is the
    // unknown tag 0f itself.
    EXPECT_EQ(decoded.Error().offset, 6u);
}

}  // namespace
}  // namespace gs
