/*
 * Gives the drawing tests a pixel buffer whose surroundings can be inspected afterwards: draw
 * through pixels(), then ask guards_intact() and painted().
 */
#pragma once
// A width x height picture with guard words on both sides, so a write past either end shows.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vellora::seasonal {

struct GuardedPixels {
    // Negative sizes count as zero, which leaves just the two pads. A 300 x 38 picture takes 11400
    // + 128 words.
    GuardedPixels(std::int32_t w, std::int32_t h, std::uint32_t guard_word, std::uint32_t inside)
        : width(w),
          height(h),
          guard(guard_word),
          store(
              static_cast<std::size_t>(std::max(w, 0)) * static_cast<std::size_t>(std::max(h, 0)) +
                  2 * kPad,
              guard_word) {
        std::fill(store.begin() + kPad, store.end() - kPad, inside);
    }

    std::span<std::uint32_t> pixels() {
        return std::span(store).subspan(kPad, store.size() - 2 * kPad);
    }
    // Coordinates are not checked and must lie inside the picture.
    std::uint32_t at(std::int32_t x, std::int32_t y) const {
        return store[kPad + static_cast<std::size_t>(y) * width + x];
    }
    bool guards_intact() const {
        for (std::size_t i = 0; i < kPad; ++i) {
            if (store[i] != guard || store[store.size() - 1 - i] != guard) {
                return false;
            }
        }
        return true;
    }
    // Counts nonzero words between the pads, whatever their colour.
    std::size_t painted() const {
        std::size_t n = 0;
        for (std::size_t i = kPad; i < store.size() - kPad; ++i) {
            n += store[i] != 0 ? 1 : 0;
        }
        return n;
    }

    // Writes further out than this many words go unnoticed.
    static constexpr std::size_t kPad = 64;
    std::int32_t width;
    std::int32_t height;
    std::uint32_t guard;
    std::vector<std::uint32_t> store;
};

}  // namespace vellora::seasonal
