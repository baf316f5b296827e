/*
 * Keeps a reference count, a length and the bytes in one allocation, freed with the last
 * reference.
 */
#include "server/net/SharedBytes.h"

#include <cstring>
#include <new>

namespace server::net {

SharedBytes SharedBytes::Copy(std::span<const uint8_t> bytes) {
    SharedBytes shared;
    if (bytes.empty()) {
        return shared;
    }
    void* memory = ::operator new(sizeof(Block) + bytes.size());
    // The count starts at 1, the returned handle's own reference.
    shared.block_ = new (memory) Block{{1}, static_cast<uint32_t>(bytes.size())};
    std::memcpy(static_cast<unsigned char*>(memory) + sizeof(Block), bytes.data(), bytes.size());
    return shared;
}

void SharedBytes::Release() {
    // An old count of 1 means the last reference; acq_rel orders other threads' releases before
    // the free.
    if (block_ != nullptr && block_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        block_->~Block();
        ::operator delete(block_);
    }
    block_ = nullptr;
}

}  // namespace server::net
