#pragma once
// A growable text buffer for secret material that is appended piece by piece (form bodies,
// cookie headers, signature input). Growth doubles the block and wipes the old one; release
// wipes the whole block, spare room included.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/secret_buffer.hpp"

namespace vellora::lighting {

class SecretWriter {
  public:
    SecretWriter() = default;
    explicit SecretWriter(std::size_t capacity) : block_(capacity) {}
    SecretWriter(const SecretWriter&) = delete;
    SecretWriter& operator=(const SecretWriter&) = delete;
    ~SecretWriter() { wipe(); }

    void append(std::string_view text) {
        if (text.empty()) {
            return;
        }
        reserve(used_ + text.size());
        std::memcpy(block_.data() + used_, text.data(), text.size());
        used_ += text.size();
    }

    std::string_view view() const noexcept {
        return {reinterpret_cast<const char*>(block_.data()), used_};
    }
    std::size_t size() const noexcept { return used_; }

    // A wiping copy of the text.
    SecretBuffer to_buffer() const { return SecretBuffer(block_.data(), used_); }

    void wipe() noexcept {
        if (!block_.empty()) {
            secure_zero(block_.data(), block_.size());
        }
        used_ = 0;
    }

  private:
    void reserve(std::size_t need) {
        if (need <= block_.size()) {
            return;
        }
        std::vector<std::uint8_t> grown(std::max<std::size_t>(need, block_.size() * 2 + 64));
        if (used_ > 0) {
            std::memcpy(grown.data(), block_.data(), used_);
        }
        if (!block_.empty()) {
            secure_zero(block_.data(), block_.size());
        }
        block_.swap(grown);
    }

    std::vector<std::uint8_t> block_;  // always fully sized; used_ bytes hold the text
    std::size_t used_ = 0;
};

}  // namespace vellora::lighting
