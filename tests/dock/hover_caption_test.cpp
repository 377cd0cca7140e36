/*
 * Checks the caption bubble that names the hovered slot of the dock: whether it shows, what it
 * says, where it sits, how it fades and how it is painted. The choice, text, position and pose
 * come from plain functions of their arguments, tested with literal values. Only the fades keep
 * state, in a CaptionRecord that each tick reads and updates, so the steps of that test depend on
 * their order. Painting goes to a recording canvas, whose list of operations is compared instead
 * of pixels.
 */
#include "dock/hover_caption.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "graphics/recording_canvas.hpp"

namespace vellora::dock {
namespace {

using graphics::RecordingCanvas;
using graphics::rgba;
using std::chrono::milliseconds;

// Counts from an hour past the clock's zero, so at(0) differs from a default-constructed Instant.
Instant at(std::int64_t ms) {
    return Instant{} + std::chrono::hours(1) + milliseconds(ms);
}

// The windows are default-constructed, as only their number matters here. The state is set
// independently of that number, so a case can combine the two freely.
shell::DockItem item(std::string id, std::size_t windows, std::uint8_t state) {
    shell::DockItem i;
    i.Id = id;
    i.Name = "Name";
    i.windows.resize(windows);
    i.state = state;
    return i;
}

// Busy outranks the rest and hides at once, with or without a hovered slot. A missing slot, a
// right press, the slide-in, suppression or a popup candidate let the caption fade out instead.
TEST(CaptionChoice, ShowsHidesOrFades) {
    struct Case {
        const char* label;
        CaptionConditions c;
        CaptionChoice expected;
    };
    // Sets nothing but the slot, so each condition below differs from a plain hover by a single
    // flag.
    const auto hovered = [](std::size_t slot) {
        CaptionConditions c;
        c.hovered_slot = slot;
        return c;
    };
    CaptionConditions busy = hovered(2);
    busy.busy = true;
    CaptionConditions busy_away;
    busy_away.busy = true;
    CaptionConditions pressed = hovered(2);
    pressed.right_press = true;
    CaptionConditions sliding = hovered(2);
    sliding.slide_in_running = true;
    CaptionConditions suppressed = hovered(2);
    suppressed.hover_suppressed = true;
    CaptionConditions candidate = hovered(2);
    candidate.hover_candidate = true;
    CaptionConditions start = hovered(0);
    start.hover_candidate = true;  // the Start button is never a candidate for a popup
    const Case cases[] = {
        {"an item", hovered(2), CaptionChoice::show},
        {"busy", busy, CaptionChoice::hide_now},
        {"busy, nothing hovered", busy_away, CaptionChoice::hide_now},
        {"nothing hovered", CaptionConditions{}, CaptionChoice::fade_out},
        {"right press", pressed, CaptionChoice::fade_out},
        {"slide-in", sliding, CaptionChoice::fade_out},
        {"suppressed", suppressed, CaptionChoice::fade_out},
        {"a popup explains it", candidate, CaptionChoice::fade_out},
        {"start", start, CaptionChoice::show},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(choose_caption(c.c), c.expected) << c.label;
    }
}

TEST(CaptionText, NameAndStateSuffix) {
    struct Case {
        shell::DockItem item;
        bool all_minimized;
        // The bin's item count as text. Both an absent count and "0" leave the bare name.
        std::optional<std::string_view> recycle;
        std::string expected;
    };
    const std::string settings(shell::kSettingsItemId);
    const std::string bin(shell::kRecycleBinItemId);
    // A number appears only for several windows: one open window adds nothing, and one minimised
    // window gets the suffix without a count. The settings item takes its minimised suffix from
    // the state alone, as it has no windows and the all_minimized argument is false.
    const Case cases[] = {
        {item("pinned", 0, shell::kStateNotRunning), false, std::nullopt, "Name"},
        {item("a", 1, shell::kStateAllMinimized), true, std::nullopt, "Name · 已最小化"},
        {item("a", 3, shell::kStateAllMinimized), true, std::nullopt, "Name · 3 个已最小化窗口"},
        {item("a", 3, shell::kStateWindowOpen), false, std::nullopt, "Name · 3 个窗口"},
        {item("a", 1, shell::kStateForeground), false, std::nullopt, "Name"},
        {item("a", 0, shell::kStateRunningWithoutWindow), false, std::nullopt, "Name · 后台运行"},
        {item(settings, 0, shell::kStateAllMinimized), false, std::nullopt, "Name · 已最小化"},
        {item(bin, 0, 0), false, std::string_view("12"), "Name · 12 个项目"},
        {item(bin, 0, 0), false, std::string_view("0"), "Name"},
        {item(bin, 0, 0), false, std::nullopt, "Name"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(caption_text(c.item, c.all_minimized, c.recycle), c.expected) << c.expected;
    }
}

// Slot 0 is the Start button, so slot n describes visible[n - 1]. With one item, slot 2 is past
// the end and yields no caption.
TEST(CaptionText, SlotsOfTheBar) {
    const std::vector<shell::DockItem> visible{item("a", 2, shell::kStateWindowOpen)};
    EXPECT_EQ(slot_caption(visible, 0, false, std::nullopt), "开始");
    EXPECT_EQ(slot_caption(visible, 1, false, std::nullopt), "Name · 2 个窗口");
    EXPECT_EQ(slot_caption(visible, 2, false, std::nullopt), std::nullopt);
}

// Half of 81 truncates to 40, which puts the first bubble at 655. In the second case the centre is
// 1800 + 195 = 1995, and a left edge of 1935 plus 120 would end at 2055, so it moves back to 1920
// - 120 = 1800. In the third, -300 + 195 - 60 = -165 and the top of -108 both stop at 0.
TEST(CaptionPlace, AboveTheSlotAndInsideTheWorkArea) {
    const PixelRect work{0, 0, 1920, 1040};
    const DipPoint origin{10, 20};
    const ItemFrame frame{100, 8, 40, 6};
    // Centre x = 500 + (100 + 20 + 10) * 1.5 = 695; top = 900 + round(-7.5) = 892.
    EXPECT_EQ(caption_position(PixelPoint{500, 900}, origin, 1.5, frame, 81, work),
              (PixelPoint{695 - 40, 892}));
    // Near the right edge: shifted left to end at the work area's right.
    EXPECT_EQ(caption_position(PixelPoint{1800, 900}, origin, 1.5, frame, 120, work),
              (PixelPoint{1800, 892}));
    // Near the left edge and the top.
    EXPECT_EQ(caption_position(PixelPoint{-300, -100}, origin, 1.5, frame, 120, work),
              (PixelPoint{0, 0}));
    // A bubble wider than the work area keeps to its left edge.
    EXPECT_EQ(
        caption_position(PixelPoint{0, 900}, origin, 1, frame, 300, PixelRect{0, 0, 200, 1000}).x,
        0);
}

// The text width is already in pixels and is not scaled; 22 DIPs of padding are added and the sum
// rounds up. So 50.2 + 22 = 72.2 gives 73, and 50 + 33 gives 83.
TEST(CaptionPlace, BubbleWidth) {
    EXPECT_EQ(caption_bubble_width(50.2, 1), 73);
    EXPECT_EQ(caption_bubble_width(50, 1.5), 83);
    EXPECT_EQ(caption_bubble_width(1000, 1), 236);
    // The upper limit is 236 DIPs, here 236 x 1.25 = 295.
    EXPECT_EQ(caption_bubble_width(1000, 1.25), 295);
    // Even a senseless width leaves one pixel, so the bubble never gets an empty or negative size.
    EXPECT_EQ(caption_bubble_width(-100, 1), 1);
}

TEST(CaptionFades, FadeInRisesIntoPlace) {
    // Alpha starts at 1 and not 0, and the bubble starts 6 DIPs below its place.
    EXPECT_EQ(caption_fade_in_pose(milliseconds(0), 1), (CaptionPose{1, 6}));
    // Halfway: e = 1 - 0.5^3 = 0.875.
    EXPECT_EQ(caption_fade_in_pose(milliseconds(70), 2), (CaptionPose{223, 2}));
    EXPECT_EQ(caption_fade_in_pose(milliseconds(140), 2), (CaptionPose{255, 0}));
    // Long after the 140 ms the pose stays at full alpha and offset 0, so a late tick does not
    // overshoot.
    EXPECT_EQ(caption_fade_in_pose(milliseconds(900), 2), (CaptionPose{255, 0}));
}

TEST(CaptionFades, FadeOutSinksFromWhereTheFadeInWas) {
    // The first member is the offset and the second the opacity: without a fade-in under way, the
    // fade-out begins in place and fully opaque.
    EXPECT_EQ(caption_fade_out_start(std::nullopt), (FadeOutStart{0, 1}));
    const FadeOutStart mid = caption_fade_out_start(milliseconds(70));
    EXPECT_DOUBLE_EQ(mid.opacity, 0.875);
    EXPECT_DOUBLE_EQ(mid.offset_dip, 0.125 * 6);

    const FadeOutStart from{0, 1};
    EXPECT_EQ(caption_fade_out_pose(milliseconds(0), from, 1), (CaptionPose{255, 0}));
    // p = 0.5: q = 0.75, opacity 0.25, offset 3 DIP.
    EXPECT_EQ(caption_fade_out_pose(milliseconds(50), from, 2), (CaptionPose{64, 6}));
    // At p = 0.99 the opacity is 0.0001, which would round to 0; the lower limit raises it to 1.
    EXPECT_EQ(caption_fade_out_pose(milliseconds(99), from, 1)->alpha, 1);  // never 0 while on
    // An empty pose marks the end of the fade-out, distinct from a faint one that is still on
    // screen.
    EXPECT_FALSE(caption_fade_out_pose(milliseconds(100), from, 1));
    // From the fade-in's midpoint: opacity scales down, offset moves from 0.75 toward 4.
    const auto pose = caption_fade_out_pose(milliseconds(50), mid, 1);
    EXPECT_EQ(pose->alpha, 56);  // 0.25 * 0.875 * 255 = 55.8
    EXPECT_EQ(pose->offset, 3);  // 0.75 + 0.75 * 3.25 = 3.19
}

TEST(CaptionFades, TheOverlayTickCarriesAFadeThrough) {
    CaptionRecord record;
    record.text = "Name";
    record.scale = 1;
    record.position = PixelPoint{100, 200};
    record.fade_in_started = at(0);

    // Halfway through the fade-in the offset is 0.125 x 6 = 0.75, which rounds to one pixel below
    // the resting place.
    CaptionFadeStep s = step_caption_fade(record, at(70));
    EXPECT_EQ(s.kind, CaptionFadeStep::Kind::present);
    EXPECT_EQ(s.at, (PixelPoint{100, 201}));
    EXPECT_EQ(s.alpha, 223);
    EXPECT_TRUE(record.shown);
    // The first tick past 140 ms still presents the final pose and clears the start time. Without
    // this step the bubble would stay at whatever alpha the last tick gave it.
    s = step_caption_fade(record, at(150));
    EXPECT_EQ(s.kind, CaptionFadeStep::Kind::present);
    EXPECT_EQ(s.alpha, 255);
    EXPECT_EQ(s.at, (PixelPoint{100, 200}));
    EXPECT_FALSE(record.fade_in_started);
    EXPECT_EQ(step_caption_fade(record, at(170)).kind, CaptionFadeStep::Kind::none);

    start_caption_fade_out(record, at(200));
    s = step_caption_fade(record, at(250));
    EXPECT_EQ(s.kind, CaptionFadeStep::Kind::move_with_alpha);
    EXPECT_EQ(s.at, (PixelPoint{100, 203}));
    EXPECT_EQ(s.alpha, 64);
    start_caption_fade_out(record, at(260));  // a running fade-out goes on
    // Keeping the first start time is what lets the tick at 300 find 100 ms elapsed and hide the
    // caption. Restarted at 260, the fade would be only 40 ms old by then.
    EXPECT_EQ(*record.fade_out_started, at(200));
    s = step_caption_fade(record, at(300));
    EXPECT_EQ(s.kind, CaptionFadeStep::Kind::hide);
    EXPECT_FALSE(record.shown);
    EXPECT_FALSE(record.fade_out_started);
    // A hidden caption does not start a fade-out.
    start_caption_fade_out(record, at(400));
    EXPECT_FALSE(record.fade_out_started);
}

TEST(CaptionFades, WithoutAnimationTheCaptionShowsAtOnce) {
    CaptionRecord record;
    record.scale = 2;
    EXPECT_EQ(caption_pose_now(record, at(0)), (CaptionPose{255, 0}));
    record.fade_in_started = at(0);
    // The same instant now gives the first fade-in pose, 6 DIPs x 2 = 12 pixels down. Only the
    // presence of the start time makes the difference.
    EXPECT_EQ(caption_pose_now(record, at(0)), (CaptionPose{1, 12}));
}

TEST(CaptionBubble, FillStrokeAndTextInBothThemes) {
    struct Theme {
        bool light;
        graphics::ColorF fill;
        graphics::ColorF text;
        std::vector<graphics::GradientStop> stops;
    };
    const Theme themes[] = {
        {true,
         rgba(248, 250, 252, 242),
         rgba(24, 26, 31),
         {{0.0f, 255, 255, 255, 176}, {0.45f, 0, 0, 0, 40}, {1.0f, 0, 0, 0, 32}}},
        {false,
         rgba(25, 27, 31, 232),
         rgba(244, 245, 247),
         {{0.0f, 255, 255, 255, 56}, {0.45f, 255, 255, 255, 28}, {1.0f, 255, 255, 255, 18}}},
    };
    for (const Theme& t : themes) {
        // 236 x 2 pixels wide, the widest bubble at this scale, though the bubble painted is only
        // 150 wide.
        RecordingCanvas canvas({472, 56});
        paint_caption_bubble(canvas, "Name · 2 个窗口", 150, 2, t.light);
        ASSERT_TRUE(canvas.status().ok());
        const auto rects = canvas.ops<graphics::RectOp>();
        ASSERT_EQ(rects.size(), 2u);
        EXPECT_FALSE(rects[0].stroke);
        EXPECT_EQ(rects[0].rect, (graphics::RectF{0, 0, 150, 56}));
        EXPECT_EQ(rects[0].radius, 18);
        EXPECT_EQ(*rects[0].brush.solid_color(), t.fill);

        EXPECT_TRUE(rects[1].stroke);
        // Inset by half the 2 pixel stroke, so the outline stays inside the fill; the radius
        // shrinks by the same pixel, from 18 to 17.
        EXPECT_EQ(rects[1].rect, (graphics::RectF{1, 1, 149, 55}));
        EXPECT_EQ(rects[1].radius, 17);
        EXPECT_EQ(rects[1].width, 2);
        // The gradient runs over the bubble's full height, 0 to 56, and not over the inset
        // rectangle.
        EXPECT_EQ(rects[1].brush, graphics::Brush(graphics::vertical_gradient(0, 56, t.stops)));

        const graphics::DrawCommand* text = canvas.find_text("Name · 2 个窗口");
        ASSERT_NE(text, nullptr);
        const auto& op = std::get<graphics::TextOp>(text->op);
        // Leaves 22 pixels free at the left and 20 at the right of the 150 pixel bubble, over its
        // full height.
        EXPECT_EQ(op.box, (graphics::RectF{22, 0, 130, 56}));
        EXPECT_EQ(op.color, t.text);
        EXPECT_EQ(op.format.size, 24);
        EXPECT_EQ(op.format.weight, 500);
        EXPECT_EQ(op.format.family, "Segoe UI");
        EXPECT_EQ(op.format.locale, "zh-CN");
    }
}

}  // namespace
}  // namespace vellora::dock
