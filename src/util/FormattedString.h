#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// Number formats for on-screen text: short forms with a magnitude suffix ("1.5K", "2.5M"),
// fixed and grouped decimals, and rupee amounts.
//
//     util::ToFormattedString(1500.0, true, true);        // "1.5K"
//     util::ToFormattedString(1234567.0, false, 5);       // "1.235M" (at most about 5 digits)
//     NumberExtensions::ToCurrencyString(123456.0);       // "₹1,23,456"
namespace FormattedString {

// Suffixes by power of a thousand: index p / 3 for a number divided by 10^p.
extern const std::array<std::string_view, 13> nSuffs;

// `prefix`, then the number with three decimals (grouped with "," when `useCommas`), without
// trailing zeros or a trailing ".". With `useK`, numbers above 999 are divided by 1,000 ("K"),
// above 999,999 by 1,000,000 ("M") and above 99,999,999 by 100,000,000 ("B").
std::string FromDouble(double number, bool useCommas, bool useK, std::string_view prefix);

// Like FromDouble, but divides by the power of a thousand that keeps the text within about
// `maxDigits` characters (100 when 0), the prefix and the group separators included, and appends
// the suffix of that power from nSuffs.
std::string FromDouble_2(double number, bool useCommas, int maxDigits, std::string_view prefix);

}  // namespace FormattedString

// How amounts of money are written: the symbol, decimals and grouping of a culture.
struct NumberFormat {
    std::string currencySymbol = "\u20B9";
    int currencyDecimalDigits = 2;
    std::string numberGroupSeparator = ",";
    std::string numberDecimalSeparator = ".";
    // Sizes of the digit groups from the right; the last one repeats (Indian: 12,34,567).
    std::vector<int> numberGroupSizes = {3, 2};

    // The format of the device's culture: Indian rupees.
    static const NumberFormat& Device();
};

namespace NumberExtensions {
// The device culture's currency form without decimals: "₹1,23,457", "-₹50".
std::string ToCurrencyString(double number);
}  // namespace NumberExtensions

namespace util {

// FromDouble(number, useCommas, useK, prefix).
std::string ToFormattedString(double number, bool useCommas = false, bool useK = false, std::string_view prefix = "");
// FromDouble_2(number, useCommas, maxDigits, prefix).
std::string ToFormattedString(double number, bool useCommas, int maxDigits, std::string_view prefix = "");
// The short form with separators and no prefix: "1.5K", "12.35M".
std::string ToCurrencyString(double number);
// The currency form of `format`, with its decimals: "₹1,234.50".
std::string ToAmountString(double number, const NumberFormat& format);

// `value` with `decimals` decimals, rounded half away from zero; with `groupSeparator` not
// empty, the integer digits are grouped by `groupSizes` (the last size repeats). A value that
// rounds to zero has no sign.
std::string FormatFixed(double value, int decimals, std::string_view groupSeparator = "",
                        const std::vector<int>& groupSizes = {3}, std::string_view decimalSeparator = ".");
// The shortest text that reads back as the same number, as the default number text is written:
// "1234567", "0.1", "1E+20".
std::string PlainNumberText(double number);

}  // namespace util
