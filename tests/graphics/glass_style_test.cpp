#include "graphics/glass_style.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace vellora::graphics {
namespace {

TEST(GlassOpacity, IsClampedToTheUnitRange) {
    struct Case {
        float in, out;
    };
    const Case cases[] = {{1.4f, 1.0f},
                          {-0.2f, 0.0f},
                          {0.35f, 0.35f},
                          {1.0f, 1.0f},
                          {0.0f, 0.0f},
                          {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                          {std::numeric_limits<float>::infinity(), 1.0f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(glass_opacity(c.in), c.out) << c.in;
    }
}

}  // namespace
}  // namespace vellora::graphics
