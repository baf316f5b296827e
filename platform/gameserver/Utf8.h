#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace gs {

// True when the bytes are well-formed UTF-8: shortest forms only, no surrogates (U+D800..U+DFFF),
// nothing above U+10FFFF.
bool IsValidUtf8(const uint8_t* data, size_t size);

inline bool IsValidUtf8(std::string_view text) {
    return IsValidUtf8(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace gs
