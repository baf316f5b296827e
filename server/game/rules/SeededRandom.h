#pragma once

// A small, fast, seeded generator (xoshiro256**): the same seed gives the same sequence on every
// machine. For bots, tests and benchmarks; the dice of a real table use the system's cryptographic
// source instead.

#include <cstdint>
#include <span>

#include "server/game/rules/Dice.h"

namespace ludo::rules {

class SeededRandom final : public ByteSource, public FaceSource {
  public:
    explicit SeededRandom(std::uint64_t seed);

    std::uint64_t NextU64();
    std::uint32_t NextU32() { return static_cast<std::uint32_t>(NextU64() >> 32); }
    // Uniform in [0, bound), without bias; bound >= 1.
    std::uint32_t Below(std::uint32_t bound);

    bool Fill(std::span<std::uint8_t> out) override;
    int NextFace() override { return static_cast<int>(Below(6)) + 1; }

  private:
    std::uint64_t s_[4];
};

}  // namespace ludo::rules
