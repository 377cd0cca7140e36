/*
 * Computes the preview popup's geometry, hit results and animation from plain values. The cell
 * count from preview_cells_per_page is an input of layout_window_preview, whose scale and cell
 * width are what the thumbnail boxes and hit tests need; these share one padding and one cell
 * stride, so a change to either must reach them all. preview_pose and step_preview_animation read
 * the same record and must agree on the durations, 185 ms for opening and 130 ms for closing.
 */
#include "shell/window_preview_layout.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "base/units.hpp"

namespace vellora::shell {
namespace {

double seconds_since(Instant start, Instant now) {
    return std::chrono::duration<double>(now - start).count();
}

}  // namespace

std::uint32_t preview_cells_per_page(std::int32_t bounds_width, double scale) {
    // 176 is the widest cell, 170, plus its gap of 6; the added 6 is there because the last cell
    // needs no gap. A width of 800 at scale 1 gives 774 / 176 = 4.39, so 4 cells.
    const double k = std::floor((bounds_width / scale - 32 + 6) / 176);
    if (!(k >= 1)) {  // also NaN
        return 1;
    }
    // The cap is applied before the cast, so an infinite quotient from a zero scale becomes 5
    // instead of an invalid conversion.
    return static_cast<std::uint32_t>(std::min(k, double{kPreviewMaxCells}));
}

double preview_cell_width(std::int32_t bounds_width, double scale) {
    const double c = bounds_width / scale - 32;
    // std::clamp would hand NaN back unchanged.
    if (std::isnan(c)) {
        return 92;
    }
    return std::clamp(c, 92.0, 170.0);
}

Result<PreviewLayout> layout_window_preview(const PreviewLayoutInput& in) {
    PreviewLayout l;
    const std::size_t n = in.window_count;
    const std::size_t k = std::max<std::uint32_t>(in.cells_per_page, 1);
    const double r = in.requested_scale;
    const double bounds_width = static_cast<double>(in.bounds.right) - in.bounds.left;
    // Rounds up: 7 windows at 5 per page give (7 + 4) / 5 = 2 pages. No windows still make one
    // page.
    l.pages = static_cast<std::uint32_t>(std::max<std::size_t>((n + k - 1) / k, 1));
    // Sized for a full page, not the current one, so the popup keeps its width when a shorter last
    // page is shown.
    const std::size_t m = std::min(n, k);
    l.cell_width = preview_cell_width(static_cast<std::int32_t>(bounds_width), r);
    // The 2 is both paddings less the gap that the last cell does not need: one cell of 170 gives
    // 176 + 2 = 178, which is 4 + 170 + 4.
    l.width_dip = m * (l.cell_width + kPreviewCellGap) + 2;
    l.height_dip = l.pages >= 2 ? kPreviewPagedHeight : kPreviewHeight;

    const double g = std::ceil(8 * r);
    double s = std::numeric_limits<double>::infinity();
    bool any = false;
    // The smallest of three scales wins: the requested one, the one that fits the width between
    // the margins, and the one that fits the height above the anchor. The popup is therefore
    // shrunk when needed but not enlarged.
    for (double v : {r, (bounds_width - 2 * g) / l.width_dip,
                     (in.anchor_y - (in.bounds.top + g) - 8 * r) / l.height_dip}) {
        if (!std::isnan(v)) {
            s = std::min(s, v);
            any = true;
        }
    }
    // An anchor too close to the top makes the height scale zero or negative, which ends here.
    if (!any || !(s > 0) || std::isinf(s)) {
        return Error(kEInvalidArg, "No room for the window preview");
    }
    l.scale = s;
    l.width = round_saturate_i32(l.width_dip * s);
    l.height = round_saturate_i32(l.height_dip * s);
    const std::int64_t gi = static_cast<std::int64_t>(g);
    const std::int64_t low = in.bounds.left + gi;
    // std::clamp needs low <= high; when the popup leaves no slack, it lines up with the left
    // margin.
    const std::int64_t high = std::max<std::int64_t>(low, in.bounds.right - gi - l.width);
    l.x = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{in.anchor_x} - l.width / 2, low, high));
    const std::int64_t y = std::int64_t{in.anchor_y} - round_saturate_i32(8 * s) - l.height;
    l.y = static_cast<std::int32_t>(std::max<std::int64_t>(y, in.bounds.top + gi));
    l.open_y = static_cast<std::int32_t>(std::int64_t{l.y} + round_saturate_i32(10 * s));
    // A page past the end gives first_window = n and no cells rather than an error.
    l.first_window = std::min<std::size_t>(std::size_t{in.page} * k, n);
    l.cells = std::min(l.first_window + k, n) - l.first_window;
    return l;
}

// The box lies 2 DIP inside the cell's sides. Cell 1 at width 170 and scale 1 starts at 4 + 176 +
// 2 = 182 and ends at 348, from y 36 to 129.
PixelRect preview_thumbnail_box(std::size_t cell, double c, double s) {
    const std::int32_t x =
        round_saturate_i32((kPreviewPadding + cell * (c + kPreviewCellGap) + 2) * s);
    const std::int32_t y = round_saturate_i32(36 * s);
    return {x, y, x + round_saturate_i32((c - 4) * s), y + round_saturate_i32(93 * s)};
}

