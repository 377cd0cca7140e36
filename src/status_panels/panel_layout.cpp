/*
 * Computes the panels' geometry, scrolling and notice wording from its arguments alone, keeping no
 * state between calls. Sizes are worked out in device-independent units; panel_scale and
 * panel_pixels lead to device pixels, in which panel_position places the window. fit_list sums the
 * card heights into a ListMetrics, from which scroll_thumb derives the thumb. The wheel, drag and
 * jump functions return a new scroll offset that the caller has to store.
 */
#include "status_panels/panel_layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace vellora::status_panels {
namespace {

constexpr float kCardBaseHeight = 40;
constexpr float kBodyGap = 3;
constexpr float kSideMargin = 8;
// The strip that takes scrollbar presses is 16 units wide and ends 4 units short of the panel's
// right edge.
constexpr float kStripLeft = kPanelWidth - 20;
constexpr float kStripRight = kPanelWidth - 4;

// std::clamp is undefined when its bounds are reversed, so the upper bound is raised to low first.
// A panel larger than the work area thus sticks to the left or top edge: low 0 and high -100 give
// 0.
std::int32_t clamp_edge(std::int64_t value, std::int32_t low, std::int32_t high) {
    const std::int64_t top = std::max<std::int64_t>(low, high);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, low, top));
}

// The inverse of the top computed in scroll_thumb. With free 100 and a maximum scroll of 300, a
// thumb 50 below kTrackTop gives 150. A thumb that fills its track has free 0, which would
// otherwise be a division by zero.
float scroll_from_thumb_top(const ListMetrics& list, const Thumb& thumb, float thumb_top) {
    if (thumb.free <= 0) {
        return 0;
    }
    const float fraction = std::clamp((thumb_top - kTrackTop) / thumb.free, 0.0F, 1.0F);
    return fraction * list.max_scroll();
}

}  // namespace

std::optional<PanelTarget> panel_hit_test(std::span<const PanelHit> hits, float x, float y) {
    for (const PanelHit& hit : hits) {
        // Left and top edges count as inside, right and bottom do not, so rectangles that touch
        // never both claim a point. Where they overlap, the earlier one in the list wins.
        if (hit.left <= x && x < hit.right && hit.top <= y && y < hit.bottom) {
            return hit.target;
        }
    }
    return std::nullopt;
}

double panel_scale(double dock_scale, std::int32_t work_width) {
    if (!std::isfinite(dock_scale) || dock_scale <= 0) {
        dock_scale = 1;
    }
    // The largest scale at which the panel fits with a margin on both sides; the margins follow
    // the dock's scale, so at 2 they take 32 pixels. A very narrow work area can make this
    // negative, and the lower limit below then decides, even if the panel no longer fits.
    const double fitting = (static_cast<double>(work_width) - 2 * kSideMargin * dock_scale) /
                           static_cast<double>(kPanelWidth);
    return std::max(std::min(dock_scale, fitting), kMinPanelScale);
}

std::int32_t panel_pixels(double dip, double scale) {
    const double px = std::round(dip * scale);
    // Written as a negation so that NaN also ends up as 1.
    if (!(px >= 1)) {
        return 1;
    }
    // The limit is tested before the cast, since converting an out-of-range double to an integer
    // is undefined. In range, 10.5 at scale 1.5 is 15.75 and becomes 16.
    return px >= std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                          : static_cast<std::int32_t>(px);
}

PixelPoint panel_position(PixelPoint anchor, std::int32_t width_px, std::int32_t height_px,
                          const PixelRect& work_area) {
    // The anchor is the panel's bottom right corner: anchor (500, 900) with a size of 300 by 400
    // gives (200, 500) before clamping. The subtraction is done in 64 bits so extreme coordinates
    // cannot overflow.
    const std::int64_t x = static_cast<std::int64_t>(anchor.x) - width_px;
    const std::int64_t y = static_cast<std::int64_t>(anchor.y) - height_px;
    return {clamp_edge(x, work_area.left,
                       static_cast<std::int32_t>(std::clamp<std::int64_t>(
                           static_cast<std::int64_t>(work_area.right) - width_px,
                           std::numeric_limits<std::int32_t>::min(),
                           std::numeric_limits<std::int32_t>::max()))),
            clamp_edge(y, work_area.top,
                       static_cast<std::int32_t>(std::clamp<std::int64_t>(
                           static_cast<std::int64_t>(work_area.bottom) - height_px,
                           std::numeric_limits<std::int32_t>::min(),
                           std::numeric_limits<std::int32_t>::max())))};
}

float available_list_height(std::int32_t anchor_y, std::int32_t work_top, double scale) {
    const double room =
        (static_cast<double>(anchor_y) - static_cast<double>(work_top)) / scale - kListChrome;
    // A zero scale makes room infinite or NaN, and clamping would let NaN through, so this test
    // has to come first.
    if (!std::isfinite(room)) {
        return 0;
    }
    return static_cast<float>(std::clamp(room, 0.0, static_cast<double>(kMaxListHeight)));
}

// A title of 18 and a body of 30 give 40 + 18 + 30 + 3 = 91; without a body there is no gap
// either, and the height is 58.
float card_height(float title_height, std::optional<float> body_height) {
    float height = kCardBaseHeight + title_height;
    if (body_height) {
        height += *body_height + kBodyGap;
    }
    return height;
}

