/*
 * Lays out, hit-tests and paints the system area, and holds the rules for its clicks, media texts
 * and Start menu state. Positions are DIPs from one origin: x from the area's left edge, y from
 * the bar's middle, with negative y upwards. Highlights and hit testing share
 * `system_button_table`, while the glyph positions in the painting code are separate numbers that
 * must match it. The media and bell flags shift what follows them, so hit test and painting must
 * get the same flags. State that lasts between calls stays in the caller's variables.
 */
#include "dock/system_area.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "base/unicode_case.hpp"
#include "base/units.hpp"
#include "dock/dock_metrics.hpp"
#include "graphics/glyph_geometry.hpp"

namespace vellora::dock {

namespace {

using graphics::Canvas;
using graphics::ColorF;
using graphics::GradientStop;
using graphics::PointF;
using graphics::RectF;
using graphics::rgba;

constexpr std::string_view kDashSeparator = " - ";

float f(double v) {
    return static_cast<float>(v);
}

struct Tone {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
};

// DIP positions relative to the area's origin, turned into pixels.
class Place {
  public:
    explicit Place(const SystemAreaPaintInput& in)
        : s_(in.scale), sx_(in.origin.sx), cy_(in.origin.cy) {}
    double scale() const { return s_; }
    float x(double dx) const { return f((sx_ + dx) * s_); }
    float y(double dy) const { return f((cy_ + dy) * s_); }
    float len(double dip) const { return f(dip * s_); }
    PointF point(double dx, double dy) const { return PointF{x(dx), y(dy)}; }
    RectF rect(double left, double top, double right, double bottom) const {
        return RectF{x(left), y(top), x(right), y(bottom)};
    }

