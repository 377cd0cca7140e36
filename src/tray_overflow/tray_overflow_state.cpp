/*
 * Holds the popup's interaction logic as plain functions over one TrayOverflowState, with time,
 * pointer and placement passed in. make_tray_overflow_state fixes the items and layout. A left
 * button down on a cell arms a press, moves may turn it into a drag, and the button up clears it
 * and reports a click, a drop or nothing. `hover` and `pressed` are cell numbers on the current
 * page, so they lose their meaning when the page changes. Most functions return whether something
 * changed.
 */
#include "tray_overflow/tray_overflow_state.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "base/units.hpp"

namespace vellora::tray_overflow {
namespace {

// Per second: about 63 percent of the remaining distance is covered every 1/18 s, or 56 ms.
constexpr double kEaseRate = 18;
constexpr double kShortestStep = 0.001;
constexpr double kLongestStep = 0.05;
constexpr float kSnapDistance = 0.004f;
constexpr double kGhostDip = 36;

// Either axis alone is enough, and reaching the distance counts: with 4 x 4, a move of 4 pixels
// crosses and 3 doesn't. The 64-bit widening keeps the difference of two far-apart coordinates
// from overflowing.
bool drag_distance_crossed(PixelPoint from, PixelPoint to, PixelSize distance) noexcept {
    const std::int64_t dx = std::llabs(std::int64_t{to.x} - from.x);
    const std::int64_t dy = std::llabs(std::int64_t{to.y} - from.y);
    return dx >= distance.width || dy >= distance.height;
}

// The hovered cell follows the point; leaving every cell clears it.
bool follow_hover(TrayOverflowState& state, const TrayPlace& place, PixelPoint screen) noexcept {
    const auto cell = cell_under(state, place, screen);
    if (cell == state.hover) {
        return false;
    }
    state.hover = cell;
    return true;
}

}  // namespace

TrayOverflowState make_tray_overflow_state(std::vector<TrayResidentItem> resident,
                                           std::optional<std::vector<shell::TrayIcon>> discovered,
                                           Instant now) {
    TrayOverflowState state;
    // Resident items go in first, so they take the first cells. Their Name serves as both raw and
    // display name.
    for (TrayResidentItem& r : resident) {
        shell::TrayIcon icon;
        icon.raw_name = r.item.Name;
        icon.display_name = r.item.Name;
        icon.executable_path = r.item.ImagePath;
        icon.app = static_cast<const appearance::App&>(r.item);
        icon.badge_mark = r.badge;
        state.items.push_back(std::move(icon));
    }
    // No list at all means the tray wasn't read, which differs from a list that was read and is
    // empty. The text is set either way but painted only when there are no items.
    state.empty_text = discovered ? kNoOtherTrayAppsText : kTrayNotReadText;
    if (discovered) {
        for (shell::TrayIcon& icon : *discovered) {
            state.items.push_back(std::move(icon));
        }
    }
    // Must follow both loops, as the item count decides the layout. Hover values are one per cell
    // of a page, not per item, and are reused on each page.
    state.layout = tray_layout(state.items.size());
    state.hover_values.assign(state.layout.cells.size(), 0.0f);
    state.last_tick = now;
    return state;
}

bool is_tray_resident(const shell::TrayIcon& item) noexcept {
    return item.app.InTray;
}

std::size_t items_on_current_page(const TrayOverflowState& state) noexcept {
    return tray_items_on_page(state.items.size(), state.page);
}

std::optional<std::size_t> cell_under(const TrayOverflowState& state, const TrayPlace& place,
                                      PixelPoint screen) noexcept {
    return tray_cell_at(state.layout, place, items_on_current_page(state), screen);
}

// Turns a place on the page into an index into `items`: cell 3 on page 1 is item 23. Empty for a
// slot past the last item.
std::optional<std::size_t> item_of_cell(const TrayOverflowState& state, std::size_t cell) noexcept {
    if (cell >= items_on_current_page(state)) {
        return std::nullopt;
    }
    return state.page * kItemsPerPage + cell;
}

bool drop_hover_outside(TrayOverflowState& state, const TrayPlace& place,
                        PixelPoint cursor) noexcept {
    // An armed press keeps its hover even when the cursor leaves the popup.
    if (!state.hover || state.press_armed) {
        return false;
    }
    // The gaps between cells count as inside here; only leaving the content clears the hover.
    if (tray_dip_point(state.layout, place, cursor)) {
        return false;
    }
    state.hover.reset();
    return true;
}

// Moves each value towards 1 for a hovered or pressed cell and towards 0 otherwise. The
// exponential makes the speed independent of the tick rate: a 16 ms step covers about 25 percent
// of what remains. False means all values rest at their targets.
bool ease_hover_values(TrayOverflowState& state, Instant now) noexcept {
    const double elapsed = std::chrono::duration<double>(now - state.last_tick).count();
    // A long pause counts as 50 ms, so the animation doesn't jump to its end, and a clock that
    // stands still or goes back counts as 1 ms.
    const double dt =
        std::clamp(std::isfinite(elapsed) ? elapsed : 0.0, kShortestStep, kLongestStep);
    state.last_tick = now;
    const auto f = static_cast<float>(1 - std::exp(-kEaseRate * dt));
    bool changed = false;
    for (std::size_t i = 0; i < state.hover_values.size(); ++i) {
        const float target = (state.hover == i || state.pressed == i) ? 1.0f : 0.0f;
        float& v = state.hover_values[i];
        if (std::abs(target - v) > kSnapDistance) {
            v += (target - v) * f;
            changed = true;
        } else if (v != target) {
            // Easing alone would only creep closer, so the last 0.004 is closed in one step and
            // the animation can end.
            v = target;
            changed = true;
        }
    }
    return changed;
}

TrayButtonDown tray_button_down(TrayOverflowState& state, const TrayPlace& place, PixelPoint screen,
                                bool left) noexcept {
    tray_clear_press(state);
    const auto cell = cell_under(state, place, screen);
    state.hover = cell;
    state.pressed = cell;
    TrayButtonDown out;
    // Only a left press on a cell is armed. A right press shows the pressed look but can't become
    // a drag and asks for no capture.
    if (left && cell) {
        state.press_armed = true;
        state.press_point = screen;
        out.capture = true;
    }
    return out;
}

TrayMouseMove tray_mouse_move(TrayOverflowState& state, const TrayPlace& place, PixelPoint screen,
                              PixelSize drag_distance) noexcept {
    TrayMouseMove out;
    // Once begun, a drag stays one even if the pointer returns to its starting point.
    const bool drag_step =
        state.dragging ||
        (state.press_armed && drag_distance_crossed(state.press_point, screen, drag_distance));
    if (!drag_step) {
        // A plain move, or a press still within the drag distance, only moves the hover.
        out.repaint = follow_hover(state, place, screen);
        return out;
    }
    const bool began = !state.dragging;
    const bool moved = began || screen != state.drag_point;
    state.dragging = true;
    state.drag_point = screen;
    out.changed = moved;
    // Only the first drag step changes the popup's own look; later steps just move the ghost. The
    // hover isn't followed during a drag.
    out.repaint = began;
    out.drag_began = began && state.pressed.has_value();
    out.move_ghost = !began && moved;
    return out;
}

// Resident apps are reported by their id and discovered icons by raw name. The two records take
// `right` in opposite positions.
TrayOverflowClick tray_cell_click(const TrayOverflowState& state, std::size_t cell, bool right) {
    const auto index = item_of_cell(state, cell);
    if (!index) {
        return std::monostate{};
    }
    const shell::TrayIcon& item = state.items[*index];
    if (is_tray_resident(item)) {
        return TrayAppClick{item.app.Id, right};
    }
    return TrayIconClick{right, item.raw_name};
}

TrayButtonUp tray_button_up(TrayOverflowState& state, const TrayPlace& place, PixelPoint screen,
                            bool right, PixelSize drag_distance) {
    // Tests the distance again at the release point, so a quick drag that ends before any move was
    // handled still counts as one.
    const bool moved =
        state.dragging ||
        (state.press_armed && drag_distance_crossed(state.press_point, screen, drag_distance));
    // Copied before tray_clear_press wipes it, since the outcome below depends on it.
    const std::optional<std::size_t> pressed = state.pressed;
    tray_clear_press(state);
    const auto cell = cell_under(state, place, screen);
    TrayButtonUp out;
    // The pressed look (and a hidden dragged icon) ends with the press whatever comes of it.
    out.repaint = pressed.has_value() || cell.has_value();
    if (moved) {
        if (right) {
            if (cell) {
                out.click = tray_cell_click(state, *cell, true);
            }
        } else if (pressed) {
            // The dropped item is the one pressed, whatever lies under the release point, which
            // may be outside the popup.
            if (const auto index = item_of_cell(state, *pressed)) {
                out.click = TrayAppDrop{state.items[*index].app, screen};
            }
        }
        return out;
    }
    // A left click needs press and release on the same cell: down on 2 and up on 3 gives nothing.
    // A right click takes the cell under the release.
    if (cell && (right || cell == pressed)) {
        out.click = tray_cell_click(state, *cell, right);
    }
    return out;
}

bool tray_page_by_wheel(TrayOverflowState& state, std::int32_t wheel_delta) noexcept {
    const std::size_t pages = tray_page_count(state.items.size());
    // Paging during an armed press would leave `pressed` pointing at another item.
    if (pages <= 1 || state.press_armed) {
        return false;
    }
    std::size_t page = std::min(state.page, pages - 1);
    // One page per call, however large the delta; positive goes back, negative goes forward, and
    // the ends don't wrap around.
    if (wheel_delta > 0 && page > 0) {
        --page;
    } else if (wheel_delta < 0 && page + 1 < pages) {
        ++page;
    }
    if (page == state.page) {
        return false;
    }
    state.page = page;
    // The same cell numbers now stand for other items, so hover, press and fades start afresh.
    state.hover.reset();
    state.pressed.reset();
    std::fill(state.hover_values.begin(), state.hover_values.end(), 0.0f);
    return true;
}

bool tray_update_badges(TrayOverflowState& state,
                        const std::unordered_set<std::string>& ids_with_notices) {
    bool changed = false;
    for (shell::TrayIcon& item : state.items) {
        // A discovered icon gets false, so any mark it had is removed.
        const bool mark = is_tray_resident(item) && ids_with_notices.contains(item.app.Id);
        if (mark != item.badge_mark) {
            item.badge_mark = mark;
            changed = true;
        }
    }
    return changed;
}

void tray_clear_press(TrayOverflowState& state) noexcept {
    state.press_armed = false;
    state.dragging = false;
    state.pressed.reset();
}

// Gives the menu a point at the popup's left edge, level with the top of the cell under the
// cursor, plus the popup's pixel rectangle. With the popup at y 100 and scale 1.5, the second list
// row, top 48, gives 100 + 72 = 172. Off the cells, the popup's top-left corner is used.
std::pair<PixelPoint, PixelRect> tray_menu_anchor(const TrayOverflowState& state,
                                                  const TrayPlace& place,
                                                  PixelPoint screen) noexcept {
    PixelPoint anchor = place.position;
    if (const auto cell = cell_under(state, place, screen)) {
        const double top = static_cast<double>(state.layout.cells[*cell].top) * place.scale;
        anchor.y = round_saturate_i32(static_cast<double>(place.position.y) + top);
    }
    const std::int32_t w = dip_size_to_px(state.layout.width, place.scale);
    const std::int32_t h = dip_size_to_px(state.layout.height, place.scale);
    const PixelRect rect{place.position.x, place.position.y,
                         saturate_i32(static_cast<double>(place.position.x) + w),
                         saturate_i32(static_cast<double>(place.position.y) + h)};
    return {anchor, rect};
}

std::int32_t tray_ghost_size(double scale) noexcept {
    return dip_size_to_px(kGhostDip, scale);
}

}  // namespace vellora::tray_overflow
