/*
 * Paints the Pins section from top to bottom: category chips, the card of pinned apps, then the
 * catalogue card, which starts below the height the pinned card returns. The visible lists in the
 * state hold indices into the full pin and catalogue lists, and the grid functions choose which
 * stretch of them is drawn. While painting, each clickable rectangle is recorded as a target and
 * the grid numbers are stored in the state's layout for input handling. Where rectangles overlap,
 * the one that should win a click has to be recorded later.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <string>

#include "app_window/pins_grid.hpp"
#include "app_window/view.hpp"
#include "base/unicode_case.hpp"

namespace vellora::app_window {
namespace {

// Must agree with the column count in pins_grid.cpp, since first_row and rows_fit are turned back
// into entry numbers with it here.
constexpr std::uint64_t kCatalogColumns = 3;
// A cell of 48 and a gap of 8; it has to equal the pitch that rows_fit was computed with, or rows
// would spill out of the band or leave it part empty.
constexpr float kCatalogRowPitch = 56;

// Ids are matched without regard to ASCII case, so an entry still counts as pinned when the two
// lists spell its id differently in case.
bool is_pinned(std::span<const appearance::App> pins, const appearance::App& app) noexcept {
    return std::any_of(pins.begin(), pins.end(), [&](const appearance::App& pin) {
        return equals_ignore_ascii_case(pin.Id, app.Id);
    });
}

RectDip icon_square(float left, float top, float side) {
    return RectDip{left, top, left + side, top + side};
}

void draw_category_chips(ViewContext& view, float top) {
    // The index doubles as the AppCategory value, both in the recorded target and in the selected
    // test, so the labels must keep the enum's order.
    static constexpr std::array<const char*, 3> kLabels{"全部", "自行安装", "系统应用"};
    for (std::uint8_t k = 0; k < kLabels.size(); ++k) {
        // Chips are 78 wide with a gap of 4, so the third starts at 244 + 164 = 408.
        const float left = 244 + 82.0F * k;
        draw_view_chip(view, kLabels[k], RectDip{left, top, left + 78, top + 30},
                       MainWindowTarget::with_byte(TargetOp::ChooseCategory, k),
                       static_cast<std::uint8_t>(view.state.category) == k);
    }
}

// The position of the selected pin in the visible list.
std::optional<std::size_t> selected_position(const ViewContext& view) {
    const MainWindowState& state = view.state;
    if (!state.selected_pin) {
        return std::nullopt;
    }
    const auto& pins = view.inputs.pins;
    for (std::size_t j = 0; j < state.visible_pins.size(); ++j) {
        const std::size_t i = state.visible_pins[j];
        // The selection is kept as an id and so survives reordering. A selected pin that the
        // current category hides is not found, and the card then shows the hint instead of the
        // move buttons.
        if (i < pins.size() && pins[i].Id == *state.selected_pin) {
            return j;
        }
    }
    return std::nullopt;
}

void draw_pin_cell(ViewContext& view, std::size_t pin, float x, float y, float w, bool selected) {
    const ViewPalette& p = view.palette;
    const appearance::App& app = view.inputs.pins[pin];
    const auto select = MainWindowTarget::with_number(TargetOp::SelectPin, pin);
    const auto remove = MainWindowTarget::with_number(TargetOp::RemovePin, pin);
    const bool remove_hot = target_is_hot(view.state, remove);
    // The badge's own hover counts as hover of the cell. Without that, moving onto the badge would
    // end the cell's highlight and the badge would vanish under the pointer.
    const bool hot = target_is_hot(view.state, select) || remove_hot;
    const bool emphasised = hot || selected;
    const RectDip cell{x, y, x + w, y + 62};

    // Selection is tested before hover, so a selected cell keeps its accent border while the
    // pointer is over it.
    if (selected) {
        fill_bordered_round_rect(view, cell, 10, p.chip_selected_fill, p.accent);
    } else if (hot) {
        fill_bordered_round_rect(view, cell, 10, p.hover_fill, p.control_border);
    } else {
        fill_bordered_round_rect(view, cell, 10, p.inset_fill, p.card_border);
    }
    // Centres the 28 wide icon: in a cell 66 wide it starts 19 from the left edge.
    draw_app_icon(view, app, icon_square(x + (w - 28) / 2, y + 8, 28));
    if (app.InTray) {
        fill_round_rect(view, RectDip{x + 6, y + 6, x + 11, y + 11}, 2.5F, p.accent);
    }
    draw_centered_text(view, app.Name, RectDip{x + 4, y + 38, x + w - 4, y + 58},
                       TextStyle::TextSmall, emphasised ? p.text_primary : p.text_secondary);
    draw_focus_ring(view, select, cell);
    // The whole cell is recorded before the badge. The hit test prefers the later entry, so a
    // click on the badge removes the pin and one elsewhere in the cell selects it.
    record_target(view, select, cell, true);
    if (emphasised) {
        const RectDip badge{x + w - 20, y + 3, x + w - 3, y + 20};
        fill_round_rect(view, badge, 8.5F, remove_hot ? p.danger_wash : p.pill_fill);
        draw_centered_text(view, "×", badge, TextStyle::TextSmall,
                           remove_hot ? p.danger : p.text_secondary);
        // Recorded only when the badge is drawn, so an invisible badge cannot take a click meant
        // for selecting.
        record_target(view, remove, badge, true);
    }
}

// The pinned card; returns its height.
float draw_pinned_card(ViewContext& view, float top) {
    const ViewPalette& p = view.palette;
    const MainWindowState& state = view.state;
    const float right = view.width - 28;
    const std::size_t n = state.visible_pins.size();
    const PinnedGrid grid = pinned_grid(right, n, state.pinned_scroll);
    const float h = grid.card_height;
    // Stored before the early return for an empty list, so input handling gets the card's bottom
    // edge and column count for this paint even when there are no pins to draw.
    view.state.layout.pins_boundary = PinsBoundary{top + h, grid.columns};

    fill_bordered_round_rect(view, RectDip{244, top, right, top + h}, 12, p.card_fill,
                             p.card_border);
    draw_view_text(view, "当前 Dock", RectDip{260, top + 10, 354, top + 40}, TextStyle::TextLabel,
                   p.text_primary);
    const RectDip count{336, top + 14, 382, top + 36};
    fill_bordered_round_rect(view, count, 8, p.pill_fill, p.card_border);
    draw_centered_text(view, std::to_string(n) + " 个", count, TextStyle::TextSmall,
                       p.text_secondary);

    const auto selected = selected_position(view);
    if (selected) {
        const std::size_t j = *selected;
        // The limits are positions in the visible list, not in the full pin list: the first
        // visible pin cannot step left and the last cannot step right, even if hidden pins lie
        // beyond them.
        draw_view_button(view, "← 左移", RectDip{right - 208, top + 11, right - 144, top + 38},
                         MainWindowTarget::step(-1), j > 0, false);
        draw_view_button(view, "右移 →", RectDip{right - 138, top + 11, right - 74, top + 38},
                         MainWindowTarget::step(1), j + 1 < n, false);
        draw_view_button(view, "移除", RectDip{right - 68, top + 11, right - 14, top + 38},
                         MainWindowTarget::of(TargetOp::RemoveSelectedPin), true, false);
    } else {
        draw_view_text(view, "点击图标调整顺序 · 悬停点 × 快速移除",
                       RectDip{394, top + 11, right - 16, top + 39}, TextStyle::TextSmall,
                       p.text_tertiary);
    }

    if (n == 0) {
        // Tested in this order: no pins at all, then pins that may be hidden only because the
        // catalogue is still being read, and last a category that really has none.
        const char* message = view.inputs.pins.empty()
                                  ? "还没有固定应用，点击下方应用即可添加到 Dock"
                              : view.inputs.catalog_outstanding ? "正在读取应用…"
                                                                : "此分类暂无已固定的应用";
        draw_centered_text(view, message, RectDip{260, top + 46, right - 16, top + h - 10},
                           TextStyle::TextBody, p.text_tertiary);
        return h;
    }

    // grid.first is 0 or at most n minus a full page, so the subtraction cannot wrap. With 20
    // pins, 6 columns and first at 8, 12 are shown.
    const std::uint64_t shown = std::min<std::uint64_t>(n - grid.first, 2 * grid.columns);
    for (std::uint64_t e = 0; e < shown; ++e) {
        const std::size_t pin = state.visible_pins[grid.first + e];
        // The index list may be older than the pin list; an index past its end leaves a gap in the
        // grid instead of reading out of bounds.
        if (pin >= view.inputs.pins.size()) {
            continue;
        }
        const auto row = static_cast<float>(e / grid.columns);
        const auto column = static_cast<float>(e % grid.columns);
        const float x = 258 + column * (grid.cell_width + 6);
        // Rows are 62 tall with a gap of 6, the figures behind the card height. Entry 7 in 6
        // columns is row 1, column 1, so it starts 46 + 68 = 114 below the card's top.
        const float y = top + 46 + row * 68;
        // Compares visible positions, not pin indices; with no selection the optional is empty and
        // equals no number.
        draw_pin_cell(view, pin, x, y, grid.cell_width, selected == grid.first + e);
    }
    return h;
}

void draw_catalog_cell(ViewContext& view, std::size_t index, float x, float y, float w) {
    const ViewPalette& p = view.palette;
    const appearance::App& app = view.state.catalog.apps[index];
    // The target carries the index into the full catalogue, not the position on screen, so it does
    // not depend on the scroll.
    const auto target = MainWindowTarget::with_number(TargetOp::CatalogApp, index);
    const bool pinned = is_pinned(view.inputs.pins, app);
    const bool hot = target_is_hot(view.state, target);
    const RectDip cell{x, y, x + w, y + 48};

    // A pinned entry keeps its accent border and tick on hover and only its fill changes, so its
    // state stays readable under the pointer.
    if (pinned) {
        fill_bordered_round_rect(view, cell, 9, hot ? p.hover_fill : p.accent_wash, p.accent);
    } else {
        fill_bordered_round_rect(view, cell, 9, hot ? p.hover_fill : p.inset_fill,
                                 hot ? p.control_border : p.card_border);
    }
    draw_app_icon(view, app, icon_square(x + 10, y + 11, 26));
    draw_view_text(view, app.Name, RectDip{x + 44, y, x + w - 36, y + 48}, TextStyle::TextBody,
                   p.text_primary);
    const RectDip badge{x + w - 30, y + 13, x + w - 8, y + 35};
    if (pinned) {
        fill_round_rect(view, badge, 11, p.accent);
        draw_centered_text(view, "✓", badge, TextStyle::TextSmall, rgb_packed(0xFFFFFF));
    } else {
        fill_round_rect(view, badge, 11, hot ? p.chip_selected_fill : p.pill_fill);
        draw_centered_text(view, "+", badge, TextStyle::TextLabel,
                           hot ? p.text_primary : p.text_secondary);
    }
    draw_focus_ring(view, target, cell);
    record_target(view, target, cell, true);
}

void draw_scroll_bar(ViewContext& view, float band_top, float band_bottom,
                     const CatalogGrid& grid) {
    const ViewPalette& p = view.palette;
    const float right = view.width - 28;
    const CatalogThumb thumb = catalog_thumb(band_top, band_bottom, grid);
    const auto target = MainWindowTarget::of(TargetOp::ListScrollBar);
    const float thumb_bottom = thumb.thumb_top + thumb.thumb_height;
    // Dragging is tested before hover, so the thumb keeps its accent look when the pointer strays
    // off the bar during a drag.
    if (view.state.list_drag.active) {
        fill_round_rect(view, RectDip{right - 13, thumb.thumb_top, right - 7, thumb_bottom}, 3,
                        p.accent);
    } else if (target_is_hot(view.state, target)) {
        fill_round_rect(view, RectDip{right - 13, thumb.thumb_top, right - 7, thumb_bottom}, 3,
                        p.text_secondary);
    } else {
        fill_round_rect(view, RectDip{right - 12, thumb.thumb_top, right - 8, thumb_bottom}, 2,
                        p.control_border);
    }
    // The target is 16 wide and as tall as the band, while the thumb is drawn 4 or 6 wide, so the
    // bar is easy to grab and the track beside the thumb responds too.
    record_target(view, target, RectDip{right - 18, band_top, right - 2, band_bottom}, true);
    // The same numbers that placed the thumb go to input handling, so a drag is measured against
    // what is on screen.
    view.state.layout.scroll_bar = CatalogScrollBar{
        thumb.track_top, thumb.thumb_top, thumb.thumb_height, thumb.track_span, grid.max_row};
}

RectDip draw_catalog_card(ViewContext& view, float top) {
    const ViewPalette& p = view.palette;
    const MainWindowState& state = view.state;
    const float right = view.width - 28;
    const float h = view.height;

    fill_bordered_round_rect(view, RectDip{244, top, right, h - 22}, 12, p.card_fill,
                             p.card_border);
    fill_bordered_round_rect(view, RectDip{258, top + 12, right - 92, top + 46}, 9, p.control_fill,
                             p.control_border);
    draw_view_text(view, "⌕", RectDip{266, top + 12, 285, top + 46}, TextStyle::TextHeading,
                   p.text_secondary);
    if (!state.search_text.empty()) {
        const RectDip clear{right - 118, top + 14, right - 94, top + 44};
        draw_centered_text(view, "×", clear, TextStyle::TextLabel, p.text_secondary);
        record_target(view, MainWindowTarget::of(TargetOp::ClearSearch), clear, true);
    }
    // Where the search text goes: right of the magnifier and ending 2 short of the clear mark. It
    // is returned from both exits, so the caller gets it for an empty list as well.
    const RectDip edit{288, top + 20, right - 120, top + 40};

    const std::size_t n = state.visible_catalog.size();
    const RectDip count{right - 84, top + 17, right - 14, top + 41};
    fill_bordered_round_rect(view, count, 8, p.pill_fill, p.card_border);
    draw_centered_text(view, std::to_string(n) + " 个应用", count, TextStyle::TextSmall,
                       p.text_secondary);

    const float g0 = top + 56;
    // The band ends 12 above the card's bottom edge at h - 22.
    const float g1 = h - 34;
    const CatalogGrid grid = catalog_grid(g0, g1, right, n, state.catalog_scroll);
    // Cleared before either exit, so a bar from an earlier paint does not linger when the list now
    // fits or is empty.
    view.state.layout.scroll_bar.reset();

    if (n == 0) {
        // Reading comes first, since an empty list means little until the catalogue has arrived.
        // The search is trimmed, so one of spaces alone is not reported as having no match.
        const char* message = view.inputs.catalog_outstanding ? "正在读取应用…"
                              : !trim_unicode_white_space(state.search_text).empty()
                                  ? "没有匹配的应用"
                                  : "没有可添加的应用";
        draw_centered_text(view, message, RectDip{260, g0, right - 16, g1}, TextStyle::TextBody,
                           p.text_tertiary);
        return edit;
    }

    const std::uint64_t first = grid.first_row * kCatalogColumns;
    // first_row leaves at least one row to show, so first is below n and the subtraction cannot
    // wrap. With 20 entries and 4 rows fitting, the last scroll is row 3: first is 9 and min(11,
    // 12) = 11 are drawn.
    const std::uint64_t shown = std::min<std::uint64_t>(n - first, grid.rows_fit * kCatalogColumns);
    for (std::uint64_t e = 0; e < shown; ++e) {
        const std::size_t index = state.visible_catalog[first + e];
        if (index >= state.catalog.apps.size()) {
            continue;
        }
        const auto column = static_cast<float>(e % kCatalogColumns);
        const auto row = static_cast<float>(e / kCatalogColumns);
        draw_catalog_cell(view, index, 258 + column * (grid.cell_width + 8),
                          g0 + row * kCatalogRowPitch, grid.cell_width);
    }
    if (grid.scroll_bar) {
        draw_scroll_bar(view, g0, g1, grid);
    }
    return edit;
}

}  // namespace

RectDip paint_pins_section(ViewContext& view, float top) {
    draw_category_chips(view, top);
    // The chips are 30 tall, which leaves 10 above the pinned card; the catalogue card follows 12
    // below it. The order matters because the pinned card's height depends on its rows.
    const float pinned_top = top + 40;
    const float pinned_height = draw_pinned_card(view, pinned_top);
    return draw_catalog_card(view, pinned_top + pinned_height + 12);
}

}  // namespace vellora::app_window
