#include "dock/glass_tint.hpp"

#include <gtest/gtest.h>

namespace vellora::dock {
namespace {

using appearance::pack_rgba;

struct TintCase {
    const char* name;
    Rgb8 colour;
    bool light;
    appearance::PackedColor want;
};

class GlassTintTest : public ::testing::TestWithParam<TintCase> {};

TEST_P(GlassTintTest, EverySampleIsTintedByItsOwnLuma) {
    const TintCase& c = GetParam();
    // The case's colour sits in one slot among neutral neighbours: each slot is mapped on its
    // own, whatever lies next to it.
    for (std::size_t slot = 0; slot < 5; ++slot) {
        BackdropSamples samples{};
        samples.fill(Rgb8{10, 200, 30});
        samples[slot] = c.colour;
        const GlassTints tints = glass_tint_colours(samples, c.light);
        EXPECT_EQ(tints[slot], c.want) << "slot " << slot;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GlassTintTest,
    ::testing::Values(
        // A mid-grey backdrop: grey stays grey, lifted by the theme.
        TintCase{"mid_grey_light", {128, 128, 128}, true, pack_rgba(226, 226, 226, 220)},
        TintCase{"mid_grey_dark", {128, 128, 128}, false, pack_rgba(171, 171, 171, 190)},
        // Black lifts to the theme's offset; white saturates at 255 in both themes.
        TintCase{"black_light", {0, 0, 0}, true, pack_rgba(43, 43, 43, 220)},
        TintCase{"black_dark", {0, 0, 0}, false, pack_rgba(26, 26, 26, 190)},
        TintCase{"white_light", {255, 255, 255}, true, pack_rgba(255, 255, 255, 220)},
        TintCase{"white_dark", {255, 255, 255}, false, pack_rgba(255, 255, 255, 190)},
        // Saturated colours clamp at both ends of a channel: u = 76.245 for pure red.
        TintCase{"red_light", {255, 0, 0}, true, pack_rgba(255, 0, 0, 220)},
        TintCase{"red_dark", {255, 0, 0}, false, pack_rgba(255, 0, 0, 190)},
        // A muted colour is pushed away from its grey: u = 111.39, base 202.29.
        TintCase{"muted_green_light", {100, 120, 110}, true, pack_rgba(177, 220, 198, 220)},
        // u = 57.44, base 90.9072: (40 - u) x 1.72 + base = 60.9, (60 - u) x 1.72 + base = 95.3,
        // (90 - u) x 1.72 + base = 146.9.
        TintCase{"dark_blue_dark", {40, 60, 90}, false, pack_rgba(61, 95, 147, 190)}),
    [](const ::testing::TestParamInfo<TintCase>& info) { return std::string(info.param.name); });

TEST(GlassTint, FiveDifferentSamplesKeepTheirOrder) {
    const BackdropSamples samples{Rgb8{0, 0, 0}, Rgb8{128, 128, 128}, Rgb8{255, 255, 255},
                                  Rgb8{255, 0, 0}, Rgb8{40, 60, 90}};
    const GlassTints tints = glass_tint_colours(samples, false);
    EXPECT_EQ(tints[0], pack_rgba(26, 26, 26, 190));
    EXPECT_EQ(tints[1], pack_rgba(171, 171, 171, 190));
    EXPECT_EQ(tints[2], pack_rgba(255, 255, 255, 190));
    EXPECT_EQ(tints[3], pack_rgba(255, 0, 0, 190));
    EXPECT_EQ(tints[4], pack_rgba(61, 95, 147, 190));
}

}  // namespace
}  // namespace vellora::dock
