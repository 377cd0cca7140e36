#pragma once
// Paints the tray-overflow popup's content through the portable canvas, over the popup's own
// panel: the empty message, the list rows, or the grid with its header and count pill; each
// item's icon scaled to a like visible area, a letter tile for an item without one, and the
// unread dot.

#include <span>
#include <string>
#include <string_view>

#include "graphics/canvas.hpp"
#include "graphics/text_format.hpp"
#include "shell/tray_discovery.hpp"
#include "tray_overflow/tray_overflow_state.hpp"

namespace vellora::tray_overflow {

inline constexpr std::string_view kTrayTitle = "系统托盘";
inline constexpr std::string_view kTrayPagedTitle = "系统托盘 · 滚轮翻页";
inline constexpr std::string_view kNamelessRowLabel = "托盘应用";

// An item's picture: the visible part of its icon as a bitmap with the icon's coverage (the sum
// of its alpha values / 255), or only the icon handle when no bitmap could be made, or nothing.
struct TrayIconPicture {
    graphics::ImageRef bitmap;
    float coverage = 0;
    graphics::NativeIconHandle icon = 0;
};

struct TrayTextFormats {
    graphics::TextFormat title;
    graphics::TextFormat row_label;
    graphics::TextFormat pill;
    graphics::TextFormat empty;
    graphics::TextFormat letter;
};
TrayTextFormats tray_text_formats(double scale);

struct TrayPaintLook {
    double scale = 1;
    bool light = false;
    bool ghost = false;  // a drag ghost shows the pressed item
};

// The first character of the name in upper case, or a bullet for an empty name.
std::string tray_letter(std::string_view display_name);

// One icon centred at a DIP point, its box 19 DIP x zoom.
void draw_tray_icon(graphics::Canvas& canvas, const TrayPaintLook& look,
                    const TrayTextFormats& formats, const shell::TrayIcon& item,
                    const TrayIconPicture* picture, graphics::PointF centre, float zoom);

// Everything after the panel; `pictures` by item index (missing entries have no picture).
void paint_tray_overflow_content(graphics::Canvas& canvas, const TrayOverflowState& state,
                                 const TrayPaintLook& look, const TrayTextFormats& formats,
                                 std::span<const TrayIconPicture> pictures);

}  // namespace vellora::tray_overflow
