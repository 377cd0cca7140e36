#include "menus/menu_model.hpp"

#include <algorithm>
#include <utility>

#include "base/units.hpp"
#include "menus/menu_layout.hpp"

namespace vellora::menus {

MenuModel::MenuModel(std::vector<MenuEntry> entries, double width_dip, double height_dip,
                     bool plain)
    : entries_(std::move(entries)),
      width_(width_dip),
      height_(height_dip),
      plain_(plain),
      content_height_(menu_content_height(entries_)) {}

double MenuModel::rows_above(std::size_t row) const noexcept {
    double r = 0;
    for (std::size_t i = 0; i < row && i < entries_.size(); ++i) {
        r += entries_[i].height();
    }
    return r;
}

double MenuModel::row_top(std::size_t row) const noexcept {
    return kMenuPadding - scroll_ + rows_above(row);
}

std::optional<std::size_t> MenuModel::row_at(std::optional<graphics::PointF> point) const noexcept {
    if (!point) {
        return std::nullopt;
    }
    const double x = point->x;
    const double y = point->y;
    if (!(x >= 0 && x < width_ && y >= kMenuPadding && y <= height_ - kMenuPadding)) {
        return std::nullopt;
    }
    double bottom = kMenuPadding - scroll_;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        bottom += entries_[i].height();
        if (bottom > y) {
            if (entries_[i].is_active()) {
                return i;
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool MenuModel::hover_at(std::optional<graphics::PointF> point) noexcept {
    const auto row = row_at(point);
    const bool changed = row != hovered_;
    hovered_ = row;
    return changed;
}

void MenuModel::press_at(std::optional<graphics::PointF> point) noexcept {
    hovered_ = pressed_ = row_at(point);
}

std::optional<std::size_t> MenuModel::release_at(std::optional<graphics::PointF> point) noexcept {
    const auto pressed = std::exchange(pressed_, std::nullopt);
    if (pressed && row_at(point) == pressed) {
        return pressed;
    }
    return std::nullopt;
}

bool MenuModel::move_selection(int step) noexcept {
    const std::size_t n = entries_.size();
    if (n == 0 || step == 0) {
        return false;
    }
    const bool down = step > 0;
    std::size_t i;
    if (hovered_) {
        i = down ? (*hovered_ + 1) % n : (*hovered_ + n - 1) % n;
    } else {
        i = down ? 0 : n - 1;
    }
    for (std::size_t tried = 0; tried < n; ++tried) {
        if (entries_[i].is_active()) {
            hovered_ = i;
            const double r = rows_above(i);
            if (r < scroll_) {
                scroll_ = r;
            } else if (r + kMenuItemHeight > scroll_ + height_ - 2 * kMenuPadding) {
                scroll_ = r + kMenuItemHeight - height_ + 2 * kMenuPadding;
            }
            return true;
        }
        i = down ? (i + 1) % n : (i + n - 1) % n;
    }
    return false;
}

bool MenuModel::scroll_by(double notches) noexcept {
    const double max_scroll = std::max(content_height_ - height_, 0.0);
    const double next = std::clamp(scroll_ - kMenuWheelStep * notches, 0.0, max_scroll);
    if (next == scroll_) {
        return false;
    }
    scroll_ = next;
    return true;
}

MenuSelection MenuModel::selection_for(std::size_t row, PixelPoint menu_position,
                                       PixelSize menu_pixels, double scale) const {
    if (row >= entries_.size() || !entries_[row].is_active()) {
        return MenuSelection::nothing();
    }
    const MenuEntry& e = entries_[row];
    MenuSelection s;
    if (!e.submenu.empty()) {
        s.kind = MenuSelection::Kind::OpenSubmenu;
        s.submenu = e.submenu;
        s.anchor = {
            menu_position.x,
            windowing::clamp_to_span(std::int64_t{menu_position.y} +
                                         round_saturate_i32((rows_above(row) - scroll_) * scale),
                                     INT32_MIN, INT32_MAX)};
        s.parent = {menu_position.x, menu_position.y,
                    windowing::clamp_to_span(std::int64_t{menu_position.x} + menu_pixels.width,
                                             INT32_MIN, INT32_MAX),
                    windowing::clamp_to_span(std::int64_t{menu_position.y} + menu_pixels.height,
                                             INT32_MIN, INT32_MAX)};
        return s;
    }
    s.kind = MenuSelection::Kind::RunCommand;
    s.command = e.command;
    return s;
}

}  // namespace vellora::menus
