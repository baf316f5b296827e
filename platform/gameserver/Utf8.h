#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace gs {

namespace detail {
bool IsValidUtf8Bytes(const uint8_t* data, size_t size);
}

// True when the bytes are well-formed UTF-8: shortest forms only, no surrogates (U+D800..U+DFFF),
// nothing above U+10FFFF. Keys and most strings on the wire are short ASCII, which this checks inline,
// a word at a time; everything else goes to the full check.
inline bool IsValidUtf8(const uint8_t* p, size_t n) {
    constexpr uint64_t kHighBits = 0x8080808080808080ULL;
    if (n >= 8 && n <= 16) {
        uint64_t a;
        uint64_t b;
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + n - 8, 8);  // overlaps the first word when n < 16
        if (((a | b) & kHighBits) == 0) {
            return true;
        }
    } else if (n >= 4 && n < 8) {
        uint32_t a;
        uint32_t b;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + n - 4, 4);
        if (((a | b) & static_cast<uint32_t>(kHighBits)) == 0) {
            return true;
        }
    } else if (n < 4) {
        uint8_t bits = 0;
        for (size_t i = 0; i < n; ++i) {
            bits |= p[i];
        }
        if ((bits & 0x80) == 0) {
            return true;
        }
    }
    return detail::IsValidUtf8Bytes(p, n);
}

inline bool IsValidUtf8(std::string_view text) {
    return IsValidUtf8(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace gs
