/*
 * Tests the dock's system area: the cells for media, tray, input method, quick controls, bell,
 * clock and show desktop that follow the items. Cell offsets shift when the media section or the
 * bell is shown, and the hit tests and the painting tests expect the same numbers, such as a clock
 * starting at 135 or, with the bell, at 169. The geometry tests turn DIP offsets into screen
 * pixels and ask which button answers there. The state tests pass explicit instants, so no test
 * waits. The painting tests record drawing commands on a canvas and compare their order, boxes and
 * colours in pixels at scale 1.5.
 */
#include "dock/system_area.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "graphics/recording_canvas.hpp"

namespace vellora::dock {
namespace {

using namespace std::chrono_literals;
using graphics::ColorF;
using graphics::EllipseOp;
using graphics::ImageOp;
using graphics::LinearGradient;
using graphics::LineOp;
using graphics::PathOp;
using graphics::RecordingCanvas;
using graphics::RectF;
using graphics::RectOp;
using graphics::rgba;
using graphics::TextOp;

// The dock window at (100, 200); content at x 10, bar top 20, 56 high; items 330 wide with a
// padding of 12, so the area begins 326 DIP right of the content origin (sx = 336 in the window)
// and the centre line lies 27 DIP below the bar's top.
PointerGeometry geometry(double scale) {
    PointerGeometry g;
    g.window = PixelPoint{100, 200};
    g.scale = scale;
    g.content_x = 10;
    g.content_y = 20;
    g.items_width = 330;
    g.bar_height = 56;
    g.horizontal_padding = 12;
    return g;
}
// The items' width of 330 less 4, because the padding of 12 counts as at most 4. It must change
// together with geometry(), or the pixel helpers below aim at the wrong cells.
constexpr double kSx = 326;  // from the content origin
// One DIP above the middle of the 56 DIP bar (28 - 1).
constexpr double kCy = 27;   // from the bar's top

// The first screen pixel whose DIP x (from sx) is at least `dx`, and whose DIP dy (from the
// centre line) is at least `dy`: exact at scale 1, the nearest pixel inside at other scales.
PixelPoint at_or_after(const PointerGeometry& g, double dx, double dy) {
    // Rounding up keeps the pixel on the inner side of a left edge. At scale 1.5 an offset of 73
    // gives 100 + (10 + 326 + 73) x 1.5 = 713.5, so pixel 714 is tested, which is 73.33 DIP from
    // sx.
    return PixelPoint{
        static_cast<std::int32_t>(std::ceil(g.window.x + (g.content_x + kSx + dx) * g.scale)),
        static_cast<std::int32_t>(std::ceil(g.window.y + (g.content_y + kCy + dy) * g.scale))};
}
// The last pixel left of `dx` (the y as above).
PixelPoint just_before(const PointerGeometry& g, double dx, double dy) {
    // Because at_or_after() returns the first pixel inside, one pixel less is surely outside: for
    // 73 at scale 1.5 that is 713, or 72.67 DIP.
    PixelPoint p = at_or_after(g, dx, dy);
    --p.x;
    return p;
}

class SystemAreaAtScale : public ::testing::TestWithParam<double> {};
// At 1.5 some cell edges fall between two pixels, which scale 1 with its whole offsets cannot
// show.
INSTANTIATE_TEST_SUITE_P(Scales, SystemAreaAtScale, ::testing::Values(1.0, 1.5));

// Offsets are in DIP from sx. The media section adds 227 and the bell 34 to whatever follows them,
// so the clock moves from 135 to 135 + 227 + 34 = 396. The tray comes before the bell and moves by
// the media section alone: 4 + 227 = 231.
TEST(SystemAreaTable, TheClockAndTheShowDesktopStripFollowTheMediaSectionAndTheBell) {
    const auto start_of = [](SystemButton button, bool media, bool bell) {
        // value() needs a box to be there, so this helper is only for buttons that the two flags
        // leave visible.
        return system_button_box(button, media, bell).value().from;
    };
    EXPECT_EQ(start_of(kClockButton, false, false), 135);
    EXPECT_EQ(start_of(kShowDesktopButton, false, false), 219);
    EXPECT_EQ(start_of(kClockButton, true, true), 396);
    EXPECT_EQ(start_of(kShowDesktopButton, true, true), 480);
    EXPECT_EQ(start_of(kClockButton, false, true), 169);
    EXPECT_EQ(start_of(kTrayOverflowButton, true, false), 231);

    // A hidden button has no box at all, rather than an empty one.
    EXPECT_FALSE(system_button_box(kPlayPauseButton, false, true).has_value());
    EXPECT_FALSE(system_button_box(kBellButton, true, false).has_value());
    // Five buttons are always there: tray, input method, quick controls, clock and show desktop.
    // Media adds three and the bell one, which makes nine.
    EXPECT_EQ(system_button_table(false, false).size(), 5u);
    EXPECT_EQ(system_button_table(true, true).size(), 9u);
    // The last number is the half height around the centre line, the same 16 that the hit tests
    // below find for this strip.
    EXPECT_EQ(system_button_box(kShowDesktopButton, true, true),
              (SystemButtonBox{kShowDesktopButton, 480, 496, 16}));
}

// Cells are half open: the left edge belongs to the cell and the right edge does not. Where two
// cells touch, as previous and play/pause do at 166, the edge pixel goes to the right one; where
// there is a gap, as from 34 to 38, no button answers.
TEST_P(SystemAreaAtScale, EachCellStartsAtItsLeftEdgeAndEndsBeforeTheNext) {
    const PointerGeometry g = geometry(GetParam());
    struct Case {
        const char* what;
        bool media;
        bool bell;
        double dx;
        SystemButton at;      // at dx
        SystemButton before;  // just left of dx
    };
    // Each row tests one edge from both sides on the centre line, so a row with a button on the
    // right and none on the left marks a start, and the reverse marks an end.
    const Case cases[] = {
        {"tray starts at 4", false, false, 4, kTrayOverflowButton, kNoSystemButton},
        {"tray ends at 34", false, false, 34, kNoSystemButton, kTrayOverflowButton},
        {"input method 38..68", false, false, 38, kInputMethodButton, kNoSystemButton},
        {"input method ends at 68", false, false, 68, kNoSystemButton, kInputMethodButton},
        {"quick controls 73..128", false, false, 73, kQuickControlsButton, kNoSystemButton},
        {"no bell: 128..135 is empty", false, false, 128, kNoSystemButton, kQuickControlsButton},
        {"clock without media and bell", false, false, 135, kClockButton, kNoSystemButton},
        {"clock ends at 211", false, false, 211, kNoSystemButton, kClockButton},
        {"show desktop without media and bell", false, false, 219, kShowDesktopButton,
         kNoSystemButton},
        {"show desktop ends at 235", false, false, 235, kNoSystemButton, kShowDesktopButton},
        {"bell after quick controls", false, true, 132, kBellButton, kNoSystemButton},
        {"media: previous", true, false, 142, kPreviousButton, kNoSystemButton},
        {"previous's right edge is play/pause", true, false, 166, kPlayPauseButton,
         kPreviousButton},
        {"play/pause's right edge is next", true, false, 194, kNextButton, kPlayPauseButton},
        {"next ends at 218", true, false, 218, kNoSystemButton, kNextButton},
        {"media pushes the tray right", true, false, 231, kTrayOverflowButton, kNoSystemButton},
        {"clock with media and bell", true, true, 396, kClockButton, kNoSystemButton},
        {"show desktop with media and bell", true, true, 480, kShowDesktopButton, kNoSystemButton},
    };
    for (const Case& c : cases) {
        // With dy = 0 the vertical position is at or just below the centre line, well inside each
        // cell's half height, so that only the horizontal edge decides.
        EXPECT_EQ(hit_test_system_area(g, c.media, c.bell, at_or_after(g, c.dx, 0)), c.at)
            << c.what;
        EXPECT_EQ(hit_test_system_area(g, c.media, c.bell, just_before(g, c.dx, 0)), c.before)
            << c.what;
    }
    // Where the hidden media buttons and bell would be, the clock answers.
    EXPECT_EQ(hit_test_system_area(g, false, false, at_or_after(g, 150, 0)), kClockButton);
    // 140 and 150 lie within the clock's 135..211. With the bell shown both would fall into its
    // cell at 132, and with media shown 150 would hit the previous button at 142..166.
    EXPECT_EQ(hit_test_system_area(g, false, false, at_or_after(g, 140, 0)), kClockButton);
}

// The half heights are 18 DIP for the clock, 16 for the show-desktop strip and 15 for the tray
// button, which stands for the ordinary buttons here. The limits themselves still count as inside.
TEST_P(SystemAreaAtScale, TheClockReachesHigherThanTheStripAndTheStripHigherThanTheButtons) {
    const PointerGeometry g = geometry(GetParam());
    // The highest pixel with |dy| <= 16 above the centre line, and the one above it.
    const auto within = [&](double dx, double half) { return at_or_after(g, dx, -half); };
    // One pixel above the first pixel within `half`. At scale 1.5 and half 16 the edge is at
    // 246.5, so within() gives 247 (15.67 DIP above the line) and this gives 246 (16.33 DIP).
    const auto beyond = [&](double dx, double half) {
        PixelPoint p = at_or_after(g, dx, -half);
        --p.y;
        return p;
    };
    EXPECT_EQ(hit_test_system_area(g, false, false, within(150, 16)), kClockButton);
    EXPECT_EQ(hit_test_system_area(g, false, false, within(225, 16)), kShowDesktopButton);
    // At scale 1.5 this pixel is only 15.67 DIP above the line, yet that is already more than the
    // tray button's 15.
    EXPECT_EQ(hit_test_system_area(g, false, false, within(10, 16)), kNoSystemButton);
    EXPECT_EQ(hit_test_system_area(g, false, false, within(10, 15)), kTrayOverflowButton);
    EXPECT_EQ(hit_test_system_area(g, false, false, beyond(10, 15)), kNoSystemButton);
    EXPECT_EQ(hit_test_system_area(g, false, false, beyond(225, 16)), kNoSystemButton);
    // The same height that misses the strip still hits the clock, since 16.33 DIP, or 17 at scale
    // 1, is within 18.
    EXPECT_EQ(hit_test_system_area(g, false, false, beyond(150, 16)), kClockButton);
    EXPECT_EQ(hit_test_system_area(g, false, false, within(150, 18)), kClockButton);
    EXPECT_EQ(hit_test_system_area(g, false, false, beyond(150, 18)), kNoSystemButton);
    // Below the line the same half heights hold: the lowest pixel within 18, and one within 17
    // but beyond 16.
    PixelPoint low = at_or_after(g, 150, 0);
    // Downwards the rounding must go the other way: floor keeps the pixel within 18 DIP. At scale
    // 1.5 the edge is 200 + 65 x 1.5 = 297.5, so 297 is inside and 298 outside.
    low.y = static_cast<std::int32_t>(std::floor(g.window.y + (g.content_y + kCy + 18) * g.scale));
    EXPECT_EQ(hit_test_system_area(g, false, false, low), kClockButton);
    low.y += 1;
    EXPECT_EQ(hit_test_system_area(g, false, false, low), kNoSystemButton);
    EXPECT_EQ(hit_test_system_area(g, false, false, at_or_after(g, 225, 16.5)), kNoSystemButton);
}

TEST(SystemAreaTable, TheAreaBeginsWhereTheItemStripEndsLessAtMostFourDip) {
    const SystemAreaOrigin wide = system_area_origin(10, 74, 330, 56, 12);
    // 10 + 330 - min(12, 4) = 336, and below the padding of 2.5 is used whole: 340 - 2.5 = 337.5.
    // The centre line is 74 + 56 / 2 - 1 = 101.
    EXPECT_EQ(wide.sx, 336);
    EXPECT_EQ(wide.cy, 101);
    EXPECT_EQ(system_area_origin(10, 74, 330, 56, 2.5).sx, 337.5);
}

// The popups are first reduced to at most one open button, then combined with the hovered and
// pressed ones. Each result pairs a button with the alpha of its highlight: on a light backdrop 22
// for open, 18 for hovered and 30 for pressed; on a dark one 32, 26 and 38. The open button is
// listed before the hovered one, which is also the order they are painted in.
TEST(SystemAreaHighlights, OpenAndHoveredButtonsLightUp) {
    struct Case {
        const char* what;
        SystemAreaPopups popups;
        SystemButton hovered;
        SystemButton pressed;
        bool light;
        std::vector<SystemHighlight> expected;
    };
    SystemAreaPopups quick;
    quick.quick_controls_open = true;
    SystemAreaPopups dragged_on_tray;
    dragged_on_tray.drag_over_tray = true;
    SystemAreaPopups tray;
    tray.tray_overflow_open = true;
    SystemAreaPopups calendar;
    calendar.status_panel = StatusPanelKind::Calendar;
    SystemAreaPopups notifications;
    notifications.status_panel = StatusPanelKind::Notifications;
    // Both popups are open here, to show that only one button can count as open.
    SystemAreaPopups quick_and_tray = quick;
    quick_and_tray.tray_overflow_open = true;
    const Case cases[] = {
        {"nothing open or hovered", {}, kNoSystemButton, kNoSystemButton, true, {}},
        {"quick controls open, cursor on the clock",
         quick,
         kClockButton,
         kNoSystemButton,
         true,
         {{kQuickControlsButton, 22}, {kClockButton, 18}}},
        {"the same on a dark backdrop",
         quick,
         kClockButton,
         kNoSystemButton,
         false,
         {{kQuickControlsButton, 32}, {kClockButton, 26}}},
        {"a dragged icon on the tray button counts as open",
         dragged_on_tray,
         kNoSystemButton,
         kNoSystemButton,
         true,
         {{kTrayOverflowButton, 22}}},
        {"the open button hovered counts only as hovered",
         tray,
         kTrayOverflowButton,
         kNoSystemButton,
         true,
         {{kTrayOverflowButton, 18}}},
        {"quick controls win over the tray",
         quick_and_tray,
         kNoSystemButton,
         kNoSystemButton,
         false,
         {{kQuickControlsButton, 32}}},
        {"calendar lights the clock",
         calendar,
         kNoSystemButton,
         kNoSystemButton,
         true,
         {{kClockButton, 22}}},
        {"notifications light the bell",
         notifications,
         kNoSystemButton,
         kNoSystemButton,
         true,
         {{kBellButton, 22}}},
        {"pressed", {}, kInputMethodButton, kInputMethodButton, true, {{kInputMethodButton, 30}}},
        {"pressed, dark",
         {},
         kInputMethodButton,
         kInputMethodButton,
         false,
         {{kInputMethodButton, 38}}},
        {"a media button hovered",
         {},
         kPlayPauseButton,
         kNoSystemButton,
         false,
         {{kPlayPauseButton, 26}}},
        {"the show-desktop strip never lights up",
         quick,
         kShowDesktopButton,
         kShowDesktopButton,
         true,
         {{kQuickControlsButton, 22}}},
    };
    for (const Case& c : cases) {
        // A button that is both open and hovered must appear once, with the hover alpha; two
        // entries would paint two layers over each other and look darker than either state.
        EXPECT_EQ(system_highlights(open_system_button(c.popups), c.hovered, c.pressed, c.light),
                  c.expected)
            << c.what;
    }
}

// The separator is a dash with a space on both sides, so "Hyphen-ated" stays whole. Taking the
// last one keeps dashes inside the title, and without a separator the artist is empty.
TEST(SystemAreaMediaTexts, AWindowTitleSplitsAtItsLastDash) {
    EXPECT_EQ(split_at_last_dash("晴天 - 周杰伦"), (TitleAndArtist{"晴天", "周杰伦"}));
    EXPECT_EQ(split_at_last_dash("Song - Part 2 - Band"),
              (TitleAndArtist{"Song - Part 2", "Band"}));
    EXPECT_EQ(split_at_last_dash("Hyphen-ated"), (TitleAndArtist{"Hyphen-ated", ""}));
    EXPECT_EQ(split_at_last_dash("网易云音乐"), (TitleAndArtist{"网易云音乐", ""}));
    EXPECT_EQ(split_at_last_dash(""), (TitleAndArtist{"", ""}));
}

// The order of sources is the track, then the split window title, then the app id, then a fixed
// name. A source without an app id is the keyless one: its window title overrides the track when
// it has a separator and names a different title.
TEST(SystemAreaMediaTexts, TheTrackWinsUnlessTheKeylessClientsWindowNamesAnotherSong) {
    // A missing app id and an empty string are different inputs here, so the id is passed as an
    // optional.
    const auto source = [](std::optional<std::string> app_id, std::string title) {
        MediaSource s;
        s.known = true;
        s.app_id = std::move(app_id);
        s.window_title = std::move(title);
        return s;
    };
    struct Case {
        const char* what;
        MediaSource source;
        std::string track_title;
        std::string track_artist;
        std::optional<TitleAndArtist> expected;
    };
    // In the keyless rows the titles are compared without outer spaces, so " Song " equals "Song"
    // and the track stays. A window title without a separator cannot contradict the track. A track
    // title of spaces alone counts as missing, and its artist is then dropped with it.
    const Case cases[] = {
        {"no source", MediaSource{}, "Song", "Band", std::nullopt},
        {"window title split", source("Spotify.exe", "晴天 - 周杰伦"), "", "",
         TitleAndArtist{"晴天", "周杰伦"}},
        {"no window title: the app id", source("Spotify.exe", ""), "", "",
         TitleAndArtist{"Spotify.exe", ""}},
        {"no title, no app id: the NetEase client", source(std::nullopt, ""), "", "",
         TitleAndArtist{"网易云音乐", ""}},
        {"the track wins for a keyed source", source("Spotify.exe", "Other - Someone"), "Song",
         "Band", TitleAndArtist{"Song", "Band"}},
        {"keyless window names the same song", source(std::nullopt, " Song  - Band"), "Song",
         "Band", TitleAndArtist{"Song", "Band"}},
        {"keyless window names another song", source(std::nullopt, "Other - Someone"), "Song",
         "Band", TitleAndArtist{"Other", "Someone"}},
        {"keyless window without a dash", source(std::nullopt, "网易云音乐"), "Song", "",
         TitleAndArtist{"Song", ""}},
        {"a blank track title does not count", source("Spotify.exe", "A - B"), "  ", "Band",
         TitleAndArtist{"A", "B"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(media_texts(c.source, c.track_title, c.track_artist), c.expected) << c.what;
    }
}

// After a play/pause command the button shows the expected state at once and keeps it until the
// deadline, whatever the player reports meanwhile. Other commands only record their time.
TEST(SystemAreaMedia, APlayPauseCommandShowsItsStateForTwoAndAHalfSeconds) {
    const Instant t0{std::chrono::seconds(100)};
    MediaCommandRecord record;
    // The third argument is the state being played at the time of the command; for play/pause the
    // pending state is its opposite, hence false below.
    note_media_command_sent(record, kNextButton, true, t0);
    EXPECT_FALSE(record.pending_playing.has_value()) << "only play/pause has a pending state";
    EXPECT_EQ(record.last_command, t0);

    note_media_command_sent(record, kPlayPauseButton, true, t0 + 1s);
    ASSERT_TRUE(record.pending_playing.has_value());
    // Sent at t0 + 1 s, held for 2.5 s, so it ends at t0 + 3.5 s.
    EXPECT_EQ(*record.pending_playing, (PendingPlaying{false, t0 + 3500ms}));
    EXPECT_EQ(record.last_command, t0 + 1s);
    EXPECT_FALSE(media_is_playing(record.pending_playing, t0 + 3499ms, true));
    // The deadline itself no longer counts as pending, so the reported state, true, shows through
    // one millisecond after the pending false.
    EXPECT_TRUE(media_is_playing(record.pending_playing, t0 + 3500ms, true));
    EXPECT_TRUE(media_is_playing(std::nullopt, t0, true));
    EXPECT_FALSE(media_is_playing(std::nullopt, t0, false));
}

TEST(SystemAreaStart, OverhangAndTheClickThatOnlyClosesTheMenu) {
    // Z = 20, c = 10: min(10, 6) - (10 - 20) + 4 = 20.
    EXPECT_EQ(start_icon_overhang(0.5, 40, 62, 1), 20);
    // The overhang is worked out in DIP and then scaled to pixels: 20 x 1.5.
    EXPECT_EQ(start_icon_overhang(0.5, 40, 62, 1.5), 30);
    // c below 4 counts as 4: 6 - (4 - 20) + 4 = 26, x 1.25 = 32.5 rounds up.
    EXPECT_EQ(start_icon_overhang(0.5, 40, 40, 1.25), 33);
    // Nothing reaches above the bar.
    EXPECT_EQ(start_icon_overhang(0, 40, 62, 1), 0);
    // Without a usable number the answer is no overhang, for the first factor as well as for the
    // scale.
    EXPECT_EQ(start_icon_overhang(std::nan(""), 40, 62, 1), 0);
    EXPECT_EQ(start_icon_overhang(0.5, 40, 62, std::nan("")), 0);
    // 1e300 x 1e10 is beyond the range of a double. The result must be clamped before it becomes
    // an integer, because converting a value that does not fit is undefined in C++.
    EXPECT_EQ(start_icon_overhang(1e300, 1e10, 62, 2), std::numeric_limits<std::int32_t>::max());

    // Of these combinations only the first flag set and the second clear marks a click that did
    // nothing but close the menu.
    EXPECT_TRUE(start_click_only_closed_menu(true, false));
    EXPECT_FALSE(start_click_only_closed_menu(true, true));
    EXPECT_FALSE(start_click_only_closed_menu(false, false));

    const Instant t0{std::chrono::seconds(5)};
    // The request is valid strictly before its deadline. Together with the watch test below, the
    // second check bounds the constant: longer than 500 ms and no longer than 1500 ms.
    EXPECT_TRUE(start_menu_expected(t0 + kStartMenuExpectTime, t0));
    EXPECT_FALSE(start_menu_expected(t0 + kStartMenuExpectTime, t0 + 1500ms));
    EXPECT_FALSE(start_menu_expected(std::nullopt, t0));
}

// watch_start_menu() updates the deadline and the open flag in place, so the calls below form one
// sequence and each starts from the state the previous one left.
TEST(SystemAreaStart, TheWatchFollowsTheStartMenuUntilTheRequestRunsOut) {
    const Instant t0 = Instant{} + 10s;
    // Any one of the three inputs is enough to keep the watch going; it rests only when all of
    // them are clear.
    EXPECT_FALSE(start_menu_watch_due(false, std::nullopt, false));
    EXPECT_TRUE(start_menu_watch_due(true, std::nullopt, false));
    EXPECT_TRUE(start_menu_watch_due(false, t0, false));
    EXPECT_TRUE(start_menu_watch_due(false, std::nullopt, true));

    // Requested, not shown yet: the request waits for its deadline.
    std::optional<Instant> until = t0 + kStartMenuExpectTime;
    bool open = false;
    watch_start_menu(false, until, open, t0 + 500ms);
    EXPECT_TRUE(until.has_value());
    EXPECT_FALSE(open);
    // Shown: the request is done and the menu counts as open.
    watch_start_menu(true, until, open, t0 + 600ms);
    // The deadline is dropped as soon as the menu appears. If it stayed, the watch would go on
    // after the menu had closed again, until the time ran out.
    EXPECT_FALSE(until.has_value());
    EXPECT_TRUE(open);
    // Gone again: nothing keeps it.
    watch_start_menu(false, until, open, t0 + 700ms);
    EXPECT_FALSE(open);
    // Both the request and the open flag are clear now, so the watch can stop.
    EXPECT_FALSE(start_menu_watch_due(false, until, open));
    // A request that never showed ends at its deadline.
    until = t0 + kStartMenuExpectTime;
    // The instant of the deadline already counts as expired, as in start_menu_expected().
    watch_start_menu(false, until, open, t0 + kStartMenuExpectTime);
    EXPECT_FALSE(until.has_value());
}

// The media buttons belong to the system area but are not decided here, and an unexpected id such
// as 9 is left unhandled as well instead of being taken for a button.
TEST(SystemAreaClicks, EachButtonHasItsAction) {
    const std::pair<SystemButton, SystemAreaAction> cases[] = {
        {kNoSystemButton, SystemAreaAction::not_handled},
        {kPreviousButton, SystemAreaAction::not_handled},
        {kPlayPauseButton, SystemAreaAction::not_handled},
        {kNextButton, SystemAreaAction::not_handled},
        {kTrayOverflowButton, SystemAreaAction::toggle_tray_overflow},
        {kInputMethodButton, SystemAreaAction::input_method_menu},
        {kQuickControlsButton, SystemAreaAction::quick_controls},
        {kBellButton, SystemAreaAction::notifications_panel},
        {kClockButton, SystemAreaAction::calendar_panel},
        {kShowDesktopButton, SystemAreaAction::show_desktop},
        {9, SystemAreaAction::not_handled},
    };
    for (const auto& [button, action] : cases) {
        EXPECT_EQ(decide_system_area_click(button), action) << int(button);
    }
    // x: 100 + round((336 + 53) x 1.5) = 684; y: 200 + round((74 - 8) x 1.5) = 299.
    EXPECT_EQ(input_method_menu_anchor(PixelPoint{100, 200}, 1.5, 336, 74, false),
              (PixelPoint{684, 299}));
    // The anchor's 53 is the middle of the input method cell, 38..68. With media shown the cell
    // and its menu move by 227, and y is 200 + 74 - 8 = 266.
    EXPECT_EQ(input_method_menu_anchor(PixelPoint{100, 200}, 1, 336, 74, true),
              (PixelPoint{100 + 336 + 227 + 53, 266}));
}

// --- Painting ---------------------------------------------------------------------------------

class SystemAreaPainting : public ::testing::Test {
  protected:
    // The resources are built for the same scale of 1.5 that input() sets. A fatal failure here
    // keeps the test body from running with unbuilt resources.
    void SetUp() override {
        auto built = build_dock_render_resources(nullptr, 1.5);
        ASSERT_TRUE(built.ok());
        resources_ = std::move(built.value());
    }

    // Scale 1.5, sx 300 and cy 100 DIP: a DIP offset d from sx lands at (300 + d) x 1.5 px.
    static SystemAreaPaintInput input(bool light) {
        // The plain state: no media, bell, notice, popup or hover. The tests switch on just what
        // they check.
        SystemAreaPaintInput in;
        in.scale = 1.5;
        in.origin = SystemAreaOrigin{300, 100};
        in.light_backdrop = light;
        in.status.time_text = "09:05:07";
        in.status.date_text = "5月1日 周三";
        in.status.input_letter = "中";
        in.status.network = 1;
        return in;
    }
    static float px(double dip) { return static_cast<float>(dip * 1.5); }
    static float x(double dx) { return px(300 + dx); }
    static float y(double dy) { return px(100 + dy); }

    RecordingCanvas paint(const SystemAreaPaintInput& in) const {
        RecordingCanvas canvas;
        EXPECT_TRUE(paint_system_area(canvas, in, resources_).ok());
        // A layer still open at the end would also affect whatever is drawn after the system area.
        EXPECT_EQ(canvas.open_layers(), 0u);
        return canvas;
    }
    // Glyphs are told apart by their path, so this works only for a canvas painted with the same
    // resources_.
    bool is(const PathOp& op, DockGlyph glyph) const {
        return op.path == resources_.glyph(glyph).path;
    }
    // The screen centre a glyph was fitted on.
    graphics::PointF centre_of(const PathOp& op) const {
        // The path's bounds are in the glyph's own units. Passing their middle through the
        // recorded transform gives window pixels, which can be compared with x() and y().
        const RectF b = path_bounds(op.path).value();
        return op.transform.apply(graphics::PointF{(b.left + b.right) / 2, (b.top + b.bottom) / 2});
    }
    std::vector<PathOp> glyphs(const RecordingCanvas& canvas, DockGlyph glyph) const {
        std::vector<PathOp> found;
        for (const PathOp& op : canvas.ops<PathOp>()) {
            if (is(op, glyph)) {
                found.push_back(op);
            }
        }
        return found;
    }
    // The bars come back in drawing order, which is what lets the tests tell the dividers from the
    // show-desktop bar by index.
    static std::vector<RectOp> gradient_bars(const RecordingCanvas& canvas) {
        std::vector<RectOp> bars;
        for (const RectOp& op : canvas.ops<RectOp>()) {
            if (std::holds_alternative<LinearGradient>(op.brush.paint)) {
                bars.push_back(op);
            }
        }
        return bars;
    }

    DockRenderResources resources_;
};

TEST_F(SystemAreaPainting, TheClockTheIndicatorsAndTheStripsInALightAndADarkTheme) {
    for (const bool light : {true, false}) {
        SCOPED_TRACE(light ? "light" : "dark");
        const RecordingCanvas c = paint(input(light));
        const ColorF foreground = light ? rgba(28, 32, 42) : rgba(238, 240, 244);

        // No highlight, no media, no bell: the divider and the show-desktop bar are the only
        // gradients, 1 DIP wide (1.5 px) and fading at both ends.
        const auto bars = gradient_bars(c);
        ASSERT_EQ(bars.size(), 2u);
        // The bar's middle is at (300 + 0.5) x 1.5 = 450.75, so with half its width on either side
        // it covers 450 to 451.5.
        EXPECT_FLOAT_EQ(bars[0].rect.left, x(0.5) - 0.75f);
        EXPECT_FLOAT_EQ(bars[0].rect.right, x(0.5) + 0.75f);
        EXPECT_FLOAT_EQ(bars[0].rect.top, y(-10));
        EXPECT_FLOAT_EQ(bars[0].rect.bottom, y(10));
        EXPECT_FLOAT_EQ(bars[0].radius, 0.75f);
        const auto& divider = std::get<LinearGradient>(bars[0].brush.paint);
        ASSERT_EQ(divider.stops.size(), 4u);
        EXPECT_EQ(divider.stops[1].a, 48);
        // The outer stops are transparent and the inner ones carry the full alpha, which makes the
        // ends fade.
        EXPECT_EQ(divider.stops[0].a, 0);
        EXPECT_EQ(divider.stops[1].r, light ? 35 : 255);
        const auto& strip = std::get<LinearGradient>(bars[1].brush.paint);
        EXPECT_EQ(strip.stops[2].a, 58);
        // 93 is counted from the clock's start, so the bar follows the clock; 135 + 93 = 228 lies
        // inside the strip's cell, 219..235.
        EXPECT_FLOAT_EQ(bars[1].rect.left, x(135 + 93) - 0.75f);
        EXPECT_FLOAT_EQ(bars[1].rect.top, y(-11));

        // The tray chevron: two 1.4 DIP lines meeting 2.5 DIP above the centre line.
        const auto lines = c.ops<LineOp>();
        ASSERT_EQ(lines.size(), 2u);
        // The chevron runs from 14 to 24, centred on 19, the middle of the tray cell 4..34.
        EXPECT_FLOAT_EQ(lines[0].p0.x, x(14));
        EXPECT_FLOAT_EQ(lines[0].p1.y, y(-2.5));
        EXPECT_FLOAT_EQ(lines[1].p1.x, x(24));
        EXPECT_FLOAT_EQ(lines[0].width, px(1.4));
        EXPECT_EQ(*lines[0].brush.solid_color(), foreground);
        EXPECT_TRUE(c.ops<EllipseOp>().empty()) << "no tray notice";

        // The input-method letter in its cell, no keyboard glyph.
        const graphics::DrawCommand* letter = c.find_text("中");
        ASSERT_NE(letter, nullptr);
        const auto& letter_op = std::get<TextOp>(letter->op);
        EXPECT_EQ(letter_op.box, (RectF{x(38), y(-10), x(68), y(10)}));
        EXPECT_EQ(letter_op.color, foreground);
        EXPECT_EQ(letter_op.format.weight, 500);
        EXPECT_TRUE(glyphs(c, DockGlyph::Keyboard).empty());

        // Wi-Fi and the speaker, stroked 1.25 DIP; no bell.
        const auto wifi = glyphs(c, DockGlyph::Wifi);
        ASSERT_EQ(wifi.size(), 1u);
        EXPECT_TRUE(wifi[0].stroke);
        EXPECT_FLOAT_EQ(wifi[0].width, px(1.25));
        // The two icons share the quick controls cell, 73..128, and stand 11 DIP to either side of
        // its middle, 100.5. The centres go through a transform, so they are compared with a small
        // tolerance.
        EXPECT_NEAR(centre_of(wifi[0]).x, x(89.5), 1e-3);
        EXPECT_NEAR(centre_of(wifi[0]).y, y(0), 1e-3);
        const auto speaker = glyphs(c, DockGlyph::Speaker);
        ASSERT_EQ(speaker.size(), 1u);
        EXPECT_NEAR(centre_of(speaker[0]).x, x(111.5), 1e-3);
        EXPECT_TRUE(glyphs(c, DockGlyph::Bell).empty());

        // The clock and the date, stacked in the clock's cell.
        const auto& time = std::get<TextOp>(c.find_text("09:05:07")->op);
        // The time and the date share the edge at 0.5, so the two boxes stack without overlapping.
        EXPECT_EQ(time.box, (RectF{x(135), y(-14.5), x(211), y(0.5)}));
        EXPECT_EQ(time.color, light ? rgba(24, 28, 36) : rgba(242, 244, 248));
        EXPECT_FLOAT_EQ(time.format.size, px(12.5));
        const auto& date = std::get<TextOp>(c.find_text("5月1日 周三")->op);
        EXPECT_EQ(date.box, (RectF{x(135), y(0.5), x(211), y(14.5)}));
        EXPECT_EQ(date.color, light ? rgba(78, 86, 102, 240) : rgba(202, 206, 216, 235));
        // The three are the input letter, the time and the date.
        EXPECT_EQ(c.texts().size(), 3u) << "no media texts";
    }
}

TEST_F(SystemAreaPainting, KeyboardGlyphMutedSpeakerBellNoticeAndHighlights) {
    SystemAreaPaintInput in = input(true);
    // An empty letter is what brings out the keyboard glyph in place of the text.
    in.status.input_letter.clear();
    in.status.muted = true;
    in.status.network = 0;
    in.bell_shown = true;
    in.tray_notice = true;
    in.popups.quick_controls_open = true;
    in.hovered = kClockButton;
    const RecordingCanvas c = paint(in);

    const auto keyboard = glyphs(c, DockGlyph::Keyboard);
    ASSERT_EQ(keyboard.size(), 1u);
    EXPECT_FALSE(keyboard[0].stroke) << "filled";
    EXPECT_NEAR(centre_of(keyboard[0]).x, x(53), 1e-3);
    EXPECT_EQ(glyphs(c, DockGlyph::SpeakerMuted).size(), 1u);
    EXPECT_TRUE(glyphs(c, DockGlyph::Speaker).empty());
    // Network state 0 draws the globe, so the icon's place is not left empty without a connection.
    EXPECT_EQ(glyphs(c, DockGlyph::Globe).size(), 1u);
    const auto bell = glyphs(c, DockGlyph::Bell);
    ASSERT_EQ(bell.size(), 1u);
    EXPECT_NEAR(centre_of(bell[0]).x, x(147), 1e-3);

    // The notice: a ring and a red dot up and right of the chevron.
    const auto dots = c.ops<EllipseOp>();
    // The ring is drawn first and the dot over it; in the other order the larger ring would cover
    // the dot.
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_FLOAT_EQ(dots[0].center.x, x(26));
    EXPECT_FLOAT_EQ(dots[0].center.y, y(-6));
    EXPECT_FLOAT_EQ(dots[0].radius_x, px(4.2));
    EXPECT_EQ(*dots[0].brush.solid_color(), rgba(255, 241, 242, 248));
    EXPECT_EQ(*dots[1].brush.solid_color(), rgba(249, 75, 93));

    // Highlights come first: quick controls (open) and the clock (hovered), black on light.
    const auto& first = std::get<RectOp>(c.commands()[0].op);
    EXPECT_EQ(first.rect, (RectF{x(73), y(-15), x(128), y(15)}));
    EXPECT_FLOAT_EQ(first.radius, px(7));
    EXPECT_EQ(*first.brush.solid_color(), rgba(0, 0, 0, 22));
    const auto& second = std::get<RectOp>(c.commands()[1].op);
    EXPECT_EQ(second.rect, (RectF{x(169), y(-18), x(245), y(18)}));
    EXPECT_EQ(*second.brush.solid_color(), rgba(0, 0, 0, 18));
    // With the bell the clock starts at 169 and the strip's bar stands at 169 + 93.
    EXPECT_FLOAT_EQ(gradient_bars(c).back().rect.left, x(169 + 93) - 0.75f);
}

TEST_F(SystemAreaPainting, TheMediaSection) {
    SystemAreaPaintInput in = input(false);
    in.media_shown = true;
    in.source.known = true;
    in.source.app_id = "cloudmusic.exe";
    in.source.window_title = "晴天 - 周杰伦";
    in.playing = true;
    RecordingCanvas c = paint(in);

    // A second divider after the media section; everything else moves 227 DIP right.
    const auto bars = gradient_bars(c);
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_FLOAT_EQ(bars[1].rect.left, x(227.5) - 0.75f);
    // 362 is the clock's start with media and no bell: 135 + 227.
    EXPECT_FLOAT_EQ(bars[2].rect.left, x(362 + 93) - 0.75f);
    EXPECT_FLOAT_EQ(c.ops<LineOp>()[0].p0.x, x(227 + 14));

    // The cover tile, white on a dark backdrop, with the music note (no cover picture).
    const auto& tile = std::get<RectOp>(c.commands()[2].op);
    EXPECT_EQ(tile.rect, (RectF{x(10), y(-12.5), x(35), y(12.5)}));
    EXPECT_EQ(*tile.brush.solid_color(), rgba(255, 255, 255, 35));
    const auto note = glyphs(c, DockGlyph::MusicNote);
    ASSERT_EQ(note.size(), 1u);
    EXPECT_NEAR(centre_of(note[0]).x, x(22.5), 1e-3);
    EXPECT_TRUE(c.ops<ImageOp>().empty());

    // Title over artist, both in the text column.
    const auto& title = std::get<TextOp>(c.find_text("晴天")->op);
    EXPECT_EQ(title.box, (RectF{x(42), y(-13.5), x(138), y(0.5)}));
    EXPECT_EQ(title.color, rgba(244, 245, 248));
    const auto& artist = std::get<TextOp>(c.find_text("周杰伦")->op);
    EXPECT_EQ(artist.box, (RectF{x(42), y(0.5), x(138), y(13.5)}));
    EXPECT_EQ(artist.color, rgba(202, 206, 216, 235));

    // Previous, pause (playing) and next, filled.
    EXPECT_EQ(glyphs(c, DockGlyph::Pause).size(), 1u);
    EXPECT_TRUE(glyphs(c, DockGlyph::Play).empty());
    const auto previous = glyphs(c, DockGlyph::Previous);
    ASSERT_EQ(previous.size(), 1u);
    EXPECT_FALSE(previous[0].stroke);
    // 154 and 206 are the middles of the hit cells 142..166 and 194..218.
    EXPECT_NEAR(centre_of(previous[0]).x, x(154), 1e-3);
    EXPECT_NEAR(centre_of(glyphs(c, DockGlyph::Next)[0]).x, x(206), 1e-3);

    // A title without " - " fills the whole height; a cover picture replaces the note.
    in.source.window_title = "Radio";
    // The same input is painted again with only the title, the playing state and the cover
    // changed, so the differences below come from these three.
    in.playing = false;
    in.cover = graphics::make_pixel_image(1, 1, {graphics::pack_bgra(0, 0, 255, 255)});
    c = paint(in);
    EXPECT_EQ(std::get<TextOp>(c.find_text("Radio")->op).box,
              (RectF{x(42), y(-13.5), x(138), y(13.5)}));
    const auto images = c.ops<ImageOp>();
    ASSERT_EQ(images.size(), 1u);
    // The picture takes exactly the tile's box, whatever its own size: here a single pixel is
    // stretched over it.
    EXPECT_EQ(images[0].dest, (RectF{x(10), y(-12.5), x(35), y(12.5)}));
    EXPECT_FLOAT_EQ(images[0].corner_radius, px(5));
    EXPECT_TRUE(glyphs(c, DockGlyph::MusicNote).empty());
    EXPECT_EQ(glyphs(c, DockGlyph::Play).size(), 1u);
}

TEST_F(SystemAreaPainting, AGradientThatCannotBeMadeEndsThePainting) {
    // The paint() helper expects success, so this test calls the painting itself.
    RecordingCanvas canvas;
    canvas.fail(Error::message_only("no gradient"));
    // The plain input has no highlight, so the first divider is the first thing that needs a
    // gradient; its error must come back to the caller instead of being skipped.
    const Result<void> painted = paint_system_area(canvas, input(true), resources_);
    EXPECT_FALSE(painted.ok());
    EXPECT_TRUE(canvas.texts().empty()) << "nothing after the first divider";
}

}  // namespace
}  // namespace vellora::dock
