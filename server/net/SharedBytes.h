#pragma once

// An encoded frame shared by every recipient of a broadcast: the bytes and their reference count live in one
// allocation, made once per frame; handing the frame to another reader only counts a reference (no copy, no
// allocation). The count is atomic, so the last reader to release it may be on any thread.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace server::net {

class SharedBytes {
  public:
    SharedBytes() = default;
    // A shared copy of `bytes` (empty input: an empty, false handle).
    static SharedBytes Copy(std::span<const uint8_t> bytes);

    SharedBytes(const SharedBytes& other) noexcept : block_(other.block_) { Retain(); }
    SharedBytes(SharedBytes&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    SharedBytes& operator=(const SharedBytes& other) noexcept {
        SharedBytes copy(other);
        std::swap(block_, copy.block_);
        return *this;
    }
    SharedBytes& operator=(SharedBytes&& other) noexcept {
        SharedBytes moved(std::move(other));
        std::swap(block_, moved.block_);
        return *this;
    }
    ~SharedBytes() { Release(); }

    explicit operator bool() const { return block_ != nullptr; }
    const uint8_t* data() const { return block_ != nullptr ? reinterpret_cast<const uint8_t*>(block_ + 1) : nullptr; }
    size_t size() const { return block_ != nullptr ? block_->size : 0; }
    // Readers holding these bytes (for tests).
    uint32_t UseCount() const { return block_ != nullptr ? block_->refs.load(std::memory_order_relaxed) : 0; }

  private:
    // Followed in the same allocation by `size` bytes.
    struct alignas(std::max_align_t) Block {
        std::atomic<uint32_t> refs;
        uint32_t size;
    };

    void Retain() const {
        if (block_ != nullptr) {
            block_->refs.fetch_add(1, std::memory_order_relaxed);
        }
    }
    void Release();

    Block* block_ = nullptr;
};

}  // namespace server::net
