#include "base/secret_buffer.hpp"

#include <cstring>

namespace vellora {

void secure_zero(void* data, std::size_t size) noexcept {
    // Writing through a volatile pointer keeps the compiler from dropping the stores.
    volatile auto* p = static_cast<volatile std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        p[i] = 0;
    }
}

void SecretBuffer::append(const void* data, std::size_t size) {
    if (size == 0) {
        return;
    }
    std::vector<std::uint8_t> grown;
    grown.reserve(bytes_.size() + size);
    grown.insert(grown.end(), bytes_.begin(), bytes_.end());
    const auto* src = static_cast<const std::uint8_t*>(data);
    grown.insert(grown.end(), src, src + size);
    clear();
    bytes_ = std::move(grown);
}

}  // namespace vellora
