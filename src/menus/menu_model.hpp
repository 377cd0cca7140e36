#pragma once
// The interactive state of an open menu: which row the mouse or the keyboard has hovered, which
// row is pressed, how far the rows are scrolled, and what choosing a row means. Points are in
// the menu's DIPs (the popup maps screen pixels to them); a point outside the menu is none.

#include <cstddef>
#include <optional>
#include <vector>

#include "graphics/geometry.hpp"
#include "menus/menu_entry.hpp"
#include "windowing/popup_layout.hpp"

namespace vellora::menus {

inline constexpr double kMenuWheelStep = 60;  // DIP per wheel notch

class MenuModel {
  public:
    MenuModel(std::vector<MenuEntry> entries, double width_dip, double height_dip, bool plain);

    const std::vector<MenuEntry>& entries() const noexcept { return entries_; }
    double width() const noexcept { return width_; }
    double height() const noexcept { return height_; }
    bool plain() const noexcept { return plain_; }
    double scroll() const noexcept { return scroll_; }
    std::optional<std::size_t> hovered() const noexcept { return hovered_; }
    std::optional<std::size_t> pressed() const noexcept { return pressed_; }
    double content_height() const noexcept { return content_height_; }

    // Top of a row in the menu's DIPs, scrolling included (the first row starts at 7).
    double row_top(std::size_t row) const noexcept;
    // Height of the rows above the row.
    double rows_above(std::size_t row) const noexcept;

    // The active item under a point: only inside [0, width) x [7, height - 7].
    std::optional<std::size_t> row_at(std::optional<graphics::PointF> point) const noexcept;

    // Hover follows the point; true when the hovered row (or its absence) changed.
    bool hover_at(std::optional<graphics::PointF> point) noexcept;
    // Hovered and pressed both become the row under the point (or none).
    void press_at(std::optional<graphics::PointF> point) noexcept;
    // Clears the press. The pressed row is chosen only when the release is over that same row.
    std::optional<std::size_t> release_at(std::optional<graphics::PointF> point) noexcept;

    // Keyboard: +1 down, -1 up, wrapping around and skipping every row that is not an active
    // item; scrolls the found row into view. True when a row was found.
    bool move_selection(int step) noexcept;

    // Wheel notches, positive = up; true when the scroll changed.
    bool scroll_by(double notches) noexcept;

    // What choosing the row asks for, given where the menu is on screen: a submenu opens
    // beside it, lined up with the row; an item with a command runs it; anything else (an inert
    // item, a header, a separator, an index out of range) is Nothing.
    MenuSelection selection_for(std::size_t row, PixelPoint menu_position, PixelSize menu_pixels,
                                double scale) const;

  private:
    std::vector<MenuEntry> entries_;
    double width_;
    double height_;
    bool plain_;
    double content_height_;
    double scroll_ = 0;
    std::optional<std::size_t> hovered_;
    std::optional<std::size_t> pressed_;
};

}  // namespace vellora::menus
