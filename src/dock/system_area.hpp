#pragma once
// The system area at the right-hand end of the bar: an optional media section (cover, title and
// artist, previous / play-pause / next), the tray-overflow button, the input-method indicator,
// the quick-controls button, an optional notification bell, the clock with the date and the
// narrow show-desktop strip.
//
// One table places the buttons; the hit test, the highlights and the painting all read it, so
// what lights up is always what a click reaches. Everything here decides from plain records;
// the Windows side (system_area_win) reads the dock run and carries the decisions out.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.hpp"
#include "base/error.hpp"
#include "base/geometry.hpp"
#include "dock/hover_intents.hpp"
#include "dock/pointer_input.hpp"
#include "dock/popup_dispatch.hpp"
#include "dock/render_resources.hpp"
#include "dock/system_button.hpp"
#include "graphics/canvas.hpp"
#include "graphics/pixel_image.hpp"
#include "shell/scan_result.hpp"

namespace vellora::dock {

// --- Geometry ---------------------------------------------------------------------------------

// g: how far the media section pushes the other buttons right (0 without it).
double system_area_media_offset(bool media_shown) noexcept;
// h: where the clock begins, from the area's left edge.
double system_area_clock_offset(bool media_shown, bool bell_shown) noexcept;

// One button's cell: x from..to in DIP from the area's left edge (the right edge belongs to the
// next cell), and the half height around the bar's centre line.
struct SystemButtonBox {
    SystemButton button = kNoSystemButton;
    double from = 0;
    double to = 0;
    double half_height = 0;
    friend constexpr bool operator==(const SystemButtonBox&, const SystemButtonBox&) = default;
};

// The buttons shown, in table order: the media buttons only with the media section, the bell
// only while it is on.
std::vector<SystemButtonBox> system_button_table(bool media_shown, bool bell_shown);
std::optional<SystemButtonBox> system_button_box(SystemButton button, bool media_shown,
                                                 bool bell_shown);

// The area's left edge sx and the bar's centre line cy, DIP in the dock window.
struct SystemAreaOrigin {
    double sx = 0;
    double cy = 0;
};
SystemAreaOrigin system_area_origin(double content_x, double bar_top, double items_width,
                                    double bar_height, double horizontal_padding) noexcept;

// The first button of the table whose cell holds the screen point; none (255) otherwise.
SystemButton hit_test_system_area(const PointerGeometry& g, bool media_shown, bool bell_shown,
                                  PixelPoint point) noexcept;

// --- Highlights -------------------------------------------------------------------------------

// The popups of the system area that are open.
struct SystemAreaPopups {
    bool quick_controls_open = false;
    bool tray_overflow_open = false;
    bool drag_over_tray = false;  // a dragged item rests on a tray target
    std::optional<StatusPanelKind> status_panel;
};

// The button whose popup is open (quick controls first, then the tray overflow, then the
// status panel's clock or bell); none when nothing is open.
SystemButton open_system_button(const SystemAreaPopups& popups) noexcept;

struct SystemHighlight {
    SystemButton button = kNoSystemButton;
    std::uint8_t alpha = 0;  // of black on a light backdrop, of white otherwise
    friend constexpr bool operator==(const SystemHighlight&, const SystemHighlight&) = default;
};

// The open button's highlight, then the hovered one's. A hovered button that is also the open
// one counts only as hovered; the show-desktop strip never lights up. `pressed` is the button
// the left press began on (none without one).
std::vector<SystemHighlight> system_highlights(SystemButton open, SystemButton hovered,
                                               SystemButton pressed, bool light_backdrop);

// --- Media texts ------------------------------------------------------------------------------

struct TitleAndArtist {
    std::string title;
    std::string artist;  // empty: the title fills the whole height
    friend bool operator==(const TitleAndArtist&, const TitleAndArtist&) = default;
};

// A player's window title is usually "song - artist": the text before the last " - " is the
// title, the rest the artist; without the separator it is all title.
TitleAndArtist split_at_last_dash(std::string_view text);

// The NetEase client's name, shown for a source that reports no app id and no title.
inline constexpr std::string_view kKeylessMediaSourceName = "网易云音乐";

// What the media section writes; none while no source is known. The track's own title and
// artist win, unless the source is the keyless NetEase client whose window title names a
// different song (its track record lags behind the window).
std::optional<TitleAndArtist> media_texts(const MediaSource& source, std::string_view track_title,
                                          std::string_view track_artist);

// --- Media commands ---------------------------------------------------------------------------

// After a play/pause command the glyph and the spectrum show the state asked for this long,
// until the player's own state catches up.
inline constexpr std::chrono::milliseconds kPendingPlayingTime{2500};

struct PendingPlaying {
    bool playing = false;
    Instant until{};
    friend bool operator==(const PendingPlaying&, const PendingPlaying&) = default;
};

// A pending play/pause within its time decides; otherwise the session's own state.
bool media_is_playing(const std::optional<PendingPlaying>& pending, Instant now,
                      bool session_playing) noexcept;

// The dock's record of a media command that was sent.
struct MediaCommandRecord {
    std::optional<PendingPlaying> pending_playing;
    std::optional<Instant> last_command;
};
void note_media_command_sent(MediaCommandRecord& record, SystemButton button, bool playing,
                             Instant now) noexcept;

// --- The Start button -------------------------------------------------------------------------

// After a Start click the Start button stays highlighted and hover stays off this long, or
// until the Start menu shows.
inline constexpr std::chrono::milliseconds kStartMenuExpectTime{1500};
bool start_menu_expected(const std::optional<Instant>& until, Instant now) noexcept;

// The slow step's watch over the Start menu. It runs while an item menu is anchored, a Start
// request is pending or the Start menu counts as shown. Shown: the request is done and the
// flag set. Not shown: the flag clears; the request is kept until its deadline passes.
bool start_menu_watch_due(bool menu_anchor_has_instant, const std::optional<Instant>& until,
                          bool start_menu_open) noexcept;
void watch_start_menu(bool shown, std::optional<Instant>& until, bool& start_menu_open,
                      Instant now) noexcept;

// A press that began while the Start menu was in front, released once it has gone, only
// closed it.
bool start_click_only_closed_menu(bool start_was_foreground_at_press,
                                  bool start_foreground_now) noexcept;

// How far the magnified Start icon reaches above the bar, in pixels, so the Start menu opens
// clear of it: with Z = max zoom x icon size and c = (bar height - 2) / 2 - icon size / 2,
// ceil(max(min(Z / 2, 6) - (max(c, 4) - Z) + 4, 0) x scale); 0 when that is not a number.
std::int32_t start_icon_overhang(double max_zoom, double icon_size, double bar_height,
                                 double scale) noexcept;

// --- Clicks -----------------------------------------------------------------------------------

enum class SystemAreaAction : std::uint8_t {
    not_handled,  // no button, or a media button (the item click handles those)
    toggle_tray_overflow,
    input_method_menu,
    quick_controls,
    notifications_panel,
    calendar_panel,
    show_desktop,
};
SystemAreaAction decide_system_area_click(SystemButton button) noexcept;

inline constexpr std::string_view kInputMethodUnreadable = "无法读取当前输入法";

// The input-method menu opens above the indicator: its x at the cell's centre, its y 8 DIP above
// the bar's top.
PixelPoint input_method_menu_anchor(PixelPoint window, double scale, double sx, double bar_top,
                                    bool media_shown) noexcept;

// --- Painting ---------------------------------------------------------------------------------

struct SystemAreaPaintInput {
    double scale = 1;
    SystemAreaOrigin origin;
    bool media_shown = false;
    bool bell_shown = false;
    bool light_backdrop = false;  // the system area's flag, with hysteresis
    SystemAreaPopups popups;
    SystemButton hovered = kNoSystemButton;
    SystemButton pressed = kNoSystemButton;
    shell::StatusSnapshot status;
    MediaSource source;
    std::string track_title;
    std::string track_artist;
    graphics::ImageRef cover;
    bool playing = false;
    bool tray_notice = false;  // a tray app has an unread notice
};

// Draws the area through the canvas in its fixed order: highlights, dividers, media section,
// tray chevron, input method, network and speaker, bell, clock and date, show-desktop bar. A
// gradient the canvas could not make ends the painting with its error.
Result<void> paint_system_area(graphics::Canvas& canvas, const SystemAreaPaintInput& in,
                               const DockRenderResources& resources);

}  // namespace vellora::dock
