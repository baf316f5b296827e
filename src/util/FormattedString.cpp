/*
 * Turns numbers into on-screen text. The short forms scale the number down, pass it through
 * FormatFixed with three decimals, strip the zeros and append a suffix; they differ in how the
 * divisor is chosen, by fixed thresholds or by the length of the unscaled text. The currency forms
 * built on Currency format the magnitude alone and put sign and symbol in front. FormatFixed
 * rounds, carries and groups on decimal digits held as text, not by floating-point arithmetic.
 */
#include "util/FormattedString.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/engine/Utf8.h"

namespace FormattedString {
namespace {

// Length as the text counts it on screen: UTF-16 units (a rupee sign is one).
int DisplayLength(std::string_view text) { return static_cast<int>(engine::utf8::Utf16Length(text)); }

// Drops trailing zeros of the decimals, then a trailing ".".
void StripTrailingZeros(std::string& text) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
}

std::string WithThreeDecimals(double number, bool useCommas, std::string_view prefix) {
    std::string text(prefix);
    text += util::FormatFixed(number, 3, useCommas ? "," : "");
    // Relies on the point that three decimals bring along: it keeps the stripping away from
    // whole-number zeros, so "100.000" shrinks to "100." and then "100".
    StripTrailingZeros(text);
    return text;
}

}  // namespace

const std::array<std::string_view, 13> nSuffs = {"", "K", "M", "B", "T", "Q", "QN", "S", "SP", "I", "I", "I", "I"};

std::string FromDouble(double number, bool useCommas, bool useK, std::string_view prefix) {
    std::string_view suffix;
    // The thresholds are tested on the signed value, so a negative amount keeps its full length.
    // 2,500,000 takes the "M" branch and gives "2.5M".
    if (useK) {
        // The "B" divisor is 100,000,000 on purpose: amounts of that size are shown in those units.
        if (number > 99'999'999) {
            number /= 100'000'000;
            suffix = "B";
        } else if (number > 999'999) {
            number /= 1'000'000;
            suffix = "M";
        } else if (number > 999) {
            number /= 1'000;
            suffix = "K";
        }
    }
    std::string text = WithThreeDecimals(number, useCommas, prefix);
    text += suffix;
    return text;
}

// Example: 1234567 with maxDigits 5, no commas and no prefix has 7 characters, so the excess is 2,
// the power 6 and the result "1.235M".
std::string FromDouble_2(double number, bool useCommas, int maxDigits, std::string_view prefix) {
    int allowed = (maxDigits == 0 ? 100 : maxDigits) - DisplayLength(prefix);
    // Room for the separators: one per three digits.
    if (useCommas && !(allowed - 1 < -2)) allowed -= std::min(allowed, (allowed - 1) / 3);
    // When the prefix uses up the whole allowance the excess is 0 and the number stays unscaled. A
    // minus sign and a decimal point count towards the length too.
    const int excess = allowed <= 0 ? 0 : DisplayLength(util::PlainNumberText(number)) - allowed;
    // The next multiple of three at or above the excess (1 -> 3; 2, 3, 4 -> 6; ...).
    const int power = excess >= 1 ? excess + 4 - ((excess + 1) % 3) : 0;
    const double scaled = number / std::pow(10.0, power);
    std::string text = WithThreeDecimals(scaled, useCommas, prefix);
    // Beyond the table the largest suffix stands for every larger power.
    const std::size_t index = std::min<std::size_t>(static_cast<std::size_t>(power / 3), nSuffs.size() - 1);
    text += nSuffs[index];
    return text;
}

}  // namespace FormattedString

const NumberFormat& NumberFormat::Device() {
    static const NumberFormat format;
    return format;
}

namespace {

std::string Currency(double number, int decimals, const NumberFormat& format) {
    const std::string digits = util::FormatFixed(std::fabs(number), decimals, format.numberGroupSeparator,
                                                 format.numberGroupSizes, format.numberDecimalSeparator);
    // Decided on the rounded digits: -0.4 without decimals gives "0", which has no nonzero digit,
    // so the text is "₹0" and not "-₹0".
    const bool negative = number < 0 && digits.find_first_not_of("0.,") != std::string::npos;
    return (negative ? "-" : "") + format.currencySymbol + digits;
}

}  // namespace

namespace NumberExtensions {
std::string ToCurrencyString(double number) { return Currency(number, 0, NumberFormat::Device()); }
}  // namespace NumberExtensions

