/*
 * Builds the drawing resources that need no window: glyph outlines, text formats and the bundle
 * that joins them to the logo. Two constant tables hold the source data, and each is indexed by
 * the numeric value of an enum, so table order and enum order must change together. The bundle is
 * built glyphs first, and a glyph that fails ends it before any format is made. The scale goes
 * into the formats but not into the glyphs.
 */
#include "dock/render_resources.hpp"

#include <utility>

namespace vellora::dock {

namespace {

// One entry per DockGlyph, in enum order; neighbouring literals without a comma between them join
// into one path. Indices 4 and 5, the two speakers, are empty because their outlines come from
// speaker_glyph_geometry. Too few entries would still compile, with empty strings at the end, so a
// new glyph needs its row here as well as a new count.
constexpr std::array<std::string_view, kDockGlyphCount> kGlyphPaths = {
    "M 3,5 H 21 Q 23,5 23,7 V 17 Q 23,19 21,19 H 3 Q 1,19 1,17 V 7 Q 1,5 3,5 Z M 3,6.7 H 21 Q "
    "21.3,6.7 21.3,7 V 17 Q 21.3,17.3 21,17.3 H 3 Q 2.7,17.3 2.7,17 V 7 Q 2.7,6.7 3,6.7 Z M "
    "5,9 H 7 V 11 H 5 Z M 9,9 H 11 V 11 H 9 Z M 13,9 H 15 V 11 H 13 Z M 17,9 H 19 V 11 H 17 Z "
    "M 5,13 H 7 V 15 H 5 Z M 9,13 H 19 V 15 H 9 Z",
    "M 2,8 C 7,3 17,3 22,8 M 5,12 C 9,8 15,8 19,12 M 8,16 C 10,14 14,14 16,16 M 11.8,19 H 12.2",
    "M 14,4 H 4 A 2,2 0 0 0 2,6 V 15 A 2,2 0 0 0 4,17 H 14 M 9,17 V 21 M 5,21 H 13 M 17,4 H 22 "
    "V 9 H 17 Z M 19.5,9 V 18 A 3,3 0 0 1 16.5,21",
    "M 12,2 A 10,10 0 1 0 12,22 A 10,10 0 1 0 12,2 Z M 2,12 H 22 M 12,2 C 6,7 6,17 12,22 M "
    "12,2 C 18,7 18,17 12,22",
    "",
    "",
    "M 3,11 C 4,10 4.6,8.6 4.6,6.8 A 3.4,3.4 0 1 1 11.4,6.8 C 11.4,8.6 12,10 13,11 L 3,11 Z M "
    "6.5,13.3 C 6.9,14.6 9.1,14.6 9.5,13.3",
    "M 9,18 V 6 L 20,3 V 15 M 9,18 C 9,22 3,22 3,19 C 3,16 9,15 9,18 M 20,15 C 20,19 14,19 "
    "14,16 C 14,13 20,12 20,15",
    "M 4,5 H 6 V 19 H 4 Z M 19,5 L 8,12 L 19,19 Z",
    "M 20,5 H 18 V 19 H 20 Z M 5,5 L 16,12 L 5,19 Z",
    "M 8,4 L 20,12 L 8,20 Z",
    "M 7,4 H 10 V 20 H 7 Z M 14,4 H 17 V 20 H 14 Z",
};

struct FormatSpec {
    double size;
    bool centred;
    std::uint16_t weight;
};
// Rows follow DockTextStyle; sizes are in DIP, before scaling.
constexpr std::array<FormatSpec, kDockTextStyleCount> kFormats = {{
    {12.5, true, 400},
    {10.5, true, 400},
    {12, false, 400},
    {10, false, 400},
    {13.25, true, 500},
}};

}  // namespace

std::string_view dock_glyph_path(DockGlyph glyph) noexcept {
    const auto i = static_cast<std::size_t>(glyph);
    // A value outside the enum gives an empty path instead of a read past the table.
    return i < kGlyphPaths.size() ? kGlyphPaths[i] : std::string_view{};
}

graphics::TextFormat dock_text_format(double scale, double size_dip, bool centred,
                                      std::uint16_t weight) {
    graphics::TextFormat f;
    // The scale is fixed into the format here, so a new scale needs new formats: the clock's 12.5
    // DIP at scale 1.5 becomes 18.75.
    f.size = static_cast<float>(size_dip * scale);
    f.weight = weight;
    f.align = centred ? graphics::TextAlign::Center : graphics::TextAlign::Leading;
    f.paragraph = graphics::ParagraphAlign::Center;
    f.wrapping = graphics::TextWrapping::NoWrap;
    f.trimming = graphics::TextTrimming::CharacterEllipsis;
    return f;
}

Result<std::array<graphics::GlyphGeometry, kDockGlyphCount>> build_dock_glyphs() {
    std::array<graphics::GlyphGeometry, kDockGlyphCount> glyphs;
    for (std::size_t i = 0; i < kDockGlyphCount; ++i) {
        const auto g = static_cast<DockGlyph>(i);
        // The speakers are picked out before the table is read, so their empty rows never reach
        // the parser.
        auto parsed = g == DockGlyph::Speaker        ? graphics::speaker_glyph_geometry(false)
                      : g == DockGlyph::SpeakerMuted ? graphics::speaker_glyph_geometry(true)
                                                     : graphics::parse_glyph_path(kGlyphPaths[i]);
        if (!parsed) {
            return std::move(parsed).error();
        }
        glyphs[i] = std::move(parsed.value());
    }
    return glyphs;
}

std::array<graphics::TextFormat, kDockTextStyleCount> build_dock_text_formats(double scale) {
    std::array<graphics::TextFormat, kDockTextStyleCount> formats;
    for (std::size_t i = 0; i < kDockTextStyleCount; ++i) {
        formats[i] = dock_text_format(scale, kFormats[i].size, kFormats[i].centred,
                                      kFormats[i].weight);
    }
    return formats;
}

Result<DockRenderResources> build_dock_render_resources(graphics::ImageRef logo, double scale) {
    DockRenderResources resources;
    resources.logo = std::move(logo);
    auto glyphs = build_dock_glyphs();
    if (!glyphs) {
        return std::move(glyphs).error();
    }
    resources.glyphs = std::move(glyphs.value());
    resources.formats = build_dock_text_formats(scale);
    return resources;
}

std::uint8_t icon_tile_style(const DockIconEntry& entry, bool light_theme) noexcept {
    // An entry whose icon did not convert keeps needs_tile at its default of true and so gets the
    // theme's tile.
    if (!entry.needs_tile) {
        return 0;
    }
    return light_theme ? 1 : 2;
}

}  // namespace vellora::dock
