/*
 * Turns an item count into the popup's DIP geometry and maps screen pixels back to it. tray_layout
 * builds one page's cells. The hit tests go the other way: tray_cell_at runs the point through
 * tray_dip_point, then looks for a cell holding it. Cell numbers are therefore places on a page,
 * not item indices, and callers add the page offset themselves.
 */
#include "tray_overflow/tray_overflow_layout.hpp"

#include <algorithm>
#include <cmath>

#include "windowing/popup_layout.hpp"

namespace vellora::tray_overflow {

TrayLayout tray_layout(std::size_t n) {
    TrayLayout layout;
    if (n == 0) {
        layout.width = 168;
        layout.height = 46;
        return layout;
    }
    if (n <= kMostListRows) {
        layout.kind = TrayLayoutKind::list;
        layout.width = 216;
        // The empty case has already returned, so n - 1 can't wrap. Three rows give 114 + 6 + 14 =
        // 134.
        layout.height = 38.0 * static_cast<double>(n) + 3.0 * static_cast<double>(n - 1) + 14;
        for (std::size_t i = 0; i < n; ++i) {
            // The step of 41 is a 38 DIP row plus its 3 DIP gap, and must match the height formula
            // above.
            const float top = 7 + 41 * static_cast<float>(i);
            layout.cells.push_back(graphics::RectF{7, top, 209, top + 38});
        }
        return layout;
    }
    layout.kind = TrayLayoutKind::grid;
    layout.width = 214;
    const std::size_t slots = std::min(n, kItemsPerPage);
    // Rounds up to whole rows: 6 items take 2 rows, for a height of 88 + 6 + 42 = 136.
    const std::size_t rows = (slots + 3) / 4;
    layout.height = 44.0 * static_cast<double>(rows) + 6.0 * static_cast<double>(rows - 1) + 42;
    for (std::size_t i = 0; i < slots; ++i) {
        const float left = 10 + 50 * static_cast<float>(i % 4);
        const float top = 32 + 50 * static_cast<float>(i / 4);
        layout.cells.push_back(graphics::RectF{left, top, left + 44, top + 44});
    }
    return layout;
}

std::size_t tray_page_count(std::size_t n) noexcept {
    return std::max<std::size_t>(1, (n + kItemsPerPage - 1) / kItemsPerPage);
}

std::size_t tray_items_on_page(std::size_t n, std::size_t page) noexcept {
    // Keeps the unsigned subtraction below from wrapping. With 40 items page 2 passes and gives 40
    // - 40 = 0, while page 3 stops here.
    if (page >= n / kItemsPerPage + 1) {
        return 0;
    }
    return std::min(n - page * kItemsPerPage, kItemsPerPage);
}

PixelPoint tray_popup_position(PixelSize size, PixelPoint anchor,
                               const PixelRect& work_area) noexcept {
    return windowing::place_popup_position(size, anchor, work_area, false);
}

std::optional<graphics::PointF> tray_dip_point(const TrayLayout& layout, const TrayPlace& place,
                                               PixelPoint screen) noexcept {
    // A scale that is no positive number maps no point anywhere.
    if (!(place.scale > 0) || !std::isfinite(place.scale)) {
        return std::nullopt;
    }
    const double x = (static_cast<double>(screen.x) - place.position.x) / place.scale;
    const double y = (static_cast<double>(screen.y) - place.position.y) / place.scale;
    if (!(x >= 0 && x < layout.width && y >= 0 && y < layout.height)) {
        return std::nullopt;
    }
    return graphics::PointF{static_cast<float>(x), static_cast<float>(y)};
}

std::optional<std::size_t> tray_cell_at(const TrayLayout& layout, const TrayPlace& place,
                                        std::size_t on_page, PixelPoint screen) noexcept {
    const auto p = tray_dip_point(layout, place, screen);
    if (!p) {
        return std::nullopt;
    }
    // A short last page has fewer items than cells, so its unused slots must not match.
    const std::size_t count = std::min(on_page, layout.cells.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (layout.cells[i].contains(*p)) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace vellora::tray_overflow
