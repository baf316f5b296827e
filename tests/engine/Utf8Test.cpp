#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Utf8.h"

namespace engine {
namespace {

// "a", "é" (2 bytes), "€" (3), "😀" (4, two UTF-16 units), Devanagari "क" (3).
const std::string kMixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xE0\xA4\x95";

TEST(Utf8Test, DecodesWellFormedText) {
    std::size_t i = 0;
    std::vector<char32_t> points;
    while (i < kMixed.size()) points.push_back(utf8::Next(kMixed, i));
    EXPECT_EQ(points, (std::vector<char32_t>{U'a', 0xE9, 0x20AC, 0x1F600, 0x0915}));
    EXPECT_EQ(utf8::Length(kMixed), 5u);
    EXPECT_EQ(utf8::Utf16Length(kMixed), 6u);
    EXPECT_EQ(utf8::Split(kMixed),
              (std::vector<std::string_view>{"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xE0\xA4\x95"}));
}

// Each malformed byte is one code point of its own, U+FFFD.
TEST(Utf8Test, MalformedBytesCountOneEach) {
    const struct {
        std::string text;
        std::size_t length;
    } cases[] = {
        {"\x80", 1},              // a stray continuation byte
        {"\xC3", 1},              // cut short at the end
        {"\xE2\x82", 2},          // cut short: two stray bytes
        {"\xC0\xAF", 2},          // an overlong "/"
        {"\xE0\x80\xAF", 3},      // an overlong three-byte form
        {"\xED\xA0\x80", 3},      // a surrogate
        {"\xF4\x90\x80\x80", 4},  // above U+10FFFF
        {"\xFF", 1},              // never in UTF-8
        {"a\xC3"
         "b",
         3},  // a lead byte followed by ASCII
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8::Length(c.text), c.length) << c.text.size();
        if (c.text[0] != 'a') {
            std::size_t i = 0;
            EXPECT_EQ(utf8::Next(c.text, i), utf8::kReplacement);
            EXPECT_EQ(i, 1u);
        }
    }
}

TEST(Utf8Test, CutsOnlyBetweenCodePoints) {
    EXPECT_EQ(utf8::Truncate(kMixed, 0), "");
    EXPECT_EQ(utf8::Truncate(kMixed, 2), "a\xC3\xA9");
    EXPECT_EQ(utf8::Truncate(kMixed, 4), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(utf8::Truncate(kMixed, 99), kMixed);
    EXPECT_EQ(utf8::PreviousStart(kMixed, kMixed.size()), kMixed.size() - 3);
    EXPECT_EQ(utf8::PreviousStart(kMixed, 10), 6u);  // before the emoji
    EXPECT_EQ(utf8::PreviousStart(kMixed, 1), 0u);
    EXPECT_EQ(utf8::PreviousStart(kMixed, 0), 0u);
    EXPECT_EQ(utf8::PreviousStart("ab\x80", 3), 2u);  // a stray byte goes alone
}

}  // namespace
}  // namespace engine
