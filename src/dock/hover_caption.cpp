/*
 * Decides whether the hover caption shows, builds its text, sizes and places its bubble, and works
 * out its fades, without touching a window. The fades live in CaptionRecord as two start times:
 * step_caption_fade turns them into one instruction for the caller on each tick, and a fade-out
 * takes precedence over a fade-in. start_caption_fade_out converts the fade-in's progress into the
 * fade-out's starting pose, so a caption that turns back midway does not jump. Lengths in DIP are
 * scaled where they are used, and pixel sums saturate instead of overflowing.
 */
#include "dock/hover_caption.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "graphics/brush.hpp"
#include "graphics/text_format.hpp"

namespace vellora::dock {
namespace {

double seconds(Duration d) noexcept {
    return std::chrono::duration<double>(d).count();
}

// The floor of 1 keeps a fading caption from reaching zero alpha: opacity 0 gives 1 and 0.4 gives
// 102. Taking the caption away is left to the hide step.
std::uint8_t alpha_from(double opacity) noexcept {
    return static_cast<std::uint8_t>(std::clamp(round_saturate_i32(opacity * 255), 1, 255));
}

// The sum is taken in 64 bits, where two int32 values can't overflow, and only then narrowed:
// 2147483647 + 10 stays 2147483647.
std::int32_t add_saturated(std::int32_t a, std::int32_t b) noexcept {
    return saturate_i32(static_cast<double>(std::int64_t{a} + b));
}

// Cubic ease-out, fast at first. At 70 of 140 ms, t is 0.5 and the progress 1 - 0.125 = 0.875. The
// clamp holds negative and late times at 0 and 1.
double ease_in_progress(Duration elapsed) noexcept {
    const double t = std::clamp(seconds(elapsed) / seconds(kCaptionFadeIn), 0.0, 1.0);
    return 1 - std::pow(1 - t, 3);
}

}  // namespace

CaptionChoice choose_caption(const CaptionConditions& c) noexcept {
    const bool may_show =
        c.hovered_slot && !c.right_press && !c.slide_in_running && !c.hover_suppressed;
    // Tested first, because a popup or menu needs the caption gone at once, even where a fade-out
    // would otherwise do.
    if (c.busy) {
        return CaptionChoice::hide_now;
    }
    if (!may_show) {
        return CaptionChoice::fade_out;
    }
    // `may_show` guarantees that the slot has a value here. Slot 0, the Start button, is exempt
    // from the candidate rule.
    if (*c.hovered_slot != 0 && c.hover_candidate) {
        return CaptionChoice::fade_out;
    }
    return CaptionChoice::show;
}

std::string caption_text(const shell::DockItem& item, bool all_windows_minimized,
                         std::optional<std::string_view> recycle_count) {
    std::string text = item.Name;
    // The recycle bin returns early, so window states are never added to its name. A missing,
    // empty or "0" count leaves the bare name.
    if (item.Id == shell::kRecycleBinItemId) {
        if (recycle_count && *recycle_count != "0" && !recycle_count->empty()) {
            text += " · " + std::string(*recycle_count) + " 个项目";
        }
        return text;
    }
    const std::size_t windows = item.windows.size();
    // The first matching branch wins, so minimised beats the plain count: three windows give " · 3
    // 个已最小化窗口" when all are minimised and " · 3 个窗口" otherwise.
    if (windows > 0 && all_windows_minimized) {
        text += windows == 1 ? std::string(" · 已最小化")
                             : " · " + std::to_string(windows) + " 个已最小化窗口";
    } else if (item.Id == shell::kSettingsItemId && item.state == shell::kStateAllMinimized) {
        text += " · 已最小化";
    } else if (windows > 1) {
        text += " · " + std::to_string(windows) + " 个窗口";
    } else if (item.state == shell::kStateRunningWithoutWindow) {
        text += " · 后台运行";
    }
    return text;
}

std::optional<std::string> slot_caption(std::span<const shell::DockItem> visible, std::size_t slot,
                                        bool all_windows_minimized,
                                        std::optional<std::string_view> recycle_count) {
    if (slot == 0) {
        return std::string(kStartCaption);
    }
    // Slots count from 1 for items, so a slot equal to the size is the last item, and slot 3 reads
    // visible[2].
    if (slot > visible.size()) {
        return std::nullopt;
    }
    return caption_text(visible[slot - 1], all_windows_minimized, recycle_count);
}

std::int32_t caption_bubble_width(double text_width_px, double scale) noexcept {
    // At scale 1.5 a 100 px text wants 100 + 33 = 133 px. A 400 px text would want 433 but is held
    // to the surface's 354.
    const double wanted = std::ceil(text_width_px + kCaptionTextRoomDip * scale);
    const double widest = dip_size_to_px(kCaptionSurfaceWidthDip, scale);
    return std::max(1, saturate_i32(std::min(wanted, widest)));
}

PixelPoint caption_position(PixelPoint window, DipPoint origin, double scale,
                            const ItemFrame& frame, std::int32_t bubble_width,
                            const PixelRect& work) noexcept {
    const std::int32_t centre =
        add_saturated(window.x, round_saturate_i32((frame.x + frame.width / 2 + origin.x) * scale));
    const std::int32_t top =
        add_saturated(window.y, round_saturate_i32((frame.y + origin.y - kCaptionRiseDip) * scale));
    const std::int32_t left = add_saturated(centre, -(bubble_width / 2));
    // Kept at or above work.left because std::clamp needs ordered bounds; a bubble wider than the
    // work area then starts at its left edge. With a work area of 0 to 1920 and a 200 px bubble, a
    // left of 1800 becomes 1720.
    const std::int32_t rightmost = std::max(add_saturated(work.right, -bubble_width), work.left);
    return PixelPoint{std::clamp(left, work.left, rightmost), std::max(top, work.top)};
}

// At scale 1.5 the caption starts 9 px low; after 70 ms the progress is 0.875 and about 1 px
// remains.
CaptionPose caption_fade_in_pose(Duration elapsed, double scale) noexcept {
    const double e = ease_in_progress(elapsed);
    return CaptionPose{alpha_from(e), round_saturate_i32(6 * scale * (1 - e))};
}

FadeOutStart caption_fade_out_start(std::optional<Duration> fade_in_elapsed) noexcept {
    // No fade-in running means the caption rests in place, which the default of zero offset and
    // full opacity describes.
    if (!fade_in_elapsed) {
        return FadeOutStart{};
    }
    const double e = ease_in_progress(*fade_in_elapsed);
    return FadeOutStart{(1 - e) * 6, e};
}

std::optional<CaptionPose> caption_fade_out_pose(Duration elapsed, const FadeOutStart& from,
                                                 double scale) noexcept {
    const double p = std::min(seconds(elapsed) / seconds(kCaptionFadeOut), 1.0);
    if (p >= 1) {
        return std::nullopt;
    }
    // Quadratic ease-out: at 50 of 100 ms, q is 0.75, so a caption that started in place has sunk
    // 3 of its 4 DIP and keeps a quarter of its opacity. At q = 0 the pose is exactly `from`,
    // which makes the handover seamless.
    const double q = 1 - (1 - std::max(p, 0.0)) * (1 - std::max(p, 0.0));
    const double a = from.offset_dip;
    return CaptionPose{alpha_from((1 - q) * from.opacity),
                       round_saturate_i32((a + q * (4 - a)) * scale)};
}

void start_caption_fade_out(CaptionRecord& record, Instant now) {
    if (!record.shown || record.fade_out_started) {
        return;
    }
    std::optional<Duration> fade_in;
    if (record.fade_in_started) {
        fade_in = now - *record.fade_in_started;
    }
    record.fade_out_from = caption_fade_out_start(fade_in);
    record.fade_out_started = now;
    // Cleared only after its progress was taken above, so that no fade-in is left to resume.
    record.fade_in_started.reset();
}

CaptionPose caption_pose_now(const CaptionRecord& record, Instant now) noexcept {
    if (!record.fade_in_started) {
        return CaptionPose{};
    }
    return caption_fade_in_pose(now - *record.fade_in_started, record.scale);
}

CaptionFadeStep step_caption_fade(CaptionRecord& record, Instant now) {
    CaptionFadeStep step;
    if (record.fade_out_started) {
        const auto pose = caption_fade_out_pose(now - *record.fade_out_started,
                                                record.fade_out_from, record.scale);
        if (!pose) {
            // Both start times go together with `shown`, so later ticks return Kind::none until a
            // new fade-in starts.
            record.fade_out_started.reset();
            record.fade_in_started.reset();
            record.shown = false;
            step.kind = CaptionFadeStep::Kind::hide;
            return step;
        }
        step.kind = CaptionFadeStep::Kind::move_with_alpha;
        // The offset is added to the resting place each time and never written back, so steps
        // don't accumulate.
        step.at = PixelPoint{record.position.x, add_saturated(record.position.y, pose->offset)};
        step.alpha = pose->alpha;
        return step;
    }
    if (record.fade_in_started && record.text) {
        const Duration elapsed = now - *record.fade_in_started;
        const CaptionPose pose = caption_fade_in_pose(elapsed, record.scale);
        if (elapsed >= kCaptionFadeIn) {
            // The last step lands exactly in place and opaque, whatever the tick's timing.
            record.fade_in_started.reset();
        }
        step.kind = CaptionFadeStep::Kind::present;
        step.at = PixelPoint{record.position.x, add_saturated(record.position.y, pose.offset)};
        step.alpha = pose.alpha;
        // Set once a frame is to be presented; start_caption_fade_out ignores a caption that has
        // not got this far.
        record.shown = true;
    }
    return step;
}

void paint_caption_bubble(graphics::Canvas& canvas, std::string_view text, std::int32_t width_px,
                          double scale, bool light_theme) {
    using graphics::rgba;
    const auto f = [](double v) { return static_cast<float>(v); };
    const float width = static_cast<float>(width_px);
    const float height = f(kCaptionHeightDip * scale);
    canvas.fill_rounded_rect(graphics::RectF{0, 0, width, height}, f(9 * scale),
                             light_theme ? rgba(248, 250, 252, 242) : rgba(25, 27, 31, 232));
    const std::vector<graphics::GradientStop> stops =
        light_theme
            ? std::vector<graphics::GradientStop>{{0.0f, 255, 255, 255, 176},
                                                  {0.45f, 0, 0, 0, 40},
                                                  {1.0f, 0, 0, 0, 32}}
            : std::vector<graphics::GradientStop>{
                  {0.0f, 255, 255, 255, 56}, {0.45f, 255, 255, 255, 28}, {1.0f, 255, 255, 255, 18}};
    // Insetting by half the line's width, and cutting the radius from 9 to 8.5, keeps the outline
    // inside the bubble with corners concentric to the fill.
    const float inset = f(0.5 * scale);
    canvas.stroke_rounded_rect(graphics::RectF{inset, inset, width - inset, height - inset},
                               f(8.5 * scale), f(scale),
                               graphics::vertical_gradient(0, height, stops));
    // The margins of 11 and 10 DIP take 21 of the 22 DIP that caption_bubble_width reserves, which
    // leaves 1 DIP to spare for the text.
    canvas.draw_text(text, graphics::RectF{f(11 * scale), 0, width - f(10 * scale), height},
                     graphics::text_format(12, scale, 500),
                     light_theme ? rgba(24, 26, 31) : rgba(244, 245, 247));
}

}  // namespace vellora::dock
