#pragma once
// Secret material (tokens, keys, passwords, decrypted file contents) lives here and is
// overwritten with zeros before its memory is released.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vellora {

void secure_zero(void* data, std::size_t size) noexcept;

class SecretBuffer {
  public:
    SecretBuffer() = default;
    explicit SecretBuffer(std::size_t size) : bytes_(size) {}
    SecretBuffer(const void* data, std::size_t size)
        : bytes_(static_cast<const std::uint8_t*>(data),
                 static_cast<const std::uint8_t*>(data) + size) {}
    explicit SecretBuffer(std::string_view text) : SecretBuffer(text.data(), text.size()) {}
    SecretBuffer(const SecretBuffer& other) : bytes_(other.bytes_) {}
    SecretBuffer(SecretBuffer&& other) noexcept : bytes_(std::move(other.bytes_)) {}
    SecretBuffer& operator=(const SecretBuffer& other) {
        if (this != &other) {
            clear();
            bytes_ = other.bytes_;
        }
        return *this;
    }
    SecretBuffer& operator=(SecretBuffer&& other) noexcept {
        if (this != &other) {
            clear();
            bytes_ = std::move(other.bytes_);
        }
        return *this;
    }
    ~SecretBuffer() { clear(); }

    std::uint8_t* data() noexcept { return bytes_.data(); }
    const std::uint8_t* data() const noexcept { return bytes_.data(); }
    std::size_t size() const noexcept { return bytes_.size(); }
    bool empty() const noexcept { return bytes_.empty(); }
    std::string_view view() const noexcept {
        return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
    }

    // Growth moves the bytes to a block at least twice as large and zeroes the old block before
    // it is released, so no copy of the secret is left behind and piecewise writing stays linear.
    void append(const void* data, std::size_t size);
    void append(std::string_view text) { append(text.data(), text.size()); }
    // Room for `capacity` bytes without another move.
    void reserve(std::size_t capacity);

    void clear() noexcept {
        if (!bytes_.empty()) {
            secure_zero(bytes_.data(), bytes_.size());
        }
        bytes_.clear();
        bytes_.shrink_to_fit();
    }

    friend bool operator==(const SecretBuffer& a, const SecretBuffer& b) {
        return a.bytes_ == b.bytes_;
    }

  private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace vellora