std::optional<PixelRect> fit_thumbnail_rect(const PixelRect& box, std::int32_t sw,
                                            std::int32_t sh) {
    if (sw <= 0 || sh <= 0) {
        return std::nullopt;
    }
    const std::int32_t cw = box.right - box.left;
    const std::int32_t ch = box.bottom - box.top;
    // The smaller ratio keeps the proportions: 1920 by 1080 in a box of 166 by 93 is bound by the
    // height and becomes 165 by 93.
    const double k = std::min(static_cast<double>(cw) / sw, static_cast<double>(ch) / sh);
    // At least one pixel, or a very long, thin source would round to an empty rectangle.
    const std::int32_t dw = std::max(round_saturate_i32(sw * k), 1);
    const std::int32_t dh = std::max(round_saturate_i32(sh * k), 1);
    const std::int32_t x = box.left + (cw - dw) / 2;
    const std::int32_t y = box.top + (ch - dh) / 2;
    return PixelRect{x, y, x + dw, y + dh};
}

PreviewHit hit_test_preview(const PreviewHitFacts& f, double dx, double dy) {
    const double d = dy / f.scale;
    const double e = dx / f.scale;
    const double c = f.cell_width;
    if (d >= 4 && d < 131) {
        const double g = e - kPreviewPadding;
        const double stride = c + kPreviewCellGap;
        // g must be tested first: std::fmod of a negative value is not positive and would pass as
        // inside a cell.
        if (g >= 0 && std::fmod(g, stride) < c) {
            const double i = std::floor(g / stride);
            if (i < static_cast<double>(f.cells)) {
                const auto cell = static_cast<std::int32_t>(i);
                const double xi = kPreviewPadding + i * stride;
                // The close mark is a 22 DIP square at the cell's top right, tested before the
                // cell that contains it. For cell 0 at width 170 it spans x 147 to 169.
                if (e >= xi + c - 27 && e < xi + c - 5 && d >= 7 && d < 29) {
                    return PreviewHit::close_mark(cell);
                }
                return PreviewHit::cell(cell);
            }
        }
        return PreviewHit::none();
    }
    if (f.pages >= 2 && d >= 137 && d < 159) {
        const double w = f.width / f.scale;
        if (f.page > 0 && e >= 4 && e < 34) {
            // An arrow is hit only when there is a page in its direction.
            return PreviewHit::arrow(-1);
        }
        if (f.page + 1 < f.pages && e >= w - 34 && e < w - 4) {
            return PreviewHit::arrow(1);
        }
    }
    return PreviewHit::none();
}

std::optional<std::size_t> preview_cell_at(double x, double scale, double c, std::size_t cells) {
    const double g = x / scale - kPreviewPadding;
    const double stride = c + kPreviewCellGap;
    // Written as a negation so that NaN is rejected too.
    if (!(g >= 0) || std::fmod(g, stride) >= c) {
        return std::nullopt;
    }
    const double i = std::floor(g / stride);
    if (i >= static_cast<double>(cells)) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(i);
}

PreviewPose preview_pose(const PreviewAnimation& a, Instant now) {
    const double elapsed = seconds_since(a.start, now);
    switch (a.state) {
        case PreviewAnimation::State::Opening: {
            const double t = std::clamp(elapsed / 0.185, 0.0, 1.0);
            const double rest = 1 - t;
            // A cubic ease-out at full opacity: halfway through, the offset is 10 * 0.125 = 1.25
            // DIP.
            return {10 * rest * rest * rest, 1};
        }
        case PreviewAnimation::State::Closing: {
            const double f = 1 - std::clamp(elapsed / 0.13, 0.0, 1.0);
            const double o0 = a.start_offset;
            // Starts from the recorded offset and opacity, so a close that interrupts the opening
            // can go on without a jump, and ends 8 DIP down at opacity 0. Halfway from rest, the
            // offset is 6 and the opacity 0.25.
            return {o0 + (8 - o0) * (1 - f * f), a.start_opacity * f * f};
        }
        case PreviewAnimation::State::Open:
            break;
    }
    return {0, 1};
}

PreviewStep step_preview_animation(PreviewAnimation& a, Instant now) {
    using State = PreviewAnimation::State;
    const auto elapsed = now - a.start;
    PreviewStep step;
    switch (a.state) {
        case State::Open:
            return step;
        case State::Closing:
            if (elapsed >= std::chrono::milliseconds(130)) {
                // Hiding returns without a move, as the window needs no further placement.
                step.hide = true;
                return step;
            }
            step.running = true;
            break;
        case State::Opening:
            if (elapsed >= std::chrono::milliseconds(185)) {
                // No further step is asked for, but this one still moves the window, which puts it
                // at the exact resting pose.
                a.state = State::Open;
            } else {
                step.running = true;
            }
            break;
    }
    step.move = true;
    return step;
}

std::u16string preview_cell_title(std::u16string title, const std::u16string& app_name) {
    // A title made up of just that surrogate becomes empty and falls through to the app's name.
    if (!title.empty() && title.back() >= 0xD800 && title.back() <= 0xDBFF) {
        title.pop_back();
    }
    for (char16_t& ch : title) {
        if (ch == u'\t' || ch == u'\n' || ch == u'\r' || ch == 0x2028 || ch == 0x2029) {
            ch = u' ';
        }
    }
    if (!title.empty()) {
        return title;
    }
    return app_name.empty() ? std::u16string(u"应用窗口") : app_name;
}

std::string preview_placeholder(bool excluded_from_capture, bool minimized) {
    // Exclusion from capture takes precedence when the window is also minimised.
    if (excluded_from_capture) {
        return "此窗口不允许预览";
    }
    return minimized ? "最小化窗口暂无预览" : "暂时无法显示窗口预览";
}

}  // namespace vellora::shell
