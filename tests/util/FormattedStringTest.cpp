/*
 * Fixes the rules for turning numbers into text: short forms with a suffix, currency forms, fixed
 * decimals and shortest plain text. The two parameterised suites send each row through
 * FormattedString and through util::ToFormattedString, so both routes must give the same text. The
 * ToFormattedString overloads differ in their third argument: a bool turns suffixes on or off,
 * while an int limits the length.
 */
#include <gtest/gtest.h>

#include "util/FormattedString.h"

namespace {

// Rows are filled by position, so swapping the two bool fields would still compile and quietly
// change what the table tests.
struct ShortCase {
    double number;
    bool useCommas;
    bool useK;
    const char* prefix;
    const char* expected;
};

class FromDoubleTest : public ::testing::TestWithParam<ShortCase> {};

TEST_P(FromDoubleTest, FormatsAsShown) {
    const ShortCase& c = GetParam();
    EXPECT_EQ(FormattedString::FromDouble(c.number, c.useCommas, c.useK, c.prefix), c.expected);
    EXPECT_EQ(util::ToFormattedString(c.number, c.useCommas, c.useK, c.prefix), c.expected);
}

// The suffix is chosen from the number before rounding: 99,999,999 is below 10^8, so it is divided
// by 10^6 and the 99.999999 then rounds to 100M instead of becoming 1B. Up to three decimals are
// kept and trailing zeros dropped, so 1234.5678 gives 1.235K and 1000 gives 1K.
INSTANTIATE_TEST_SUITE_P(Examples, FromDoubleTest,
                         ::testing::Values(ShortCase{1500, false, true, "", "1.5K"},  //
                                           ShortCase{1000, false, true, "", "1K"},    // strictly above 999
                                           ShortCase{999, false, true, "", "999"},    //
                                           ShortCase{2'500'000, false, true, "", "2.5M"},
                                           ShortCase{1'000'000, false, true, "", "1M"},
                                           ShortCase{999'999, false, true, "", "999.999K"},
                                           ShortCase{150'000'000, false, true, "", "1.5B"},
                                           ShortCase{100'000'000, false, true, "", "1B"},   // divisor 10^8
                                           ShortCase{99'999'999, false, true, "", "100M"},  // 99.999999 to 3 decimals
                                           ShortCase{1234.5678, true, true, "\u20B9", "\u20B91.235K"},
                                           ShortCase{1234567.891, true, false, "", "1,234,567.891"},
                                           ShortCase{1234567.891, false, false, "", "1234567.891"},
                                           ShortCase{0, false, false, "", "0"}, ShortCase{10, false, false, "", "10"},
                                           ShortCase{0.0625, false, false, "", "0.063"},  // half away from zero
                                           ShortCase{-1500, false, true, "", "-1500"},    // negatives keep no suffix
                                           ShortCase{1'500'000'000, true, true, "", "15B"}));

struct MaxDigitsCase {
    double number;
    bool useCommas;
    int maxDigits;
    const char* prefix;
    const char* expected;
};

class FromDouble2Test : public ::testing::TestWithParam<MaxDigitsCase> {};

// maxDigits must stay an int, because a bool in its place would select the other ToFormattedString
// overload.
TEST_P(FromDouble2Test, FormatsAsShown) {
    const MaxDigitsCase& c = GetParam();
    EXPECT_EQ(FormattedString::FromDouble_2(c.number, c.useCommas, c.maxDigits, c.prefix), c.expected);
    EXPECT_EQ(util::ToFormattedString(c.number, c.useCommas, c.maxDigits, c.prefix), c.expected);
}

// Excess is the length of the plain text beyond the limit. The divisor moves up at an excess of 1,
// 2 and 5. The prefix uses a place: with the rupee sign 123456 has 7 characters against a limit of
// 6, so it is shortened. With commas on, the limit of 4 leaves room for 3 digits, so 1234 is
// shortened while 123 is not. 1234.5 has 6 characters against 4, an excess of 2, so it is divided
// by 10^6 and rounds to 0.001M.
INSTANTIATE_TEST_SUITE_P(Examples, FromDouble2Test,
                         ::testing::Values(MaxDigitsCase{12345, false, 5, "", "12345"},         // fits: no suffix
                                           MaxDigitsCase{123456, false, 5, "", "123.456K"},     // excess 1 -> 10^3
                                           MaxDigitsCase{1234567, false, 5, "", "1.235M"},      // excess 2 -> 10^6
                                           MaxDigitsCase{12345678, false, 5, "", "12.346M"},    // excess 3 -> 10^6
                                           MaxDigitsCase{123456789, false, 5, "", "123.457M"},  // excess 4 -> 10^6
                                           MaxDigitsCase{1234567890, false, 5, "", "1.235B"},   // excess 5 -> 10^9
                                           MaxDigitsCase{1234, true, 4, "", "1.234K"},  // room for one separator
                                           MaxDigitsCase{123, true, 4, "", "123"},      //
                                           MaxDigitsCase{12345, false, 6, "\u20B9",
                                                         "\u20B912345"},  // the rupee sign counts once
                                           MaxDigitsCase{123456, false, 6, "\u20B9", "\u20B9123.456K"},
                                           MaxDigitsCase{123456789, false, 0, "", "123456789"},  // 0 means 100
                                           MaxDigitsCase{1234.5, false, 4, "", "0.001M"}));  // the decimals count too

TEST(FormattedString, SuffixTableHasThirteenEntries) {
    ASSERT_EQ(FormattedString::nSuffs.size(), 13u);
    EXPECT_EQ(FormattedString::nSuffs[0], "");
    EXPECT_EQ(FormattedString::nSuffs[8], "SP");
    // The last four entries share one suffix, so the text alone does not tell those magnitudes
    // apart.
    for (std::size_t i = 9; i < 13; ++i) EXPECT_EQ(FormattedString::nSuffs[i], "I");
}

TEST(FormattedString, CurrencyForms) {
    EXPECT_EQ(util::ToCurrencyString(2'500'000), "2.5M");
    EXPECT_EQ(util::ToCurrencyString(1234), "1.234K");
    EXPECT_EQ(NumberExtensions::ToCurrencyString(123456), "\u20B91,23,456");  // Indian grouping
    // This form shows whole units, and the half is rounded away from zero, so 2.5 becomes 3.
    EXPECT_EQ(NumberExtensions::ToCurrencyString(2.5), "\u20B93");
    // The minus sign goes before the currency symbol, not between the symbol and the digits.
    EXPECT_EQ(NumberExtensions::ToCurrencyString(-50), "-\u20B950");
    EXPECT_EQ(util::ToAmountString(1234.5, NumberFormat::Device()), "\u20B91,234.50");
    NumberFormat dollars;
    dollars.currencySymbol = "$";
    // A single group size repeats all the way up, which gives 1,234,567. The .125 used below is
    // exact in binary, so the third decimal is a true tie.
    dollars.numberGroupSizes = {3};
    EXPECT_EQ(util::ToAmountString(1234567.125, dollars), "$1,234,567.13");  // half away from zero
}

TEST(FormattedString, FixedDecimalsCarryAndGroup) {
    EXPECT_EQ(util::FormatFixed(9.9996, 3), "10.000");
    // Rounding carries through all the nines and adds a digit, so separators must be placed after
    // the carry, not before it.
    EXPECT_EQ(util::FormatFixed(999999.9996, 3, ","), "1,000,000.000");
    // A negative number that rounds to zero loses its minus sign.
    EXPECT_EQ(util::FormatFixed(-0.0001, 3), "0.000");
    EXPECT_EQ(util::FormatFixed(-2.5, 0), "-3");
    // The last group size repeats: three digits from the right, then pairs, giving 678, 45, 23 and
    // the remaining 1.
    EXPECT_EQ(util::FormatFixed(12345678, 0, ",", {3, 2}), "1,23,45,678");
}

TEST(FormattedString, PlainNumberTextIsTheShortestForm) {
    EXPECT_EQ(util::PlainNumberText(1234567), "1234567");
    EXPECT_EQ(util::PlainNumberText(0.1), "0.1");
    EXPECT_EQ(util::PlainNumberText(-2.5), "-2.5");
    // Very large values switch to an exponent, with a capital E and an explicit plus sign, while
    // 1e14 below is still written out in full.
    EXPECT_EQ(util::PlainNumberText(1e20), "1E+20");
    EXPECT_EQ(util::PlainNumberText(1e14), "100000000000000");
}

}  // namespace
