/*
 * Turns a number into text by counting the zeros and hashes of a pattern. The number is first
 * written with the most decimals allowed, then optional zeros are trimmed, and last the whole part
 * is padded or its lone zero dropped.
 */
#include "ui/bind/NumberPattern.h"

#include "util/FormattedString.h"

std::string FormatNumberPattern(double number, std::string_view pattern) {
    const std::size_t dot = pattern.find('.');
    const std::string_view whole = pattern.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1);
    int minWhole = 0;
    for (char c : whole) minWhole += c == '0' ? 1 : 0;
    int required = 0, optional = 0;
    for (char c : fraction) {
        if (c == '0') ++required;
        if (c == '#') ++optional;
    }
    const bool grouped = whole.find(',') != std::string_view::npos;
    std::string text = util::FormatFixed(number, required + optional, grouped ? "," : "");
    if (optional > 0 && text.find('.') != std::string::npos) {
        std::size_t keep = text.size();
        // At most one zero goes per hash, so required decimals stay. With "0.##", "2.00" loses
        // both zeros and then the bare point, giving "2".
        int trimmable = optional;
        while (trimmable-- > 0 && keep > 0 && text[keep - 1] == '0') --keep;
        if (keep > 0 && text[keep - 1] == '.') --keep;
        text.resize(keep);
    }
    // Pads the whole part with zeros after any sign.
    const std::size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    std::size_t wholeEnd = text.find('.');
    if (wholeEnd == std::string::npos) wholeEnd = text.size();
    int digits = 0;
    for (std::size_t i = start; i < wholeEnd; ++i) digits += text[i] >= '0' && text[i] <= '9' ? 1 : 0;
    // Group commas do not count as digits. With "00", "-5" becomes "-05".
    if (digits < minWhole) text.insert(start, static_cast<std::size_t>(minWhole - digits), '0');
    // A pattern without a whole zero, such as "#.00", turns "0.50" into ".50".
    if (minWhole == 0 && text.size() > start + 1 && text[start] == '0' && text[start + 1] == '.') text.erase(start, 1);
    return text;
}
