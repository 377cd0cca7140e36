#pragma once
// Paints the panels' content through the portable canvas, over the popup's own backdrop: the
// notifications kind's header, its status line and access button or its cards with their
// scrollbar, and the calendar kind's body; each paint rebuilds the hit regions in drawing order.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "graphics/canvas.hpp"
#include "graphics/color.hpp"
#include "graphics/text_format.hpp"
#include "status_panels/calendar_view.hpp"
#include "status_panels/notifications.hpp"
#include "status_panels/panel_layout.hpp"
#include "status_panels/panel_pointer.hpp"

namespace vellora::status_panels {

struct PanelColors {
    graphics::ColorF primary;
    graphics::ColorF secondary;
    graphics::ColorF hovered;
    graphics::ColorF pressed;
    graphics::ColorF card_fill;
    graphics::ColorF card_outline;
    graphics::ColorF thumb;  // alpha set per state when drawn
};
PanelColors panel_colors(bool light);

// F1 to F7 at the panel's scale.
using PanelFormats = std::array<graphics::TextFormat, 7>;
PanelFormats panel_formats(double scale);
// A card's title and body: wrapped at word breaks, aligned to the top.
graphics::TextFormat card_title_format(double scale);
graphics::TextFormat card_body_format(double scale);

// One card as laid out: the measured heights (DIP) and the creation time's text.
struct NoticeCard {
    float title_height = 0;
    std::optional<float> body_height;  // nullopt without a body
    float height = 0;
    std::string time_text;
};

struct NotificationsPaint {
    double scale = 1;
    bool light = false;
    const NotificationSnapshot* snapshot = nullptr;
    std::span<const NoticeCard> cards;
    const PanelPointer* pointer = nullptr;
    // The cards come from an earlier read: the last one brought no list back.
    bool stale = false;
};

void paint_notifications(graphics::Canvas& canvas, const NotificationsPaint& in,
                         std::vector<PanelHit>& hits);

}  // namespace vellora::status_panels