ListMetrics fit_list(std::span<const float> card_heights, float available, float old_scroll) {
    ListMetrics list;
    for (const float height : card_heights) {
        // The gap follows each card, the last one included, so content ends with a gap.
        list.content += height + kCardGap;
    }
    list.visible = std::min(list.content, available);
    // An offset kept from a longer list is pulled back to the new maximum. Zero is applied last,
    // so the result is never negative.
    list.scroll = std::max(std::min(old_scroll, list.max_scroll()), 0.0F);
    return list;
}

bool shows_access_button(const NotificationSnapshot& snapshot) {
    // An absent status equals neither value, so a listener that could not be read gets no button,
    // and neither does an unknown status.
    return snapshot.access == static_cast<std::uint32_t>(NotificationAccess::Unspecified) ||
           snapshot.access == static_cast<std::uint32_t>(NotificationAccess::Denied);
}

float notifications_panel_height(const NotificationSnapshot& snapshot, const ListMetrics& list) {
    // Cards come before the access state, so entries kept from an earlier read still get the list
    // height.
    if (!snapshot.list().empty()) {
        return list.visible + kListChrome;
    }
    return shows_access_button(snapshot) ? kAccessPromptHeight : kNotificationsBaseHeight;
}

std::string_view access_button_label(const NotificationSnapshot& snapshot) {
    return snapshot.access == static_cast<std::uint32_t>(NotificationAccess::Denied) ? "权限设置"
                                                                                     : "允许访问";
}

std::string_view empty_list_text(const NotificationSnapshot& snapshot) {
    // Must precede the access test: before the first read access is absent too, and the text would
    // report a failure instead of a read in progress.
    if (!snapshot.read) {
        return "正在读取通知…";
    }
    if (!snapshot.access) {
        return "暂时无法读取 Windows 通知。";
    }
    switch (*snapshot.access) {
        case static_cast<std::uint32_t>(NotificationAccess::Unspecified):
            return "允许 Vellora 读取 Windows 通知后，可在这里查看。";
        case static_cast<std::uint32_t>(NotificationAccess::Allowed):
            // An allowed read that brought no list back has not shown that the list is empty.
            return snapshot.listed ? "暂无通知" : "暂时无法读取 Windows 通知。";
        case static_cast<std::uint32_t>(NotificationAccess::Denied):
            return "Windows 尚未允许 Vellora 读取通知。";
        default:
            return "暂时无法读取 Windows 通知。";
    }
}

// With visible 104 and content 400 the track is 100, the length 26 if kThumbMin allows it, and
// free 74; scroll 148 of 296 puts the top 37 below kTrackTop. The lower limits of 1 keep an empty
// list from dividing by zero, and capping the length at the track keeps the minimum thumb inside a
// short list.
Thumb scroll_thumb(const ListMetrics& list) {
    Thumb thumb;
    thumb.track = std::max(list.visible - 4, 1.0F);
    const float content = std::max(list.content, 1.0F);
    thumb.length = std::min(std::max(list.visible * thumb.track / content, kThumbMin), thumb.track);
    thumb.free = std::max(thumb.track - thumb.length, 0.0F);
    thumb.top = list.scroll / std::max(list.content - list.visible, 1.0F) * thumb.free + kTrackTop;
    return thumb;
}

bool in_scrollbar_strip(const ListMetrics& list, float panel_height, float x, float y) {
    return list.scrollable() && kStripLeft <= x && x <= kStripRight && x < kPanelWidth &&
           kListTop <= y && y <= kListTop + list.visible && y < panel_height;
}

std::int32_t wheel_notches(std::int32_t delta) {
    // Integer division drops the fraction toward zero: 240 gives 2, -240 gives -2 and 119 gives 0.
    return delta / 120;
}

float wheel_scroll(const ListMetrics& list, std::int32_t notches) {
    // Positive notches move toward the start of the list, so they are subtracted.
    const float moved = list.scroll - kWheelStep * static_cast<float>(notches);
    return std::min(std::max(moved, 0.0F), list.max_scroll());
}

float drag_scroll(const ListMetrics& list, float pointer_y, float grab) {
    const Thumb thumb = scroll_thumb(list);
    // grab is the pointer's distance from the thumb's top when the drag began; subtracting it
    // keeps the thumb from jumping under the pointer.
    return scroll_from_thumb_top(list, thumb, pointer_y - grab);
}

float jump_scroll(const ListMetrics& list, float pointer_y) {
    const Thumb thumb = scroll_thumb(list);
    // Centres the thumb on the pointer. With length 26 and free 74, a press 50 below kTrackTop
    // puts the top at 37, half of the free way, and so scrolls to half of the maximum.
    const float grab = thumb.length / 2;
    const float top = std::min(thumb.free + kTrackTop, std::max(kTrackTop, pointer_y - grab));
    return scroll_from_thumb_top(list, thumb, top);
}

std::string card_time_text(const std::optional<LocalStamp>& created, const LocalStamp& today) {
    if (!created) {
        return {};
    }
    const LocalStamp& c = *created;
    // Pads 0 to 9 with a zero, so 9:05 reads "09:05". On another day the result is "3月7日 09:05",
    // with month and day unpadded and no year.
    auto two = [](std::int32_t v) { return (v < 10 && v >= 0 ? "0" : "") + std::to_string(v); };
    const std::string clock = two(c.hour) + ":" + two(c.minute);
    if (c.year == today.year && c.month == today.month && c.day == today.day) {
        return clock;
    }
    return std::to_string(c.month) + "月" + std::to_string(c.day) + "日 " + clock;
}

}  // namespace vellora::status_panels