namespace util {

std::string ToFormattedString(double number, bool useCommas, bool useK, std::string_view prefix) {
    return FormattedString::FromDouble(number, useCommas, useK, prefix);
}

// The type of the third argument picks the overload: an int is a length limit, a bool switches the
// fixed "K"/"M"/"B" thresholds.
std::string ToFormattedString(double number, bool useCommas, int maxDigits, std::string_view prefix) {
    return FormattedString::FromDouble_2(number, useCommas, maxDigits, prefix);
}

// Adds no currency symbol, unlike the function of the same name in NumberExtensions.
std::string ToCurrencyString(double number) { return FormattedString::FromDouble(number, true, true, ""); }

std::string ToAmountString(double number, const NumberFormat& format) {
    return Currency(number, format.currencyDecimalDigits, format);
}

std::string FormatFixed(double value, int decimals, std::string_view groupSeparator, const std::vector<int>& groupSizes,
                        std::string_view decimalSeparator) {
    // NaN and infinity must leave here, because the digit handling below counts on a decimal point
    // that printf does not write for them.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-\u221E" : "\u221E";
    // The clamp also bounds the buffer: the largest double has 309 whole digits, which with the
    // point, at most 40 decimals and the terminator makes 351 characters.
    decimals = std::clamp(decimals, 0, 15);
    // The exact decimal expansion (well past the kept digits) decides the rounding: half away
    // from zero needs only the first dropped digit.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals + 25, std::fabs(value));
    std::string text = buffer;
    const std::size_t dot = text.find('.');
    std::string whole = text.substr(0, dot);
    std::string fraction = text.substr(dot + 1, static_cast<std::size_t>(decimals));
    // 0.125 to two decimals drops a "5" and becomes 0.13; 1.005 is stored slightly below that
    // value, drops a "4" and becomes 1.00.
    if (text[dot + 1 + static_cast<std::size_t>(decimals)] >= '5') {
        // Carry through the kept decimals into the whole part.
        int i = static_cast<int>(fraction.size()) - 1;
        for (; i >= 0; --i) {
            if (fraction[static_cast<std::size_t>(i)] == '9') {
                fraction[static_cast<std::size_t>(i)] = '0';
                continue;
            }
            ++fraction[static_cast<std::size_t>(i)];
            break;
        }
        // Reached when all kept decimals were 9 or none are kept. 9.9996 to three decimals turns
        // "999" into "000", then "9" into "0", and the inserted "1" gives "10.000".
        if (i < 0) {
            int j = static_cast<int>(whole.size()) - 1;
            for (; j >= 0; --j) {
                if (whole[static_cast<std::size_t>(j)] == '9') {
                    whole[static_cast<std::size_t>(j)] = '0';
                    continue;
                }
                ++whole[static_cast<std::size_t>(j)];
                break;
            }
            if (j < 0) whole.insert(whole.begin(), '1');
        }
    }
    if (!groupSeparator.empty() && !groupSizes.empty()) {
        std::string grouped;
        std::size_t group = 0;
        int size = groupSizes[0];
        int inGroup = 0;
        for (std::size_t k = whole.size(); k-- > 0;) {
            // The separator goes in only when a further digit follows, so the text never starts
            // with one. Sizes {3, 2} turn 1234567 into "12,34,567"; a size of 0 leaves the
            // remaining digits ungrouped.
            if (size > 0 && inGroup == size) {
                grouped.insert(0, groupSeparator);
                inGroup = 0;
                if (group + 1 < groupSizes.size()) size = groupSizes[++group];
            }
            grouped.insert(grouped.begin(), whole[k]);
            ++inGroup;
        }
        whole = grouped;
    }
    // Tested after rounding, so -0.0004 to three decimals comes out as "0.000".
    const bool zero =
        whole.find_first_not_of("0,") == std::string::npos && fraction.find_first_not_of('0') == std::string::npos;
    std::string out = value < 0 && !zero ? "-" : "";
    out += whole;
    if (decimals > 0) {
        out += decimalSeparator;
        out += fraction;
    }
    return out;
}

std::string PlainNumberText(double number) {
    if (std::isnan(number)) return "NaN";
    if (std::isinf(number)) return number < 0 ? "-\u221E" : "\u221E";
    char buffer[400];
    const double magnitude = std::fabs(number);
    // Zero is kept out of the scientific form, which would write it as "0e+00".
    const bool scientific = magnitude >= 1e15 || (magnitude != 0 && magnitude < 1e-5);
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number,
                                      scientific ? std::chars_format::scientific : std::chars_format::fixed);
    // to_chars writes no terminator, so the end pointer sets the length.
    std::string text(buffer, result.ptr);
    std::replace(text.begin(), text.end(), 'e', 'E');
    return text;
}

}  // namespace util