  private:
    double s_;
    double sx_;
    double cy_;
};

// A 1 DIP wide vertical bar (at least a pixel) whose gradient fades in and out at its ends.
void paint_fading_bar(Canvas& c, const Place& p, double dx, double half_length, Tone tone,
                      std::uint8_t alpha) {
    // The half width is at least 0.5 pixel: scale 2 gives a 2-pixel bar, and scale 0.75 still
    // gives 1 pixel. The stops share one colour and differ just in alpha, so the ends fade without
    // a colour shift.
    const double centre = static_cast<double>(p.x(dx));
    const double half = std::max(0.5 * p.scale(), 0.5);
    const float top = p.y(-half_length);
    const float bottom = p.y(half_length);
    auto fill = graphics::vertical_gradient(top, bottom,
                                            {GradientStop{0, tone.r, tone.g, tone.b, 0},
                                             GradientStop{0.3f, tone.r, tone.g, tone.b, alpha},
                                             GradientStop{0.7f, tone.r, tone.g, tone.b, alpha},
                                             GradientStop{1, tone.r, tone.g, tone.b, 0}});
    c.fill_rounded_rect(RectF{f(centre - half), top, f(centre + half), bottom}, f(half), fill);
}

const graphics::GlyphGeometry& network_glyph(const DockRenderResources& r, std::uint8_t network) {
    switch (network) {
        case 1:
            return r.glyph(DockGlyph::Wifi);
        case 2:
            return r.glyph(DockGlyph::MonitorAndPhone);
        default:
            return r.glyph(DockGlyph::Globe);
    }
}

void paint_highlights(Canvas& c, const Place& p, const SystemAreaPaintInput& in) {
    const SystemButton open = open_system_button(in.popups);
    for (const SystemHighlight& h :
         system_highlights(open, in.hovered, in.pressed, in.light_backdrop)) {
        const auto box = system_button_box(h.button, in.media_shown, in.bell_shown);
        // The hovered, pressed or open state may name a button that is hidden now, such as the
        // bell; it has no box and gets no highlight.
        if (!box) {
            continue;
        }
        const std::uint8_t tone = in.light_backdrop ? 0 : 255;
        c.fill_rounded_rect(p.rect(box->from, -box->half_height, box->to, box->half_height),
                            p.len(7), rgba(tone, tone, tone, h.alpha));
    }
}

void paint_media_section(Canvas& c, const Place& p, const SystemAreaPaintInput& in,
                         const DockRenderResources& r, ColorF foreground) {
    const bool light = in.light_backdrop;
    const RectF tile = p.rect(10, -12.5, 35, 12.5);
    c.fill_rounded_rect(tile, p.len(5), light ? rgba(0, 0, 0, 18) : rgba(255, 255, 255, 35));
    if (in.cover) {
        c.draw_image(in.cover, tile, p.len(5));
    } else {
        graphics::draw_glyph(c, r.glyph(DockGlyph::MusicNote), p.point(22.5, 0), p.len(12),
                             foreground, p.len(1.25));
    }

    if (const auto texts = media_texts(in.source, in.track_title, in.track_artist)) {
        // A lone title takes the full 27 DIP height; with an artist it ends at 0.5, where the
        // artist's line begins.
        const double title_bottom = texts->artist.empty() ? 13.5 : 0.5;
        c.draw_text(texts->title, p.rect(42, -13.5, 138, title_bottom),
                    r.format(DockTextStyle::Label), light ? rgba(24, 28, 36) : rgba(244, 245, 248));
        if (!texts->artist.empty()) {
            c.draw_text(texts->artist, p.rect(42, 0.5, 138, 13.5),
                        r.format(DockTextStyle::SmallLabel),
                        light ? rgba(76, 84, 100, 235) : rgba(202, 206, 216, 235));
        }
    }

    // The three x values are the middles of the media boxes in `system_button_table`: (142 + 166)
    // / 2 = 154, then 180 and 206. Change them together.
    graphics::draw_glyph(c, r.glyph(DockGlyph::Previous), p.point(154, 0), p.len(12), foreground,
                         0);
    graphics::draw_glyph(c, r.glyph(in.playing ? DockGlyph::Pause : DockGlyph::Play),
                         p.point(180, 0), p.len(14), foreground, 0);
    graphics::draw_glyph(c, r.glyph(DockGlyph::Next), p.point(206, 0), p.len(12), foreground, 0);
}

void paint_tray_button(Canvas& c, const Place& p, const SystemAreaPaintInput& in, double g,
                       ColorF foreground) {
    const double cx = g + 19;
    const float width = p.len(1.4);
    c.draw_line(p.point(cx - 5, 2.5), p.point(cx, -2.5), width, foreground);
    c.draw_line(p.point(cx, -2.5), p.point(cx + 5, 2.5), width, foreground);
    if (in.tray_notice) {
        const PointF centre = p.point(cx + 7, -6);
        // The larger ellipse goes first and the dot covers its centre, leaving a ring of 4.2 - 3.2
        // = 1 DIP.
        const float ring = p.len(4.2);
        c.fill_ellipse(centre, ring, ring,
                       in.light_backdrop ? rgba(255, 241, 242, 248) : rgba(32, 20, 29, 245));
        const float dot = p.len(3.2);
        c.fill_ellipse(centre, dot, dot, rgba(249, 75, 93));
    }
}

}  // namespace

// --- Geometry ---------------------------------------------------------------------------------

double system_area_media_offset(bool media_shown) noexcept {
    return media_shown ? kSystemAreaMediaWidthDip : 0;
}

double system_area_clock_offset(bool media_shown, bool bell_shown) noexcept {
    // The bell adds 34 DIP: without media the clock starts at 169 with the bell and at 135 without
    // it.
    return system_area_media_offset(media_shown) + 35 + (bell_shown ? 134 : 100);
}

// Boxes run from left to right, in DIPs from the area's origin. Without media and bell they are
// tray 4..34, input method 38..68, quick controls 73..128, clock 135..211 and show desktop
// 219..235. The gaps between them belong to no button.
std::vector<SystemButtonBox> system_button_table(bool media_shown, bool bell_shown) {
    const double g = system_area_media_offset(media_shown);
    const double h = system_area_clock_offset(media_shown, bell_shown);
    std::vector<SystemButtonBox> table;
    if (media_shown) {
        table.push_back({kPreviousButton, 142, 166, 15});
        table.push_back({kPlayPauseButton, 166, 194, 15});
        table.push_back({kNextButton, 194, 218, 15});
    }
    table.push_back({kTrayOverflowButton, g + 4, g + 34, 15});
    table.push_back({kInputMethodButton, g + 38, g + 68, 15});
    table.push_back({kQuickControlsButton, g + 73, g + 128, 15});
    if (bell_shown) {
        table.push_back({kBellButton, g + 132, g + 162, 15});
    }
    table.push_back({kClockButton, h, h + 76, 18});
    table.push_back({kShowDesktopButton, h + 84, h + 100, 16});
    return table;
}

std::optional<SystemButtonBox> system_button_box(SystemButton button, bool media_shown,
                                                 bool bell_shown) {
    for (const SystemButtonBox& box : system_button_table(media_shown, bell_shown)) {
        if (box.button == button) {
            return box;
        }
    }
    return std::nullopt;
}

SystemAreaOrigin system_area_origin(double content_x, double bar_top, double items_width,
                                    double bar_height, double horizontal_padding) noexcept {
    // Content at 10, items 300 wide and padding 6 give x = 10 + 300 - 4 = 306; a 50 DIP bar with
    // its top at 0 gives the middle (50 - 2) / 2 = 24. `hit_test_system_area` repeats this formula
    // relative to the content, so both must change together.
    return SystemAreaOrigin{content_x + items_width - std::min(horizontal_padding, 4.0),
                            bar_top + (bar_height - 2) / 2};
}

SystemButton hit_test_system_area(const PointerGeometry& g, bool media_shown, bool bell_shown,
                                  PixelPoint point) noexcept {
    const DipPoint p = to_content_dip(g, point);
    const double x = p.x - (g.items_width - std::min(g.horizontal_padding, 4.0));
    const double dy = p.y - (g.bar_height - 2) / 2;
    for (const SystemButtonBox& box : system_button_table(media_shown, bell_shown)) {
        // The left edge is in and the right edge out, so a shared edge has one owner: x = 166 is
        // play/pause, not previous. Vertically both edges count.
        if (box.from <= x && x < box.to && std::abs(dy) <= box.half_height) {
            return box.button;
        }
    }
    return kNoSystemButton;
}

// --- Highlights -------------------------------------------------------------------------------

SystemButton open_system_button(const SystemAreaPopups& popups) noexcept {
    // The order is the priority when several popups are open: quick controls, then the tray, then
    // the status panel. A drag over the tray counts as an open tray.
    if (popups.quick_controls_open) {
        return kQuickControlsButton;
    }
    if (popups.tray_overflow_open || popups.drag_over_tray) {
        return kTrayOverflowButton;
    }
    if (popups.status_panel) {
        return *popups.status_panel == StatusPanelKind::Calendar ? kClockButton : kBellButton;
    }
    return kNoSystemButton;
}

std::vector<SystemHighlight> system_highlights(SystemButton open, SystemButton hovered,
                                               SystemButton pressed, bool light_backdrop) {
    // A button both open and hovered would be painted twice and look too strong, so the open entry
    // is dropped and the hover alpha applies. On a dark backdrop the open clock goes from 32 to 26
    // under the cursor, and to 38 while pressed.
    if (hovered >= kTrayOverflowButton && hovered == open) {
        open = kNoSystemButton;
    }
    const auto alpha = [&](SystemButton button, bool is_hovered) -> std::uint8_t {
        if (button == pressed) {
            return light_backdrop ? 30 : 38;
        }
        if (is_hovered) {
            return light_backdrop ? 18 : 26;
        }
        return light_backdrop ? 22 : 32;
    };
    std::vector<SystemHighlight> highlights;
    const auto lit = [](SystemButton button) {
        return button != kNoSystemButton && button != kShowDesktopButton;
    };
    if (lit(open)) {
        highlights.push_back({open, alpha(open, false)});
    }
    if (lit(hovered)) {
        highlights.push_back({hovered, alpha(hovered, true)});
    }
    return highlights;
}

// --- Media texts ------------------------------------------------------------------------------

TitleAndArtist split_at_last_dash(std::string_view text) {
    // The last separator counts: "A - B - C" gives the title "A - B" and the artist "C". Without
    // one the whole text is the title and the artist is empty. The spaces belong to the separator,
    // so "A-B" is not split.
    const std::size_t at = text.rfind(kDashSeparator);
    if (at == std::string_view::npos) {
        return TitleAndArtist{std::string(text), {}};
    }
    return TitleAndArtist{std::string(text.substr(0, at)),
                          std::string(text.substr(at + kDashSeparator.size()))};
}

std::optional<TitleAndArtist> media_texts(const MediaSource& source, std::string_view track_title,
                                          std::string_view track_artist) {
    if (!source.known) {
        return std::nullopt;
    }
    std::string_view base = source.window_title;
    if (base.empty()) {
        base = source.app_id ? std::string_view(*source.app_id) : kKeylessMediaSourceName;
    }
    const std::string_view trimmed_track = trim_unicode_white_space(track_title);
    if (!trimmed_track.empty()) {
        bool window_names_other_song = false;
        // Only a source without an app id is checked against its window title. With track "Song A"
        // and window "Song B - Band" the names differ, so the track is ignored and the result is
        // "Song B" and "Band". A window title without the separator cannot contradict the track.
        if (!source.app_id && source.window_title.find(kDashSeparator) != std::string::npos) {
            const TitleAndArtist window = split_at_last_dash(source.window_title);
            window_names_other_song = trim_unicode_white_space(window.title) != trimmed_track;
        }
        if (!window_names_other_song) {
            return TitleAndArtist{std::string(track_title), std::string(track_artist)};
        }
    }
    return split_at_last_dash(base);
}

// --- Media commands ---------------------------------------------------------------------------

bool media_is_playing(const std::optional<PendingPlaying>& pending, Instant now,
                      bool session_playing) noexcept {
    // Before the deadline the expected state hides the session's own, which may lag behind the
    // command; at exactly `until` the session counts again.
    if (pending && now < pending->until) {
        return pending->playing;
    }
    return session_playing;
}

void note_media_command_sent(MediaCommandRecord& record, SystemButton button, bool playing,
                             Instant now) noexcept {
    if (button == kPlayPauseButton) {
        // `playing` is the state before the command, so its opposite is expected. Other buttons
        // leave a pending expectation as it was but still set the time of the last command.
        record.pending_playing = PendingPlaying{!playing, now + kPendingPlayingTime};
    }
    record.last_command = now;
}

// --- The Start button -------------------------------------------------------------------------

bool start_menu_expected(const std::optional<Instant>& until, Instant now) noexcept {
    return until && now < *until;
}

bool start_menu_watch_due(bool menu_anchor_has_instant, const std::optional<Instant>& until,
                          bool start_menu_open) noexcept {
    // An open menu keeps the watch due, since `watch_start_menu` must run again to clear the flag
    // once the menu closes.
    return menu_anchor_has_instant || until.has_value() || start_menu_open;
}

void watch_start_menu(bool shown, std::optional<Instant>& until, bool& start_menu_open,
                      Instant now) noexcept {
    if (shown) {
        until.reset();
        start_menu_open = true;
        return;
    }
    start_menu_open = false;
    // A menu not shown yet is still awaited before the deadline; from the deadline on the wait is
    // given up.
    if (until && now >= *until) {
        until.reset();
    }
}

bool start_click_only_closed_menu(bool start_was_foreground_at_press,
                                  bool start_foreground_now) noexcept {
    // Start lost the foreground between the press and now, so the click is taken as the one that
    // closed the menu.
    return start_was_foreground_at_press && !start_foreground_now;
}

std::int32_t start_icon_overhang(double max_zoom, double icon_size, double bar_height,
                                 double scale) noexcept {
    // Here z is the icon's largest size and c its gap to the bar's edge at rest, in DIPs. With
    // zoom 1.5, icon 32, bar 48 and scale 1.25, z = 48, c = 23 - 16 = 7 and reach = 6 - (7 - 48) +
    // 4 = 51, and 63.75 pixels round up to 64.
    const double z = max_zoom * icon_size;
    const double c = (bar_height - 2) / 2 - icon_size / 2;
    const double reach = std::min(z / 2, 6.0) - (std::max(c, 4.0) - z) + 4;
    const double pixels = std::ceil(std::max(reach, 0.0) * scale);
    if (!(pixels > 0)) {
        return 0;  // not a number, or nothing reaches above the bar
    }
    // Casting a double beyond the int32 range is undefined, so the largest value is returned
    // instead.
    return pixels >= static_cast<double>(std::numeric_limits<std::int32_t>::max())
               ? std::numeric_limits<std::int32_t>::max()
               : static_cast<std::int32_t>(pixels);
}

// --- Clicks -----------------------------------------------------------------------------------

SystemAreaAction decide_system_area_click(SystemButton button) noexcept {
    // The media buttons fall to the default together with no button, so a caller must tell them
    // apart itself.
    switch (button) {
        case kTrayOverflowButton:
            return SystemAreaAction::toggle_tray_overflow;
        case kInputMethodButton:
            return SystemAreaAction::input_method_menu;
        case kQuickControlsButton:
            return SystemAreaAction::quick_controls;
        case kBellButton:
            return SystemAreaAction::notifications_panel;
        case kClockButton:
            return SystemAreaAction::calendar_panel;
        case kShowDesktopButton:
            return SystemAreaAction::show_desktop;
        default:
            return SystemAreaAction::not_handled;
    }
}

PixelPoint input_method_menu_anchor(PixelPoint window, double scale, double sx, double bar_top,
                                    bool media_shown) noexcept {
    // The 53 is the middle of the input method box, which runs from 38 to 68 after the media
    // offset.
    const double x = sx + system_area_media_offset(media_shown) + 53;
    // Window (100, 900), scale 2, sx 306, bar top 0 and no media give x = 100 + 359 * 2 = 818 and
    // y = 900 - 8 * 2 = 884. The sums are made in double, so they cannot overflow an int32 before
    // the final conversion.
    return PixelPoint{
        round_saturate_i32(static_cast<double>(window.x) + round_saturate_i32(x * scale)),
        round_saturate_i32(static_cast<double>(window.y) +
                           round_saturate_i32((bar_top - 8) * scale))};
}

// --- Painting ---------------------------------------------------------------------------------

Result<void> paint_system_area(Canvas& c, const SystemAreaPaintInput& in,
                               const DockRenderResources& r) {
    const Place p(in);
    const bool light = in.light_backdrop;
    const double g = system_area_media_offset(in.media_shown);
    const double h = system_area_clock_offset(in.media_shown, in.bell_shown);

    // Highlights go first so that the glyphs and texts lie on top of them.
    paint_highlights(c, p, in);

    const ColorF foreground = light ? rgba(28, 32, 42) : rgba(238, 240, 244);
    const Tone bar_tone = light ? Tone{35, 39, 48} : Tone{255, 255, 255};

    paint_fading_bar(c, p, 0.5, 10, bar_tone, 48);
    VELLORA_TRY(c.status());
    if (in.media_shown) {
        paint_fading_bar(c, p, kSystemAreaMediaWidthDip + 0.5, 10, bar_tone, 48);
        VELLORA_TRY(c.status());
        paint_media_section(c, p, in, r, foreground);
    }

    paint_tray_button(c, p, in, g, foreground);

    if (!in.status.input_letter.empty()) {
        c.draw_text(in.status.input_letter, p.rect(g + 38, -10, g + 68, 10),
                    r.format(DockTextStyle::InputLetter), foreground);
    } else {
        graphics::draw_glyph(c, r.glyph(DockGlyph::Keyboard), p.point(g + 53, 0), p.len(14.75),
                             foreground, 0);
    }

    // The network and speaker glyphs share the quick controls box, 11 DIP either side of its
    // middle: 100.5 - 11 = 89.5 and 100.5 + 11 = 111.5.
    graphics::draw_glyph(c, network_glyph(r, in.status.network), p.point(g + 89.5, 0), p.len(14.75),
                         foreground, p.len(1.25));
    graphics::draw_glyph(c, r.glyph(in.status.muted ? DockGlyph::SpeakerMuted : DockGlyph::Speaker),
                         p.point(g + 111.5, 0), p.len(14.75), foreground, p.len(1.25));

    if (in.bell_shown) {
        graphics::draw_glyph(c, r.glyph(DockGlyph::Bell), p.point(g + 147, 0), p.len(11),
                             foreground, p.len(1.25));
    }

    // Time and date use the full 76 DIP width of the clock box and meet at y = 0.5, so neither
    // line covers the other's rectangle.
    c.draw_text(in.status.time_text, p.rect(h, -14.5, h + 76, 0.5), r.format(DockTextStyle::Clock),
                light ? rgba(24, 28, 36) : rgba(242, 244, 248));
    c.draw_text(in.status.date_text, p.rect(h, 0.5, h + 76, 14.5), r.format(DockTextStyle::Date),
                light ? rgba(78, 86, 102, 240) : rgba(202, 206, 216, 235));

    paint_fading_bar(c, p, h + 93, 11, bar_tone, 58);
    return c.status();
}

}  // namespace vellora::dock
