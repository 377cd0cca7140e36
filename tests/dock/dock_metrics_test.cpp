/*
 * Pins the system area's width: 237 bare, 34 more for the first flag, 227 for the second, 261 for
 * both.
 */
#include "dock/dock_metrics.hpp"

#include <gtest/gtest.h>

namespace vellora::dock {
namespace {

TEST(SystemArea, BellAndMediaWidenIt) {
    EXPECT_DOUBLE_EQ(system_area_width(false, false), 237);
    EXPECT_DOUBLE_EQ(system_area_width(true, false), 271);
    EXPECT_DOUBLE_EQ(system_area_width(false, true), 464);
    EXPECT_DOUBLE_EQ(system_area_width(true, true), 498);
}

}  // namespace
}  // namespace vellora::dock
