// The palette, the drawing resources and the drawing routines every page of the settings window
// shares. Each routine takes DIPs and multiplies by the view's scale only at the canvas, so the
// pages never think in pixels.

#include <algorithm>
#include <string>

#include "app_window/view.hpp"

namespace vellora::app_window {

namespace {

// All four edges are multiplied by the same factor and nothing is rounded, so edges can fall
// between pixels: at scale 1.5 a rectangle from 10 to 21 DIPs becomes 15 to 31.5.
graphics::RectF to_px(const ViewContext& view, RectDip r) {
    const auto s = static_cast<float>(view.scale);
    return graphics::RectF{r.left * s, r.top * s, r.right * s, r.bottom * s};
}

// The style's numeric value is the index, with no bounds check, so the TextStyle order, the rows
// of kFormats and the size of the formats array must change together.
const graphics::TextFormat& format_of(const ViewContext& view, TextStyle style) {
    return view.resources.formats[static_cast<std::size_t>(style)];
}

// Shared by the leading and the centred text routines. An empty rectangle draws nothing.
void draw_text_aligned(ViewContext& view, std::string_view text, RectDip rect, TextStyle style,
                       std::uint32_t color, graphics::TextAlign align) {
    if (rect.empty()) {
        return;
    }
    const auto& base = format_of(view, style);
    if (base.align == align) {
        view.canvas.draw_text(text, to_px(view, rect), base, packed_color(color));
        return;
    }
    // The formats belong to the shared resources and are read-only here, so another alignment is
    // set on a copy made for this one call; changing it in place would realign later text in the
    // same style.
    graphics::TextFormat format = base;
    format.align = align;
    view.canvas.draw_text(text, to_px(view, rect), format, packed_color(color));
}

// Size in DIPs before the scale is applied, and font weight (400 regular, 600 semi-bold). Rows are
// picked by TextStyle value.
struct FormatSpec {
    float size;
    std::uint16_t weight;
};
constexpr std::array<FormatSpec, 6> kFormats{{
    {13.0F, 400},  // TextBody
    {11.5F, 400},  // TextSmall
    {14.0F, 500},  // TextLabel
    {16.0F, 600},  // TextHeading
    {24.0F, 600},  // TextPageTitle
    {20.0F, 600},  // TextDisplay
}};

// Empty for the one glyph that comes from the catalogue by name.
constexpr std::array<std::string_view, 9> kGlyphPaths{{
    "M 4,4 H 10 V 10 H 4 Z M 14,4 H 20 V 10 H 14 Z M 4,14 H 10 V 20 H 4 Z M 14,14 H 20 V 20 H "
    "14 Z",
    "M 3,6 A 2,2 0 0 1 5,4 H 19 A 2,2 0 0 1 21,6 V 18 A 2,2 0 0 1 19,20 H 5 A 2,2 0 0 1 3,18 Z "
    "M 7,16 H 17",
    "M 9,18 H 15 M 10,21 H 14 M 8,14 C 3,10 6,3 12,3 C 18,3 21,10 16,14 L 15,16 H 9 Z",
    "M 12,4 H 5 Q 4,4 4,5 V 19 Q 4,20 5,20 H 12 M 10,12 H 21 M 17,8 L 21,12 L 17,16",
    "",
    "M 0,1 H 10",
    "M 1,1 H 10 V 10 H 1 Z",
    "M 1,1 L 10,10 M 10,1 L 1,10",
    "M 12,3 A 9,9 0 1 0 12,21 A 9,9 0 1 0 12,3 M 12,7 V 12 L 16,14",
}};

}  // namespace

// Both tables fill ViewPalette by position. Since every field has the same type, a field added or
// moved in the struct without the same change in both tables shifts the later colours and still
// compiles. The light theme uses one green for accent and accent_strong; the dark theme has two.
ViewPalette view_palette(bool light) noexcept {
    if (light) {
        return ViewPalette{
            rgb_packed(0xF5F6F8), rgb_packed(0xECEEF2), rgb_packed(0xFFFFFF), rgb_packed(0xF0F2F6),
            rgb_packed(0xE6E9F0), rgb_packed(0xDDE2EC), rgb_packed(0xE0E4EC), rgb_packed(0xE6E9F0),
            rgb_packed(0x181A1F), rgb_packed(0x525866), rgb_packed(0x7B8294), rgb_packed(0x059669),
            rgb_packed(0x059669), rgb_packed(0xDCFCE7), rgb_packed(0xDC2626), rgb_packed(0xFEE2E2),
            rgb_packed(0xFFFFFF), rgb_packed(0xD5DAE4), rgb_packed(0xD5DAE4), rgb_packed(0xFFFFFF),
            rgb_packed(0xFEF3C7), rgb_packed(0xE4E8F0),
        };
    }
    return ViewPalette{
        rgb_packed(0x141416), rgb_packed(0x18181B), rgb_packed(0x1E1E22), rgb_packed(0x25252B),
        rgb_packed(0x2C2C34), rgb_packed(0x32323C), rgb_packed(0x2B2B33), rgb_packed(0x26262D),
        rgb_packed(0xF4F4F6), rgb_packed(0x9898A4), rgb_packed(0x6D6D79), rgb_packed(0x34D399),
        rgb_packed(0x10B981), rgb_packed(0x133329), rgb_packed(0xF87171), rgb_packed(0x351C20),
        rgb_packed(0x27272E), rgb_packed(0x363640), rgb_packed(0x35353F), rgb_packed(0xD4D4DC),
        rgb_packed(0x2E261A), rgb_packed(0x23232B),
    };
}

graphics::ColorF packed_color(std::uint32_t rgba) noexcept {
    return graphics::color_from_packed(rgba);
}

// The loop treats alpha like the colour bytes: 255 stays 255, so opaque colours remain opaque, but
// an alpha of 128 would rise to 185. A byte of 0 becomes 45, and 100 becomes (10000 + 6975) / 100
// = 169.
std::uint32_t lighten_color(std::uint32_t rgba) noexcept {
    std::uint32_t out = 0;
    for (unsigned shift = 0; shift < 32; shift += 8) {
        const std::uint32_t b = (rgba >> shift) & 0xFFU;
        // Whole numbers keep the truncation exact where 0.45 in floating point would not be.
        const std::uint32_t lifted = std::min<std::uint32_t>(255, (100 * b + 45 * (255 - b)) / 100);
        out |= lifted << shift;
    }
    return out;
}

// Stops at the first glyph that fails and returns that error, so a caller gets a complete set or
// none. The scale is built into the text formats only; glyph geometry stays in its own units and
// is sized at each draw, so a new scale needs new formats.
Result<ViewResources> build_view_resources(double scale, graphics::ImageRef logo) {
    ViewResources res;
    res.scale = scale;
    for (std::size_t i = 0; i < kFormats.size(); ++i) {
        res.formats[i] = graphics::text_format(kFormats[i].size, scale, kFormats[i].weight);
    }
    for (std::size_t i = 0; i < kGlyphPaths.size(); ++i) {
        if (i == static_cast<std::size_t>(ViewGlyph::Start)) {
            VELLORA_ASSIGN_OR_RETURN(auto start, graphics::glyph_geometry("Start"));
            res.glyphs[i] = std::move(start);
        } else {
            VELLORA_ASSIGN_OR_RETURN(auto glyph, graphics::parse_glyph_path(kGlyphPaths[i]));
            res.glyphs[i] = std::move(glyph);
        }
    }
    res.logo = std::move(logo);
    return res;
}

// Either match is enough, so a pressed control keeps its highlight even while `hovered` names
// another target.
bool target_is_hot(const MainWindowState& state, const MainWindowTarget& target) noexcept {
    return targets_equal(target, state.hovered) || targets_equal(target, state.pressed);
}

// Adds the clickable rectangle in drawing order, cut to the clip so that parts hidden by it cannot
// be hit: with a clip top of 49, a control from 30 to 60 is recorded from 49 to 60. Disabled
// controls are recorded too, with their flag, leaving the decision to whoever reads the targets.
void record_target(ViewContext& view, const MainWindowTarget& target, RectDip rect, bool enabled) {
    if (view.clip) {
        rect.left = std::max(rect.left, view.clip->left);
        rect.top = std::max(rect.top, view.clip->top);
        rect.right = std::min(rect.right, view.clip->right);
        rect.bottom = std::min(rect.bottom, view.clip->bottom);
    }
    if (rect.empty()) {
        return;
    }
    view.state.targets.push_back(
        TargetEntry{target, rect.left, rect.top, rect.right, rect.bottom, enabled});
}

// The border is a full shape in the border colour with the fill laid over it, inset by 1 DIP on
// each side. The order matters, and a translucent fill would let the border colour show through
// the whole face.
void fill_bordered_round_rect(ViewContext& view, RectDip rect, float radius, std::uint32_t fill,
                              std::uint32_t border) {
    if (rect.empty()) {
        return;
    }
    const auto s = static_cast<float>(view.scale);
    view.canvas.fill_rounded_rect(to_px(view, rect), radius * s, packed_color(border));
    const RectDip inner{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    // A rectangle too small to have an interior stays a solid patch of the border colour.
    if (inner.empty()) {
        return;
    }
    // One DIP less radius keeps the inner corners concentric with the outer ones: radius 7 at
    // scale 1.5 gives 10.5 pixels outside and 9 inside. The floor of 0 covers radii below 1.
    view.canvas.fill_rounded_rect(to_px(view, inner), std::max(radius - 1, 0.0F) * s,
                                  packed_color(fill));
}

void fill_round_rect(ViewContext& view, RectDip rect, float radius, std::uint32_t fill) {
    if (rect.empty()) {
        return;
    }
    view.canvas.fill_rounded_rect(to_px(view, rect), radius * static_cast<float>(view.scale),
                                  packed_color(fill));
}

void fill_view_rect(ViewContext& view, RectDip rect, std::uint32_t fill) {
    if (rect.empty()) {
        return;
    }
    view.canvas.fill_rect(to_px(view, rect), packed_color(fill));
}

void draw_view_text(ViewContext& view, std::string_view text, RectDip rect, TextStyle style,
                    std::uint32_t color) {
    draw_text_aligned(view, text, rect, style, color, graphics::TextAlign::Leading);
}

void draw_centered_text(ViewContext& view, std::string_view text, RectDip rect, TextStyle style,
                        std::uint32_t color) {
    draw_text_aligned(view, text, rect, style, color, graphics::TextAlign::Center);
}

void draw_big_centered_text(ViewContext& view, std::string_view text, RectDip rect,
                            std::uint32_t color) {
    draw_centered_text(view, text, rect, TextStyle::TextDisplay, color);
}

// Call it after the control's face is painted, or the face would cover the ring. It draws only for
// the target that holds the focus, so callers need no test of their own.
void draw_focus_ring(ViewContext& view, const MainWindowTarget& target, RectDip rect) {
    if (!targets_equal(target, view.state.focused)) {
        return;
    }
    const std::uint32_t c = view.palette.accent;
    // Bars inside the rectangle with the corners left open, so the ring reads as a frame even
    // on rounded controls.
    fill_view_rect(view, {rect.left + 2, rect.top, rect.right - 2, rect.top + 1}, c);
    fill_view_rect(view, {rect.left + 2, rect.bottom - 1, rect.right - 2, rect.bottom}, c);
    fill_view_rect(view, {rect.left, rect.top + 2, rect.left + 1, rect.bottom - 2}, c);
    fill_view_rect(view, {rect.right - 1, rect.top + 2, rect.right, rect.bottom - 2}, c);
}

// Disabled wins over accent, and accent over hover, so an accent button looks the same under the
// pointer. The face goes first, then label and ring on top.
void draw_view_button(ViewContext& view, std::string_view label, RectDip rect,
                      const MainWindowTarget& target, bool enabled, bool accent) {
    const auto& p = view.palette;
    std::uint32_t face = p.control_fill;
    std::uint32_t border = p.control_border;
    std::uint32_t text = p.text_primary;
    if (!enabled) {
        text = p.text_tertiary;
    } else if (accent) {
        face = p.accent_strong;
        border = p.accent_strong;
        text = rgb_packed(0xFFFFFF);
    } else if (target_is_hot(view.state, target)) {
        face = p.hover_fill;
    }
    fill_bordered_round_rect(view, rect, 7, face, border);
    draw_centered_text(view, label, rect, TextStyle::TextBody, text);
    draw_focus_ring(view, target, rect);
    record_target(view, target, rect, enabled);
}

// A chip that is neither selected nor hot gets no background, so whatever lies behind it shows
// through. Selection hides the hover look, and a chip is recorded as enabled in either state.
void draw_view_chip(ViewContext& view, std::string_view label, RectDip rect,
                    const MainWindowTarget& target, bool selected) {
    const auto& p = view.palette;
    std::uint32_t text = p.text_secondary;
    if (selected) {
        fill_bordered_round_rect(view, rect, 6, p.chip_selected_fill, p.control_border);
        text = p.text_primary;
    } else if (target_is_hot(view.state, target)) {
        fill_round_rect(view, rect, 6, p.hover_fill);
    }
    draw_centered_text(view, label, rect, TextStyle::TextBody, text);
    draw_focus_ring(view, target, rect);
    record_target(view, target, rect, true);
}

// `x` is the track's left edge but `y` its vertical centre. The track is 42 by 24 DIPs, and its
// radius of 12, half the height, makes the ends round.
void draw_view_toggle(ViewContext& view, float x, float y, bool on, const MainWindowTarget& target,
                      bool enabled) {
    const auto& p = view.palette;
    const RectDip track{x, y - 12, x + 42, y + 12};
    // A disabled toggle takes the off colours even when it is on; the knob's side still tells
    // which it is.
    if (on && enabled) {
        fill_bordered_round_rect(view, track, 12, p.accent_strong, p.accent_strong);
    } else {
        fill_bordered_round_rect(view, track, 12, p.toggle_off_fill, p.control_border);
    }
    // The 18 DIP knob keeps a 3 DIP gap at either end: off it spans x + 3 to x + 21, on it spans x
    // + 21 to x + 39 of the 42.
    const float knob_left = on ? x + 21 : x + 3;
    fill_round_rect(view, {knob_left, y - 9, knob_left + 18, y + 9}, 9,
                    enabled ? p.toggle_knob : p.text_tertiary);
    draw_focus_ring(view, target, track);
    // The clickable area is 47 by 30 DIPs, larger than the track, to make it easier to hit. The
    // focus ring follows the visible track instead.
    record_target(view, target, {x - 2, y - 15, x + 45, y + 15}, enabled);
}

void draw_view_glyph(ViewContext& view, ViewGlyph glyph, float cx, float cy, float side,
                     float stroke_px, std::uint32_t color) {
    const auto& geometry = view.resources.glyphs[static_cast<std::size_t>(glyph)];
    // A glyph slot without geometry is skipped silently, so the rest of the page still paints.
    if (!geometry) {
        return;
    }
    // Centre and side are scaled here because the geometry is not; the stroke is already in pixels
    // and must not be. At scale 2 a 16 DIP glyph fills 32 pixels while a 1.5 pixel stroke stays
    // 1.5.
    const auto s = static_cast<float>(view.scale);
    graphics::draw_glyph(view.canvas, *geometry, {cx * s, cy * s}, side * s, packed_color(color),
                         stroke_px);
}

}  // namespace vellora::app_window
