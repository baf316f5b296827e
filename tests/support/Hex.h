#pragma once

// Hex text of byte strings, for tests that compare encodings with written-out vectors.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gs::test {

// Lower-case hex pairs without separators.
std::string ToHex(std::span<const uint8_t> bytes);
// Accepts pairs of hex digits; spaces between them are ignored. Aborts the test binary on bad input.
std::vector<uint8_t> FromHex(std::string_view hex);

}  // namespace gs::test
