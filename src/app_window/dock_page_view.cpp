// The Dock page: a header with the dock switch and the last settings notice, then one of three
// sections (General, Appearance with its live miniature dock, Pins). Everything is drawn in
// client DIPs and every clickable area is recorded while it is drawn.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_window/letter_tile.hpp"
#include "app_window/view.hpp"
#include "appearance/dock_metrics.hpp"
#include "appearance/item_layout.hpp"
#include "appearance/settings_records.hpp"
#include "graphics/brush.hpp"
#include "graphics/glyph_geometry.hpp"
#include "seasonal/season.hpp"

namespace vellora::app_window {

namespace {

using appearance::SeasonKind;

// The content column starts here; R (its right edge) is the client width less this margin.
constexpr float kColumnLeft = 244;
constexpr float kColumnMargin = 28;
// The miniature dock shows at most this many pins after its Start and logo items.
constexpr std::size_t kPreviewPins = 5;

// The dark preview card keeps its own colours in both themes; its gradient runs from #1A1D25
// at the top to #121317 at the bottom.
constexpr std::uint32_t kPreviewPillFill = rgb_packed(0x22232E);
constexpr std::uint32_t kPreviewPillBorder = rgb_packed(0x333747);
constexpr std::uint32_t kPreviewStrongText = rgb_packed(0xC8CAD4);
constexpr std::uint32_t kPreviewMutedText = rgb_packed(0x9898A4);
constexpr std::uint32_t kSeasonChosenFill = rgb_packed(0x204B3F);
constexpr std::uint32_t kSeasonChosenBorder = rgb_packed(0x377661);
constexpr std::uint32_t kSeasonHotFill = rgb_packed(0x282C37);
constexpr std::uint32_t kSeasonLabel = rgb_packed(0xD0D3DC);
constexpr std::uint32_t kPlateFill = rgb_packed(0x1D1E24);
constexpr std::uint32_t kPlateBorder = rgb_packed(0x464652);
constexpr std::uint32_t kStartGlyph = rgb_packed(0x60A5FA);

struct SeasonChip {
    std::string_view label;
    SeasonKind kind;
};
// Chip 0's label follows the month while auto is chosen.
constexpr std::array<SeasonChip, 6> kSeasonChips{{
    {"自动", SeasonKind::Auto},
    {"关闭", SeasonKind::Off},
    {"春季", SeasonKind::Spring},
    {"夏季", SeasonKind::Summer},
    {"秋季", SeasonKind::Autumn},
    {"冬季", SeasonKind::Winter},
}};

constexpr std::array<std::string_view, 8> kWaveStyles{
    "频谱柱", "双层波浪", "极光光晕", "点阵星光", "声波光丝", "悬浮音符", "光轨流萤", "星环脉冲",
};

float column_right(const ViewContext& view) noexcept {
    return view.width - kColumnMargin;
}

graphics::RectF to_px(const ViewContext& view, const RectDip& r) noexcept {
    const auto s = static_cast<float>(view.scale);
    return graphics::RectF{r.left * s, r.top * s, r.right * s, r.bottom * s};
}

void card(ViewContext& view, RectDip rect) {
    fill_bordered_round_rect(view, rect, 12, view.palette.card_fill, view.palette.card_border);
}

void divider(ViewContext& view, RectDip rect) {
    if (!rect.empty()) {
        fill_view_rect(view, rect, view.palette.divider);
    }
}

// The scroll offset a section is drawn with: the stored one held to [0, maximum].
float scroll_used(const ViewContext& view, float maximum) noexcept {
    const float stored = view.state.page_scroll;
    return stored > 0 ? std::min(stored, maximum) : 0.0F;
}

// A value as a whole number; nothing that is not a number reaches the text.
std::string whole_number(double value) {
    double rounded = std::round(value);
    if (!std::isfinite(rounded) || rounded == 0) {
        rounded = 0;  // also turns -0 into 0
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", rounded);
    return text;
}

// A slider's fraction of its track, 0..1; a value that is not a number sits at the start.
double track_fraction(double fraction) noexcept {
    return fraction > 0 ? std::min(fraction, 1.0) : 0.0;
}

void paint_header(ViewContext& view, std::string_view title) {
    const float r = column_right(view);
    const auto& p = view.palette;
    const bool enabled = view.inputs.sync.dock_enabled;
    draw_view_text(view, title, {kColumnLeft, 79, r - 185, 119}, TextStyle::TextPageTitle,
                   p.text_primary);
    fill_bordered_round_rect(view, {r - 166, 79, r, 119}, 12, p.card_fill, p.card_border);
    fill_round_rect(view, {r - 154.5F, 95.5F, r - 147.5F, 102.5F}, 3.5F,
                    enabled ? p.accent : p.text_tertiary);
    draw_view_text(view, enabled ? "Dock 已启用" : "Dock 已关闭", {r - 140, 81, r - 56, 116},
                   TextStyle::TextBody, p.text_primary);
    draw_view_toggle(view, r - 54, 99, enabled, MainWindowTarget::of(TargetOp::ToggleDock), true);
}

void paint_dock_off_card(ViewContext& view) {
    const float r = column_right(view);
    const float c = (kColumnLeft + r) / 2;
    const auto& p = view.palette;
    card(view, {kColumnLeft, 152, r, 322});
    fill_bordered_round_rect(view, {c - 22, 183, c + 22, 227}, 11, p.inset_fill, p.card_border);
    draw_view_glyph(view, ViewGlyph::Monitor, c, 205, 20, 1.7F, p.text_secondary);
    draw_centered_text(view, "Dock 当前已关闭", {kColumnLeft, 237, r, 263}, TextStyle::TextHeading,
                       p.text_primary);
    draw_view_button(view, "启用 Dock", {c - 54, 271, c + 54, 304},
                     MainWindowTarget::of(TargetOp::ToggleDock), true, true);
}

void paint_general(ViewContext& view, float top) {
    const float r = column_right(view);
    const float h = view.height;
    const auto& p = view.palette;
    const auto& sync = view.inputs.sync;
    const float max_scroll = std::max(0.0F, top + 271 - h);
    view.state.layout.page_max_scroll = max_scroll;
    const float y = top - scroll_used(view, max_scroll);

    draw_view_text(view, "桌面集成", {246, y, r, y + 22}, TextStyle::TextSmall, p.text_tertiary);
    card(view, {kColumnLeft, y + 29, r, y + 148});
    divider(view, {264, y + 95, r - 20, y + 96});
    draw_view_text(view, "隐藏 Windows 任务栏", {264, y + 39, r - 80, y + 64}, TextStyle::TextLabel,
                   p.text_primary);
    draw_view_text(view, "恢复快捷键 Ctrl + Alt + Shift + F10", {264, y + 66, r - 80, y + 86},
                   TextStyle::TextSmall, p.text_secondary);
    // Hiding the taskbar is the dock's own job: with the dock off there is nothing to switch.
    draw_view_toggle(view, r - 62, y + 62, sync.taskbar_guard_running,
                     MainWindowTarget::of(TargetOp::ToggleTaskbarHiding), sync.dock_enabled);
    draw_view_text(view, "显示通知图标", {264, y + 96, r - 80, y + 148}, TextStyle::TextLabel,
                   p.text_primary);
    draw_view_toggle(view, r - 62, y + 122, view.inputs.preferences.ShowNotificationBell,
                     MainWindowTarget::of(TargetOp::ToggleBell), true);
    draw_view_text(view, "系统启动", {246, y + 166, r, y + 188}, TextStyle::TextSmall,
                   p.text_tertiary);
    card(view, {kColumnLeft, y + 195, r, y + 247});
    draw_view_text(view, "随 Windows 登录启动", {264, y + 195, r - 80, y + 247},
                   TextStyle::TextLabel, p.text_primary);
    draw_view_toggle(view, r - 62, y + 221, sync.launch_at_login,
                     MainWindowTarget::of(TargetOp::ToggleLaunchAtLogin), true);
}

// Which chip is chosen and which season the miniature shows.
struct SeasonChoice {
    std::size_t chosen_chip = 0;
    SeasonKind preview = SeasonKind::Off;
    std::string_view auto_label = "自动";
};

SeasonChoice season_choice(const ViewInputs& inputs) {
    const SeasonKind effective = appearance::effective_season(inputs.preferences);
    SeasonChoice choice;
    for (std::size_t i = 1; i < kSeasonChips.size(); ++i) {
        if (kSeasonChips[i].kind == effective) {
            choice.chosen_chip = i;
            choice.preview = effective;
            return choice;
        }
    }
    // Auto, or a stored byte outside the enumeration (which the dock also takes as auto).
    choice.preview = seasonal::resolve_season(SeasonKind::Auto, inputs.month);
    switch (choice.preview) {
        case SeasonKind::Spring:
            choice.auto_label = "自动·春";
            break;
        case SeasonKind::Summer:
            choice.auto_label = "自动·夏";
            break;
        case SeasonKind::Autumn:
            choice.auto_label = "自动·秋";
            break;
        default:
            choice.auto_label = "自动·冬";
            break;
    }
    return choice;
}

void paint_season_chips(ViewContext& view, float y, const SeasonChoice& choice) {
    const float r = column_right(view);
    draw_view_text(view, "四季", {r - 326, y + 15, r - 295, y + 38}, TextStyle::TextSmall,
                   kPreviewStrongText);
    for (std::size_t i = 0; i < kSeasonChips.size(); ++i) {
        const float left = i == 0 ? r - 291 : r - 274 + 43 * static_cast<float>(i);
        const float right = i == 0 ? r - 233 : left + 41;
        const RectDip rect{left, y + 13, right, y + 40};
        const auto target = MainWindowTarget::with_byte(
            TargetOp::ChooseSeason, static_cast<std::uint8_t>(kSeasonChips[i].kind));
        if (i == choice.chosen_chip) {
            fill_bordered_round_rect(view, rect, 6, kSeasonChosenFill, kSeasonChosenBorder);
        } else if (target_is_hot(view.state, target)) {
            fill_round_rect(view, rect, 6, kSeasonHotFill);
        }
        draw_centered_text(view, i == 0 ? choice.auto_label : kSeasonChips[i].label, rect,
                           TextStyle::TextSmall, kSeasonLabel);
        draw_focus_ring(view, target, rect);
        record_target(view, target, rect, true);
    }
}

// The miniature dock: the dock's own metrics and frames for its Start item, its logo item and
// the first pins, on a monitor as wide as the card, drawn at kDockPreviewScale.
void paint_miniature_dock(ViewContext& view, float y, const SeasonChoice& choice,
                          const SeasonStripPainter& season_strip) {
    const float r = column_right(view);
    const auto& inputs = view.inputs;
    const double k = kDockPreviewScale;
    const std::size_t pin_count = std::min(kPreviewPins, inputs.pins.size());
    const std::size_t items = pin_count + 2;

    appearance::Appearance style;
    style.iconSize = inputs.controls.iconSize;
    style.hoverScale = inputs.controls.hoverScale;
    style.horizontalPadding = inputs.horizontal_padding;
    const appearance::DockMetrics metrics =
        appearance::compute_dock_metrics(style, items, (r - 284) / k, 0);

    const double plate_width = k * metrics.items_width;
    const double plate_left = (kColumnLeft + r - plate_width) / 2;
    const double plate_bottom = y + 153 - std::max(k * inputs.controls.bottomGap, 8.0);
    const double plate_top = plate_bottom - k * metrics.bar_height;
    const RectDip plate{static_cast<float>(plate_left), static_cast<float>(plate_top),
                        static_cast<float>(plate_left + plate_width),
                        static_cast<float>(plate_bottom)};
    fill_bordered_round_rect(view, plate, static_cast<float>(k * inputs.corner_radius), kPlateFill,
                             kPlateBorder);

    if (choice.chosen_chip != 1 && season_strip) {
        const RectDip band{plate.left, std::max(plate.top - 38 * kDockPreviewScale, y + 42),
                           plate.right, plate.top};
        season_strip(view.canvas, band, choice.preview);
    }

    // The preview follows the pointer directly (no easing): each paint lays out the settled zooms.
    const double anchor = (static_cast<double>(view.state.preview_hover_x) - plate_left) / k;
    const std::vector<appearance::ZoomSpring> zooms =
        appearance::magnification_targets(metrics, anchor, 0, items);
    std::vector<appearance::ItemFrame> frames;
    appearance::layout_item_frames(metrics, zooms, frames);

    for (std::size_t i = 0; i < frames.size(); ++i) {
        const auto& f = frames[i];
        const auto left = static_cast<float>(plate_left + k * f.x);
        const auto top = static_cast<float>(plate_top + k * f.y);
        const auto side = static_cast<float>(k * f.width);
        const RectDip rect{left, top, left + side, top + side};
        if (i == 0) {
            if (const auto& glyph =
                    view.resources.glyphs[static_cast<std::size_t>(ViewGlyph::Start)]) {
                const auto s = static_cast<float>(view.scale);
                graphics::draw_glyph(view.canvas, *glyph,
                                     {(left + side / 2) * s, (top + side / 2) * s}, side * s,
                                     packed_color(kStartGlyph), 0);
            }
        } else if (i == 1) {
            view.canvas.draw_image(view.resources.logo, to_px(view, rect), 0, 1);
        } else {
            draw_app_icon(view, inputs.pins[i - 2], rect);
        }
    }
}

void paint_preview_card(ViewContext& view, float y, const SeasonStripPainter& season_strip) {
    const float r = column_right(view);
    const RectDip strip{kColumnLeft, y, r, y + 156};
    card(view, strip);
    view.state.layout.preview_strip = strip;
    const RectDip inner{kColumnLeft + 1, y + 1, r - 1, y + 155};
    if (!inner.empty()) {
        const auto s = static_cast<float>(view.scale);
        view.canvas.fill_rounded_rect(to_px(view, inner), 11 * s,
                                      graphics::vertical_gradient(inner.top * s, inner.bottom * s,
                                                                  {{0, 0x1A, 0x1D, 0x25, 0xFF},
                                                                   {1, 0x12, 0x13, 0x17, 0xFF}}));
    }
    const RectDip pill{261, y + 15, 329, y + 38};
    fill_bordered_round_rect(view, pill, 7, kPreviewPillFill, kPreviewPillBorder);
    draw_centered_text(view, "实时预览", pill, TextStyle::TextSmall, kPreviewStrongText);
    draw_view_text(view, "悬停图标预览放大", {339, y + 15, r - 335, y + 38}, TextStyle::TextSmall,
                   kPreviewMutedText);

    const SeasonChoice choice = season_choice(view.inputs);
    paint_season_chips(view, y, choice);
    paint_miniature_dock(view, y, choice, season_strip);
}

struct SliderRow {
    std::string_view label;
    std::string value;
    double fraction;
};

void paint_sizes_card(ViewContext& view, float y2) {
    const float r = column_right(view);
    const auto& p = view.palette;
    const auto& c = view.inputs.controls;
    card(view, {kColumnLeft, y2, r, y2 + 188});
    draw_view_text(view, "尺寸与间距", {264, y2 + 9, r - 120, y2 + 42}, TextStyle::TextLabel,
                   p.text_primary);
    draw_view_button(view, "恢复默认", {r - 99, y2 + 10, r - 20, y2 + 39},
                     MainWindowTarget::of(TargetOp::RestoreDefaults), true, false);

    const std::array<SliderRow, 3> rows{{
        {"图标大小", whole_number(c.iconSize) + " px", (c.iconSize - 16) / 32},
        {"悬停放大", "+" + whole_number((c.hoverScale - 1) * 100) + "%", (c.hoverScale - 1) / 0.75},
        {"底部间距", whole_number(c.bottomGap) + " px", c.bottomGap / 48},
    }};
    const float track_left = std::max(r - 335, 442.0F);
    const float track_right = r - 95;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const float top = y2 + 49 + 46 * static_cast<float>(i);
        const float mid = top + 23;
        divider(view, {263, top, r - 19, top + 1});
        draw_view_text(view, rows[i].label, {264, top, 434, top + 46}, TextStyle::TextBody,
                       p.text_primary);
        fill_bordered_round_rect(view, {track_left, mid - 4, track_right, mid + 4}, 4,
                                 p.toggle_off_fill, p.control_border);
        const auto knob = static_cast<float>(track_left + track_fraction(rows[i].fraction) *
                                                              (track_right - track_left));
        if (knob > track_left) {
            fill_round_rect(view, {track_left, mid - 3, knob, mid + 3}, 3, p.accent_strong);
        }
        fill_round_rect(view, {knob - 7, mid - 7, knob + 7, mid + 7}, 7, p.toggle_knob);
        const RectDip pill{r - 84, top + 8, r - 20, top + 38};
        fill_bordered_round_rect(view, pill, 6, p.inset_fill, p.card_border);
        draw_centered_text(view, rows[i].value, pill, TextStyle::TextBody, p.text_primary);
        const auto target = MainWindowTarget::with_number(TargetOp::DockSlider, i);
        const RectDip hit{track_left, mid - 14, track_right, mid + 14};
        draw_focus_ring(view, target, hit);
        record_target(view, target, hit, true);
    }
}

void paint_spectrum_card(ViewContext& view, float y3) {
    const float r = column_right(view);
    const auto& p = view.palette;
    const auto& prefs = view.inputs.preferences;
    card(view, {kColumnLeft, y3, r, y3 + 168});
    draw_view_text(view, "音乐频谱样式", {264, y3 + 14, r - 20, y3 + 38}, TextStyle::TextLabel,
                   p.text_primary);
    const float chip_width = std::max((r - 308) / 4, 68.0F);
    const std::size_t selected = std::min<std::size_t>(prefs.WaveStyle, kWaveStyles.size() - 1);
    for (std::size_t k = 0; k < kWaveStyles.size(); ++k) {
        const float left = 264 + static_cast<float>(k % 4) * (chip_width + 8);
        const float top = k < 4 ? y3 + 46 : y3 + 80;
        draw_view_chip(
            view, kWaveStyles[k], {left, top, left + chip_width, top + 28},
            MainWindowTarget::with_byte(TargetOp::ChooseWaveStyle, static_cast<std::uint8_t>(k)),
            k == selected);
    }
    divider(view, {263, y3 + 120, r - 19, y3 + 121});
    draw_view_text(view, "跟随专辑封面取色", {264, y3 + 120, r - 80, y3 + 168},
                   TextStyle::TextLabel, p.text_primary);
    draw_view_toggle(view, r - 62, y3 + 144, prefs.WaveColorFromCover,
                     MainWindowTarget::of(TargetOp::ToggleCoverColors), true);
}

void paint_appearance(ViewContext& view, float top, const SeasonStripPainter& season_strip) {
    const float max_scroll = std::max(0.0F, top + 568 - view.height);
    view.state.layout.page_max_scroll = max_scroll;
    const float y = top - scroll_used(view, max_scroll);
    paint_preview_card(view, y, season_strip);
    paint_sizes_card(view, y + 172);
    paint_spectrum_card(view, y + 376);
}

std::string_view section_title(SettingsSection section) noexcept {
    switch (section) {
        case SettingsSection::Appearance:
            return "外观与动效";
        case SettingsSection::Pins:
            return "固定应用";
        case SettingsSection::General:
            break;
    }
    return "常规与行为";
}

}  // namespace

std::optional<RectDip> paint_dock_sections(ViewContext& view,
                                           const SeasonStripPainter& season_strip) {
    const SettingsSection section = view.state.section;
    const auto& sync = view.inputs.sync;
    const auto& p = view.palette;
    const float r = column_right(view);

    paint_header(view, section_title(section));

    const bool notice_shown = sync.notice_kind != kNoticeSuccess;
    if (notice_shown) {
        draw_view_text(view, sync.notice, {246, 128, r, 146}, TextStyle::TextSmall,
                       sync.notice_kind == kNoticeNeutral ? p.text_secondary : p.danger);
    }
    const float top = notice_shown ? 152 : 135;

    if (!sync.dock_enabled && section != SettingsSection::General) {
        paint_dock_off_card(view);
        return std::nullopt;
    }

    const RectDip section_clip{kColumnLeft, top, r, view.height - 1};
    view.canvas.push_clip(to_px(view, section_clip));
    const std::optional<RectDip> outer_clip = view.clip;
    view.clip = section_clip;
    std::optional<RectDip> edit;
    switch (section) {
        case SettingsSection::General:
            paint_general(view, top);
            break;
        case SettingsSection::Appearance:
            paint_appearance(view, top, season_strip);
            break;
        case SettingsSection::Pins:
            edit = paint_pins_section(view, top);
            break;
    }
    view.canvas.pop_clip();
    view.clip = outer_clip;
    return edit;
}

void draw_app_icon(ViewContext& view, const appearance::App& app, RectDip rect) {
    const auto& sources = view.state.catalog.icon_sources;
    const auto source = sources.find(app.Id);
    const std::string& key = source != sources.end() ? source->second : app.LaunchItem;

    const std::optional<CachedIcon> cached = view.icons ? view.icons(key) : std::nullopt;
    // 0 and -1 are the two ways a handle says "no icon".
    if (cached && cached->icon != 0 &&
        cached->icon != static_cast<graphics::NativeIconHandle>(-1)) {
        view.icon_placements.push_back({cached->icon, rect.left, rect.top, rect.right});
        return;
    }
    if (!rect.empty()) {
        fill_round_rect(view, rect, 6, view.palette.pill_fill);
    }
    const std::string letter = letter_tile_text(app.Name);
    if (!letter.empty()) {
        draw_centered_text(view, letter, rect, TextStyle::TextSmall, view.palette.text_primary);
    }
    // A key read once with no icon is not asked for again.
    if (!cached) {
        view.icon_requests.push_back({key, app.LaunchItem, app.ImagePath});
    }
}

}  // namespace vellora::app_window
