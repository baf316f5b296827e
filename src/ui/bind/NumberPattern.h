#pragma once

#include <string>
#include <string_view>

// Writes a number with a custom numeric pattern of zeros and hashes: "00" pads the whole part to
// two digits, "0.00" keeps two decimals, "0.##" up to two, "#,##0" groups thousands. The number
// is rounded half away from zero to the decimals the pattern allows.
std::string FormatNumberPattern(double number, std::string_view pattern);
