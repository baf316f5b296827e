/*
 * Checks UTF-8 in one forward pass, for the input that the inline IsValidUtf8 could not accept as
 * short ASCII. Each round either skips ASCII or checks one whole sequence, and the first bad byte
 * ends the pass.
 */
#include "platform/gameserver/Utf8.h"

#include <cstring>

namespace gs::detail {

bool IsValidUtf8Bytes(const uint8_t* data, size_t size) {
    size_t i = 0;
    while (i < size) {
        // Most text on the wire is ASCII: skip it eight bytes at a time.
        if (i + 8 <= size) {
            // memcpy allows any alignment, and testing all eight top bits gives the same answer in
            // either byte order.
            uint64_t block;
            std::memcpy(&block, data + i, 8);
            if ((block & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const uint8_t lead = data[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t length;
        uint8_t low = 0x80;  // bounds of the second byte, narrowed to refuse overlong forms and surrogates
        uint8_t high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) {
                // E0 9F BF would be an overlong U+07FF, and ED A0 80 below would be the surrogate
                // U+D800.
                low = 0xA0;
            } else if (lead == 0xED) {
                high = 0x9F;
            }
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) {
                low = 0x90;
            } else if (lead == 0xF4) {
                high = 0x8F;
            }
        } else {
            return false;
        }
        // Must precede the reads below; i < size here, so the subtraction cannot wrap.
        if (size - i < length) {
            return false;
        }
        if (data[i + 1] < low || data[i + 1] > high) {
            return false;
        }
        for (size_t k = 2; k < length; ++k) {
            if ((data[i + k] & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

}  // namespace gs::detail
