#include "shell/exe_display_cache.hpp"

#include <gtest/gtest.h>

namespace vellora::shell {
namespace {

TEST(ExeDisplayNameCache, EmptiesAtLimit) {
    ExeDisplayNameCache cache;
    for (std::size_t i = 0; i < ExeDisplayNameCache::kLimit; ++i) {
        cache.insert("p" + std::to_string(i), ExeDisplayName{"P", "C"});
    }
    EXPECT_EQ(cache.size(), 256u);
    cache.insert("p0", std::nullopt);  // even a replacement empties a full cache first
    EXPECT_EQ(cache.size(), 1u);
    ASSERT_TRUE(cache.lookup("p0").has_value());
    EXPECT_FALSE(cache.lookup("p0")->has_value());  // an absent name is cached too
    EXPECT_FALSE(cache.lookup("p1").has_value());
}

}  // namespace
}  // namespace vellora::shell
