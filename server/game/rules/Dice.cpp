/*
 * Serves dice faces from a block buffer that SystemByteSource refills through getrandom; NextFace
 * keeps drawing 32-bit values until FaceFromU32 accepts one.
 */
#include "server/game/rules/Dice.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

namespace ludo::rules {

bool SystemByteSource::Fill(std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        // getrandom may deliver fewer bytes than asked, so the loop continues from done; a call
        // interrupted by a signal is repeated.
        const ssize_t n = getrandom(out.data() + done, out.size() - done, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::uint32_t Dice::NextU32() {
    if (next_ + 4 > buffer_.size()) {
        int failures = 0;
        while (!source_.Fill(buffer_)) {
            if (++failures == 100) std::abort();
        }
        next_ = 0;
    }
    const std::uint8_t* b = buffer_.data() + next_;
    next_ += 4;
    bytesUsed_ += 4;
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
}

int Dice::NextFace() {
    for (;;) {
        if (const auto face = FaceFromU32(NextU32())) return *face;
    }
}

}  // namespace ludo::rules
