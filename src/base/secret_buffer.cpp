#include "base/secret_buffer.hpp"

#include <algorithm>
#include <cstring>

namespace vellora {

void secure_zero(void* data, std::size_t size) noexcept {
    // Writing through a volatile pointer keeps the compiler from dropping the stores.
    volatile auto* p = static_cast<volatile std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        p[i] = 0;
    }
}

void SecretBuffer::reserve(std::size_t capacity) {
    if (capacity <= bytes_.capacity()) {
        return;
    }
    std::vector<std::uint8_t> grown;
    grown.reserve(capacity);
    grown.assign(bytes_.begin(), bytes_.end());
    clear();
    bytes_ = std::move(grown);
}

void SecretBuffer::append(const void* data, std::size_t size) {
    if (size == 0) {
        return;
    }
    const std::size_t used = bytes_.size();
    if (size > bytes_.capacity() - used) {
        // The source may lie inside this buffer: copy it before the old block is wiped.
        std::vector<std::uint8_t> grown;
        grown.reserve(std::max(used + size, bytes_.capacity() * 2));
        grown.assign(bytes_.begin(), bytes_.end());
        const auto* src = static_cast<const std::uint8_t*>(data);
        grown.insert(grown.end(), src, src + size);
        clear();
        bytes_ = std::move(grown);
        return;
    }
    // Within capacity the block stays where it is; the new bytes land past the old end.
    bytes_.resize(used + size);
    std::memmove(bytes_.data() + used, data, size);
}

}  // namespace vellora
