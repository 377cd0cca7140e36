#include "menus/menu_layout.hpp"

#include <algorithm>
#include <cstdint>

#include "base/units.hpp"

namespace vellora::menus {

using windowing::clamp_to_span;

double menu_content_height(const std::vector<MenuEntry>& entries) {
    double h = 2 * kMenuPadding;
    for (const MenuEntry& e : entries) {
        h += e.height();
    }
    return h;
}

bool menu_has_checked_item(const std::vector<MenuEntry>& entries) {
    return std::any_of(entries.begin(), entries.end(), [](const MenuEntry& e) {
        return e.kind == MenuEntry::Kind::Item && e.checked;
    });
}

double estimate_label_width(std::string_view label) {
    double width = 0;
    for (const char c : label) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            width += 7.2;
        } else if ((byte & 0xC0) != 0x80) {
            width += 13;  // the lead byte of a multi-byte sequence: one code point
        }
    }
    return width;
}

double menu_width(const std::vector<MenuEntry>& entries, bool plain) {
    const bool checked = menu_has_checked_item(entries);
    const double allowance = plain ? (checked ? 50 : 34) : (checked ? 78 : 62);
    double width = plain ? kMenuMinWidthPlain : kMenuMinWidth;
    for (const MenuEntry& e : entries) {
        if (e.kind != MenuEntry::Kind::Separator) {
            width = std::max(width, estimate_label_width(e.label) + allowance);
        }
    }
    return std::min(width, kMenuMaxWidth);
}

namespace {

MenuPlacement place_above(double width, double height, double scale, const PixelRect& work,
                          PixelPoint anchor, bool centred) {
    const PixelSize px = windowing::popup_pixel_size(width, height, scale);
    std::int64_t x = anchor.x;
    if (centred) {
        x -= px.width / 2;
    }
    return MenuPlacement{
        PixelPoint{windowing::clamp_to_span(x, work.left, std::int64_t{work.right} - px.width),
                   windowing::clamp_to_span(std::int64_t{anchor.y} - px.height, work.top,
                                            std::int64_t{work.bottom} - px.height)},
        width, height};
}

MenuPlacement place_beside(double width, double height, double scale, const PixelRect& work,
                           PixelPoint anchor, const PixelRect& parent) {
    const PixelSize px = windowing::popup_pixel_size(width, height, scale);
    const std::int64_t gap = round_saturate_i32(6 * scale);
    const std::int64_t work_w = std::int64_t{work.right} - work.left;
    const std::int64_t work_h = std::int64_t{work.bottom} - work.top;
    std::int64_t w = std::min<std::int64_t>(px.width, work_w);
    std::int64_t h = std::min<std::int64_t>(px.height, work_h);

    auto at_least_one = [](std::int64_t v) { return v < 1 ? 0 : v; };
    const std::int64_t right_room = at_least_one(work.right - gap - parent.right);
    const std::int64_t left_room = parent.left - std::int64_t{work.left} - gap;
    const std::int64_t above_room = at_least_one(parent.top - std::int64_t{work.top} - gap);
    const std::int64_t below_room = std::int64_t{work.bottom} - gap - parent.bottom;
    const std::int64_t side_room = std::max(right_room, left_room);
    const std::int64_t vertical_room = std::max(above_room, below_room);

    std::int64_t x = 0;
    std::int64_t y = 0;
    auto beside_y = [&] {
        return windowing::clamp_to_span(anchor.y, work.top, std::int64_t{work.bottom} - h);
    };
    if (side_room >= w) {
        x = right_room >= w ? parent.right + gap : parent.left - gap - w;
        y = beside_y();
    } else if (side_room <= 0 || vertical_room >= h) {
        // Not enough room on either side: open above or below the parent instead.
        h = std::max<std::int64_t>(std::min(h, vertical_room), 1);
        x = windowing::clamp_to_span(parent.left, work.left, std::int64_t{work.right} - w);
        y = above_room >= h ? parent.top - gap - h : parent.bottom + gap;
    } else {
        // Squeeze into the roomier side.
        if (right_room >= left_room) {
            w = right_room;
            x = parent.right + gap;
        } else {
            w = left_room;
            x = parent.left - gap - w;
        }
        y = beside_y();
    }
    w = std::max<std::int64_t>(w, 1);
    return MenuPlacement{PixelPoint{windowing::clamp_to_span(x, INT32_MIN, INT32_MAX),
                                    windowing::clamp_to_span(y, INT32_MIN, INT32_MAX)},
                         static_cast<double>(w) / scale, static_cast<double>(h) / scale};
}

}  // namespace

MenuPlacement place_menu(double width_dip, double content_height_dip, double scale,
                         const PixelRect& work_area, PixelPoint anchor, const MenuAnchor& how) {
    const bool beside = how.kind == MenuAnchor::Kind::Beside;
    const double room = std::max(
        (beside ? double(work_area.bottom) - work_area.top : double(anchor.y) - work_area.top) /
            scale,
        kMenuMinRoom);
    const double height = std::min(content_height_dip, room);
    if (beside) {
        return place_beside(width_dip, height, scale, work_area, anchor, how.parent);
    }
    return place_above(width_dip, height, scale, work_area, anchor,
                       how.kind == MenuAnchor::Kind::AboveCentred);
}

}  // namespace vellora::menus
