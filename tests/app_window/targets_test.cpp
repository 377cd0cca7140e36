/*
 * Checks the two operations on hit targets: comparing them and finding the one under a point. A
 * target is an op plus a payload whose fields matter only for ops that use them. Entries are
 * searched by paint order, so what was recorded later lies on top.
 */
#include "app_window/targets.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vellora::app_window {
namespace {

using T = MainWindowTarget;

TEST(TargetsEqual, ComparesThePayloadOnlyWhereTheOpHasOne) {
    struct Case {
        T a;
        T b;
        bool equal;
    };
    // This op has no payload, so values left in the fields must not make it differ from a plain
    // one.
    T noisy_close = T::of(TargetOp::CloseWindow);
    noisy_close.byte = 7;
    noisy_close.number = 99;
    noisy_close.x = 3;
    // ShowPage carries its value in the byte, so the number is ignored.
    T byte_with_noise = T::with_byte(TargetOp::ShowPage, 1);
    byte_with_noise.number = 5;
    // The op is compared first: byte 1 under ShowPage and byte 1 under ShowSection are different
    // targets. An anchor needs both coordinates equal, so (500, 0) and (500, 500) differ. A
    // default target equals another default one, but not ShowPage with its byte at 0.
    const std::vector<Case> cases{
        {T::with_byte(TargetOp::ShowPage, 1), T::with_byte(TargetOp::ShowPage, 1), true},
        {T::with_byte(TargetOp::ShowPage, 1), T::with_byte(TargetOp::ShowPage, 2), false},
        {T::with_byte(TargetOp::ShowPage, 1), byte_with_noise, true},
        {T::with_byte(TargetOp::ShowPage, 1), T::with_byte(TargetOp::ShowSection, 1), false},
        {T::with_byte(TargetOp::ChooseCategory, 2), T::with_byte(TargetOp::ChooseCategory, 0),
         false},
        {T::anchor(0, 1000), T::anchor(0, 1000), true},
        {T::anchor(0, 1000), T::anchor(1000, 0), false},
        {T::anchor(500, 0), T::anchor(500, 500), false},
        {T::with_number(TargetOp::SelectPin, 3), T::with_number(TargetOp::SelectPin, 3), true},
        {T::with_number(TargetOp::SelectPin, 3), T::with_number(TargetOp::RemovePin, 3), false},
        {T::with_number(TargetOp::CatalogApp, 3), T::with_number(TargetOp::CatalogApp, 4), false},
        {T::with_number(TargetOp::DockSlider, 0), T::with_number(TargetOp::DockSlider, 2), false},
        {T::step(-1), T::step(-1), true},
        {T::step(-1), T::step(1), false},
        {T::of(TargetOp::CloseWindow), noisy_close, true},
        {T::of(TargetOp::CloseWindow), T::of(TargetOp::QuitApp), false},
        {T{}, T{}, true},
        {T{}, T::of(TargetOp::ShowPage), false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(targets_equal(cases[i].a, cases[i].b), cases[i].equal) << "case " << i;
        // The same pair is compared the other way round, since the result may not depend on which
        // side holds the noise.
        EXPECT_EQ(targets_equal(cases[i].b, cases[i].a), cases[i].equal) << "case " << i;
    }
}

TEST(HitTest, TheLastEnabledEntryContainingThePointWins) {
    // Three nested entries, each on top of the one before. The innermost is disabled, so a point
    // inside it falls through to the second.
    const std::vector<TargetEntry> targets{
        {T::with_byte(TargetOp::ShowPage, 0), 0, 0, 100, 100, true},
        {T::with_byte(TargetOp::ShowPage, 1), 10, 10, 50, 50, true},
        {T::with_byte(TargetOp::ShowPage, 2), 20, 20, 40, 40, false},
    };
    struct Case {
        float x;
        float y;
        // No value means that nothing is hit.
        std::optional<std::uint8_t> page;
    };
    const std::vector<Case> cases{
        {5, 5, 0},
        {30, 30, 1},  // the disabled entry on top does not take the point
        {10, 10, 1},  // left and top edges belong to the entry
        {50, 30, 0},  // right edge does not
        {30, 50, 0},  // bottom edge does not
        {100, 5, std::nullopt},
        {-1, 5, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<TargetEntry> hit = hit_test_main_window(targets, c.x, c.y);
        // Stops here on a mismatch, because the expected page is read below whenever there is a
        // hit.
        ASSERT_EQ(hit.has_value(), c.page.has_value()) << c.x << "," << c.y;
        if (hit) {
            EXPECT_EQ(hit->target.byte, *c.page) << c.x << "," << c.y;
        }
    }
    // With no entries recorded there is simply no hit.
    EXPECT_FALSE(hit_test_main_window({}, 0, 0));
}

}  // namespace
}  // namespace vellora::app_window
