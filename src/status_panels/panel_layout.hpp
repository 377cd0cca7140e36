#pragma once
// The geometry and the rules of the calendar and notification panels, in panel DIPs (x from the
// panel's left edge, y from its top): placement, the card list's heights, its scrolling and
// scrollbar, the clickable regions and the texts that stand in for an empty list.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/geometry.hpp"
#include "status_panels/notifications.hpp"

namespace vellora::status_panels {

enum class PanelKind : std::uint8_t { Calendar, Notifications };

inline constexpr float kPanelWidth = 328;
inline constexpr float kNotificationsBaseHeight = 96;
inline constexpr float kAccessPromptHeight = 122;
inline constexpr float kListTop = 48;
inline constexpr float kListChrome = 62;  // 48 above the list, 14 below
inline constexpr float kMaxListHeight = 390;
inline constexpr float kCardGap = 6;
inline constexpr float kWheelStep = 54;
inline constexpr float kThumbMin = 24;
inline constexpr float kTrackTop = 52;
// A drag or a track jump moves the list only by more than this, so a still pointer repaints
// nothing.
inline constexpr float kScrollEpsilon = 0.05F;
// The text width of a card's title and body.
inline constexpr float kCardTextWidth = kPanelWidth - 92;

inline constexpr std::wstring_view kCalendarTitle = L"Vellora Vesk Calendar";
inline constexpr std::wstring_view kNotificationsTitle = L"Vellora Vesk Notifications";
inline constexpr std::string_view kPrivacySettingsPage = "ms-settings:privacy-notifications";

enum class PanelControl : std::uint8_t {
    PreviousMonth = 0,
    NextMonth = 1,
    Today = 2,
    OpenNotifications = 3,
    NotificationCenter = 4,
    AccessButton = 5,
    Dismiss = 6,
};

// A control and, for Dismiss, the card it belongs to (0 for the others).
struct PanelTarget {
    PanelControl control = PanelControl::PreviousMonth;
    std::uint64_t index = 0;

    friend bool operator==(const PanelTarget&, const PanelTarget&) = default;
};

struct PanelHit {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    PanelTarget target;

    friend bool operator==(const PanelHit&, const PanelHit&) = default;
};

// The first region that holds the point (left and top inclusive, right and bottom exclusive).
std::optional<PanelTarget> panel_hit_test(std::span<const PanelHit> hits, float x, float y);

// The panel's scale: the dock's, reduced so that the panel and 8 DIP on each side fit the work
// area, but never below a floor where rows and text would vanish.
inline constexpr double kMinPanelScale = 0.25;
double panel_scale(double dock_scale, std::int32_t work_width);

// The pixel size of a DIP length, rounded, at least 1.
std::int32_t panel_pixels(double dip, double scale);

// The window's top-left: the anchor is its bottom-right corner, pushed into the work area.
PixelPoint panel_position(PixelPoint anchor, std::int32_t width_px, std::int32_t height_px,
                          const PixelRect& work_area);

// Room for the list: the space above the anchor less the panel's chrome, at most 390.
float available_list_height(std::int32_t anchor_y, std::int32_t work_top, double scale);

struct ListMetrics {
    float content = 0;  // card heights plus gaps
    float visible = 0;  // the viewport
    float scroll = 0;

    bool scrollable() const noexcept { return visible > 0 && visible < content; }
    float max_scroll() const noexcept { return content > visible ? content - visible : 0; }
};

// A card's height from its measured title and body (body nullopt when the notice has none).
float card_height(float title_height, std::optional<float> body_height);

// After a relayout: the content of the cards, the viewport within the room, the scroll kept in
// range.
ListMetrics fit_list(std::span<const float> card_heights, float available, float old_scroll);

// The panel's height for the notifications kind.
float notifications_panel_height(const NotificationSnapshot& snapshot, const ListMetrics& list);

bool shows_access_button(const NotificationSnapshot& snapshot);
std::string_view access_button_label(const NotificationSnapshot& snapshot);
// The line shown when there are no cards.
std::string_view empty_list_text(const NotificationSnapshot& snapshot);
// With cards from an earlier read but a read that brought no list back.
inline constexpr std::string_view kStaleListNote = "列表暂未更新";

struct Thumb {
    float track = 0;
    float length = 0;
    float free = 0;
    float top = 0;
};
Thumb scroll_thumb(const ListMetrics& list);

// The pointer's strip of the scrollbar, within a panel of that height.
bool in_scrollbar_strip(const ListMetrics& list, float panel_height, float x, float y);

// One wheel turn of `notches` (positive away from the user), clamped to the list.
float wheel_scroll(const ListMetrics& list, std::int32_t notches);
// The wheel's notches: the delta over 120, toward zero.
std::int32_t wheel_notches(std::int32_t delta);

// The scroll that puts the thumb's top `grab` above the pointer's y.
float drag_scroll(const ListMetrics& list, float pointer_y, float grab);
// The scroll of a click on the track away from the thumb: the thumb's centre comes under the
// pointer.
float jump_scroll(const ListMetrics& list, float pointer_y);

// Local date and time, as a card shows its creation time.
struct LocalStamp {
    std::int32_t year = 0;
    std::int32_t month = 0;
    std::int32_t day = 0;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
};
// "hh:mm" on the panel's today, else "M月D日 hh:mm"; empty when the time could not be converted.
std::string card_time_text(const std::optional<LocalStamp>& created, const LocalStamp& today);

}  // namespace vellora::status_panels
