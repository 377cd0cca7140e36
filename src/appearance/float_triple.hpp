#pragma once
// A small record of three floats and a tag, compared as floats.

#include <cstdint>

namespace vellora::appearance {

// Three floats and a tag; equal only when all three floats compare equal (a NaN never does).
struct FloatTriple {
    float a = 0;
    float b = 0;
    float c = 0;
    std::int32_t tag = 0;

    friend constexpr bool operator==(const FloatTriple&, const FloatTriple&) = default;
};

}  // namespace vellora::appearance
