#pragma once

#include <string_view>

namespace engine {

// Reads a whole text as a decimal number, as std::from_chars does in its general format: an
// optional "-", digits with an optional "." and fraction, an optional exponent; nothing else (no
// "+", no spaces, no hex, no inf or nan), independent of the locale. False when the text is not
// such a number or its value is not finite; `out` is then left alone.
bool ParseDecimal(std::string_view text, double* out);

}  // namespace engine
