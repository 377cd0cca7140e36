/*
 * Checks the resources the dock draws with: text formats scaled for the display, glyph outlines,
 * the logo bytes and the icon cache. The formats and glyphs are built once for a scale and then
 * looked up by their enum value. The cache tests follow icon handles through moves, replacement
 * and destruction, using a counting destroy function in place of the system's.
 */
#include "dock/render_resources.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vellora::dock {
namespace {

TEST(DockRenderResources, TextFormatsAreScaledCentredVerticallyAndCutWithAnEllipsis) {
    const auto formats = build_dock_text_formats(1.5);
    struct Expected {
        DockTextStyle style;
        float size;
        graphics::TextAlign align;
        std::uint16_t weight;
    };
    // Sizes are the unscaled ones times 1.5: Clock 12.5 gives 18.75, Date 10.5 gives 15.75, and
    // InputLetter 13.25 gives 19.875.
    const Expected expected[] = {
        {DockTextStyle::Clock, 18.75f, graphics::TextAlign::Center, 400},
        {DockTextStyle::Date, 15.75f, graphics::TextAlign::Center, 400},
        {DockTextStyle::Label, 18, graphics::TextAlign::Leading, 400},
        {DockTextStyle::SmallLabel, 15, graphics::TextAlign::Leading, 400},
        {DockTextStyle::InputLetter, 19.875f, graphics::TextAlign::Center, 500},
    };
    for (const Expected& e : expected) {
        const graphics::TextFormat& f = formats[static_cast<std::size_t>(e.style)];
        EXPECT_FLOAT_EQ(f.size, e.size);
        EXPECT_EQ(f.align, e.align);
        EXPECT_EQ(f.weight, e.weight);
        EXPECT_EQ(f.family, "Segoe UI");
        EXPECT_EQ(f.locale, "zh-CN");
        EXPECT_EQ(f.paragraph, graphics::ParagraphAlign::Center);
        EXPECT_EQ(f.wrapping, graphics::TextWrapping::NoWrap);
        EXPECT_EQ(f.trimming, graphics::TextTrimming::CharacterEllipsis);
    }
}

TEST(DockRenderResources, EveryGlyphParsesIntoTheTwentyFourUnitBox) {
    auto built = build_dock_render_resources(nullptr, 1);
    ASSERT_TRUE(built.ok()) << built.error().text();
    for (std::size_t i = 0; i < kDockGlyphCount; ++i) {
        const graphics::GlyphGeometry& g = built->glyphs[i];
        EXPECT_FALSE(g.path.empty()) << i;
        EXPECT_GT(g.bounds.width(), 0) << i;
        EXPECT_GE(g.bounds.left, 0) << i;
        EXPECT_LE(g.bounds.right, 24) << i;
        EXPECT_LE(g.bounds.bottom, 24) << i;
    }
    // The speakers differ only by their waves or cross.
    EXPECT_FALSE(built->glyph(DockGlyph::Speaker).path ==
                 built->glyph(DockGlyph::SpeakerMuted).path);
    EXPECT_FLOAT_EQ(built->glyph(DockGlyph::Play).bounds.left, 8);
    EXPECT_FLOAT_EQ(built->glyph(DockGlyph::Play).bounds.right, 20);
    EXPECT_FALSE(dock_logo_png().empty());
    // The second byte of a PNG signature is the letter P.
    EXPECT_EQ(dock_logo_png()[1], 'P');
}

// OwnedIconHandle is given a plain function, which cannot capture a counter, so the count is
// global and the test resets it first.
int destroyed = 0;
void count_destroy(graphics::NativeIconHandle) noexcept {
    ++destroyed;
}

TEST(DockIconCache, HandlesAreDestroyedOnceWithTheirEntry) {
    destroyed = 0;
    {
        DockIconCache cache;
        cache["a"].icon = OwnedIconHandle(7, count_destroy);
        cache["b"].icon = OwnedIconHandle(8, count_destroy);
        // The move leaves the map's entry without a handle, so erasing "a" destroys nothing and
        // handle 7 lives on in moved.
        DockIconEntry moved = std::move(cache["a"]);
        cache.erase("a");
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(moved.icon.get(), 7u);
        moved.icon = OwnedIconHandle(9, count_destroy);  // replaces: the old one goes
        EXPECT_EQ(destroyed, 1);
    }
    // Handle 7 went when 9 replaced it; leaving the scope destroys 9 with moved and 8 with the
    // cache, three in all.
    EXPECT_EQ(destroyed, 3);
}

// An icon with needs_tile == false gets style 0 under both themes. The framed entry keeps the
// default flag and gets 1 or 2 depending on the second argument.
TEST(DockIconCache, TileStyleFollowsTheEdgeFlagAndTheTheme) {
    DockIconEntry full_bleed;
    full_bleed.needs_tile = false;
    DockIconEntry framed;
    EXPECT_EQ(icon_tile_style(full_bleed, true), 0);
    EXPECT_EQ(icon_tile_style(full_bleed, false), 0);
    EXPECT_EQ(icon_tile_style(framed, true), 1);
    EXPECT_EQ(icon_tile_style(framed, false), 2);
}

}  // namespace
}  // namespace vellora::dock
