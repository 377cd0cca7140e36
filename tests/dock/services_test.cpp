/*
 * Checks that the minimal services hand each desktop clock update to the keeper they were built
 * with, and accept updates without one.
 */
#include "dock/services.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vellora::dock {
namespace {

TEST(MinimalPanels, DesktopClockGoesToItsKeeper) {
    struct Call {
        appearance::ClockConfig config;
        Instant now;
    };
    // Declared before the services, so it outlives the callback that refers to it.
    std::vector<Call> calls;
    DockServices services =
        minimal_dock_services({}, [&calls](const appearance::ClockConfig& c, Instant t) {
            calls.push_back({c, t});
        });
    const Instant t = Instant{} + std::chrono::seconds(5);
    services.panels->update_desktop_clock(appearance::ClockConfig{true, 2, 10, 990}, t);
    // A default config is not enabled, yet it is passed on, so the keeper also hears of a clock
    // that is off.
    services.panels->update_desktop_clock(appearance::ClockConfig{}, t);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].config, (appearance::ClockConfig{true, 2, 10, 990}));
    EXPECT_EQ(calls[0].now, t);
    EXPECT_FALSE(calls[1].config.Enabled);

    // Without a keeper the clock is simply not kept.
    DockServices bare = minimal_dock_services();
    bare.panels->update_desktop_clock(appearance::ClockConfig{true, 1, 500, 500}, t);
}

}  // namespace
}  // namespace vellora::dock
