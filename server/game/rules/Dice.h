#pragma once

// The dice: random bytes from a source behind an interface, turned into faces 1 ... 6 without bias.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace ludo::rules {

// A source of random bytes.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Fills `out` completely. Returns false when the source failed (the bytes are then unusable).
    virtual bool Fill(std::span<std::uint8_t> out) = 0;
};

// The operating system's cryptographic generator (getrandom(2)).
class SystemByteSource final : public ByteSource {
  public:
    bool Fill(std::span<std::uint8_t> out) override;
};

// Anything that hands out dice faces, 1 ... 6.
class FaceSource {
  public:
    virtual ~FaceSource() = default;
    virtual int NextFace() = 0;
};

// Every 32-bit value below this bound is accepted: it is the largest multiple of 6 that fits, so each
// face owns exactly kValuesPerFace accepted values.
inline constexpr std::uint64_t kAcceptBound = (std::uint64_t{1} << 32) / 6 * 6;  // 4294967292
inline constexpr std::uint32_t kValuesPerFace = static_cast<std::uint32_t>(kAcceptBound / 6);

// The face of one 32-bit value, or nothing when the value lies in the rejected top (the last four
// values), which would favour faces 1 to 4. Face f owns the values [(f - 1) k, f k) with
// k = kValuesPerFace.
constexpr std::optional<int> FaceFromU32(std::uint32_t value) {
    if (value >= kAcceptBound) return std::nullopt;
    return static_cast<int>(value / kValuesPerFace) + 1;
}

// Fair dice over a byte source: reads 32-bit little-endian values and rejects those FaceFromU32 refuses.
// Bytes are read in blocks to keep system calls rare.
class Dice final : public FaceSource {
  public:
    explicit Dice(ByteSource& source) : source_(source) {}

    // A face 1 ... 6. A failing source is retried; a cryptographic source that keeps failing is a
    // broken machine, and the call aborts rather than hand out predictable faces.
    int NextFace() override;

    // Bytes consumed so far (4 per value drawn, rejected values included).
    std::uint64_t bytesUsed() const { return bytesUsed_; }

  private:
    std::uint32_t NextU32();

    ByteSource& source_;
    std::array<std::uint8_t, 256> buffer_{};
    std::size_t next_ = buffer_.size();
    std::uint64_t bytesUsed_ = 0;
};

}  // namespace ludo::rules
