#pragma once
// The popup's shape by item count: a short message when empty, a list of up to five rows, else
// a grid of four columns that pages at twenty; where it goes on the screen; which cell lies
// under a screen point.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/geometry.hpp"
#include "graphics/geometry.hpp"

namespace vellora::tray_overflow {

inline constexpr std::size_t kItemsPerPage = 20;
inline constexpr std::size_t kMostListRows = 5;

enum class TrayLayoutKind : std::uint8_t { empty = 0, list = 1, grid = 2 };

struct TrayLayout {
    TrayLayoutKind kind = TrayLayoutKind::empty;
    double width = 0;                    // DIP
    double height = 0;                   // DIP
    std::vector<graphics::RectF> cells;  // DIP, one per slot of a page
};

TrayLayout tray_layout(std::size_t item_count);

// ceil(n / 20), and one page for no items.
std::size_t tray_page_count(std::size_t item_count) noexcept;

// Items on the page: those from page x 20 on, at most one page's worth.
std::size_t tray_items_on_page(std::size_t item_count, std::size_t page) noexcept;

// The popup's top-left corner: its bottom-left corner at the anchor when the work area has
// room, else pushed inside it (the left and top edges win when it is too small).
PixelPoint tray_popup_position(PixelSize size, PixelPoint anchor,
                               const PixelRect& work_area) noexcept;

// Where the popup stands on screen and how large a DIP is there.
struct TrayPlace {
    PixelPoint position;
    double scale = 1;
};

// The popup DIP point of a screen point when it lies in the content ([0, w) x [0, h)).
std::optional<graphics::PointF> tray_dip_point(const TrayLayout& layout, const TrayPlace& place,
                                               PixelPoint screen) noexcept;

// The first of the page's first `on_page` cells that holds the point (left and top edges
// inside, right and bottom edges outside).
std::optional<std::size_t> tray_cell_at(const TrayLayout& layout, const TrayPlace& place,
                                        std::size_t on_page, PixelPoint screen) noexcept;

}  // namespace vellora::tray_overflow
