/*
 * Computes each page's size in DIPs, turns it into a popup or hosted window in pixels, and answers
 * hit tests against the result. `relayout_quick_controls` ties this together: it asks for the
 * wanted size, plans the window, has `PanelWindowOps` carry that out and then records the new
 * frame. That frame's size and scale are what `quick_controls_contains` tests against, so it must
 * describe the window as it really is. The other functions leave the panel unchanged.
 */
#include "quick_controls/panel_layout.hpp"

#include <algorithm>
#include <cmath>

#include "windowing/popup_layout.hpp"

namespace vellora::quick_controls {

namespace {

constexpr double kListRow = 48;
constexpr std::size_t kVisibleRows = 5;
constexpr double kLampCard = 222;
constexpr double kMaxLightingFit = 1.16;
// Differences this small count as rounding, so they don't cause a window to be resized or
// replaced.
constexpr double kSizeTolerance = 0.01;
constexpr double kScaleTolerance = 0.001;

// `empty` is both the height without rows and the fixed part around them. With 120, three rows
// give 48 * 3 + 120 = 264, and eight rows stop at five: 360.
double list_height(std::size_t rows, double empty) {
    if (rows == 0) {
        return empty;
    }
    return kListRow * static_cast<double>(std::min(rows, kVisibleRows)) + empty;
}

// Wide panels put two lamps in a row, with an odd one getting its own. Three lamps make two rows,
// 222 * 2 + 50 = 494; height stops growing there, in one column as well.
double lamp_grid_height(std::size_t lamps, double width) {
    const std::size_t rows = width >= kWideLightingWidth ? (lamps + 1) / 2 : lamps;
    return kLampCard * static_cast<double>(std::min<std::size_t>(rows, 2)) + 50;
}

// The order of the cases matters: a QR login wins over any lamps, then comes the grid for two or
// more lamps with no detail open. What remains is the single-lamp view or, without a current lamp,
// the short page.
PanelSize lighting_size(const QuickControlsPanel& panel, const LightingLayoutFacts& lighting) {
    PanelSize size;
    if (lighting.qr_login) {
        size.height = 306;
        return size;
    }
    if (lighting.lamps >= 2 && !lighting.detail_open) {
        if (const auto* hosted = std::get_if<panel_host::Hosted>(&panel.host)) {
            size.wide = true;
            const double w = static_cast<double>(hosted->x1) - hosted->x0;
            if (w >= kWideLightingWidth) {
                const double rows =
                    static_cast<double>(std::min<std::size_t>((lighting.lamps + 1) / 2, 2));
                const double h = static_cast<double>(hosted->y1) - hosted->y0;
                // The tighter direction decides. Four lamps make two rows, needing 222 * 2 + 12 =
                // 456; a host 500 high allows about 1.096, even if its width would allow 1.3.
                const double wanted = std::min(w / kWideLightingWidth, h / (kLampCard * rows + 12));
                // A degenerate host height gives no number; the panel then keeps its own size.
                size.fit = std::isnan(wanted) ? 1.0 : std::clamp(wanted, 1.0, kMaxLightingFit);
                // Dividing by the fit makes the scaled panel fill the host's width. The lower
                // bound keeps rounding from dropping the width under the two-column threshold that
                // `lamp_grid_height` tests next.
                size.width = std::max(w / size.fit, kWideLightingWidth);
            } else {
                size.width = std::max(w, kPanelWidth);
            }
        }
        size.height = lamp_grid_height(lighting.lamps, size.width);
        return size;
    }
    size.height = lighting.current_lamp ? 460 : 114;
    return size;
}

}  // namespace

PanelSize quick_panel_size(const QuickControlsPanel& panel, const LightingLayoutFacts& lighting) {
    PanelSize size;
    switch (panel.page) {
        case QuickPage::Overview:
            size.height = overview_height(panel.masks, lighting.lamps == 2);
            break;
        case QuickPage::Editor:
            size.height = initial_page_height(QuickPage::Editor, panel.masks);
            break;
        case QuickPage::Wifi:
        case QuickPage::Bluetooth:
            size.height = list_height(panel.rows.size(), 120);
            break;
        case QuickPage::Dock:
            size.height = 260;
            break;
        case QuickPage::Lighting:
            size = lighting_size(panel, lighting);
            break;
        case QuickPage::Audio:
        case QuickPage::Background:
        default:
            size.height = list_height(panel.rows.size(), 110);
            break;
    }
    return size;
}

PixelPoint quick_popup_position(const PanelFrame& frame, PixelPoint anchor,
                                const PixelRect& work_area) noexcept {
    const PixelSize size = windowing::popup_pixel_size(frame.width, frame.height, frame.scale);
    return windowing::place_popup_position(size, anchor, work_area, true);
}

HostedWindowPlan hosted_window_plan(const panel_host::Hosted& area, double width, double height,
                                    double max_fit) noexcept {
    // A 300-wide area and a 400-wide panel give 0.75. A zero width gives infinity, cut to
    // `max_fit`, or NaN for an empty area, which fails the test below and also ends at `max_fit`.
    const double quotient = (static_cast<double>(area.x1) - area.x0) / width;
    // Only a positive quotient says how the panel fits; anything else would draw it at no size.
    const double fit = quotient > 0 ? std::min(quotient, max_fit) : max_fit;
    const double scale = fit * area.scale;
    const double host_scale = area.scale;
    // The area is in the host's DIPs, so its corner uses the host scale alone, while the panel's
    // own size uses the combined scale.
    const PixelPoint origin{dip_to_px(area.x0, host_scale), dip_to_px(area.y0, host_scale)};
    const PixelSize size{dip_size_to_px(width, scale),
                         dip_size_to_px(height - kHostedTitleStrip, scale)};
    return HostedWindowPlan{pixel_rect_at(origin, size), scale, fit};
}

// A narrow panel sits 12 in and 24 down at unchanged height, leaving 326 free on the right. A host
// from 0 to 700 gives 12 to 374; one ending at 330 gives 12 to 13, as the area stays at least 1
// wide.
panel_host::Hosted hosted_panel_area(const panel_host::Hosted& host, bool wide) noexcept {
    if (wide) {
        return host;
    }
    panel_host::Hosted area = host;
    area.x0 = host.x0 + 12;
    area.y0 = host.y0 + 24;
    area.y1 = host.y1 + 24;
    area.x1 = std::max(host.x1 - 326.0F, area.x0 + 1.0F);
    return area;
}

Result<void> relayout_quick_controls(QuickControlsPanel& panel, const LightingLayoutFacts& lighting,
                                     PanelWindowOps& window) {
    const PanelSize size = quick_panel_size(panel, lighting);
    // Only width and height are compared: a changed fit or host area with the same DIP size leaves
    // window and frame as they are.
    if (std::abs(size.width - panel.frame.width) <= kSizeTolerance &&
        std::abs(size.height - panel.frame.height) <= kSizeTolerance) {
        return ok_result();
    }
    PanelFrame next = panel.frame;
    next.width = size.width;
    next.height = size.height;
    next.fit = size.fit;
    const DipSize dips{size.width, size.height};
    if (const auto* host = std::get_if<panel_host::Hosted>(&panel.host)) {
        const HostedWindowPlan plan = hosted_window_plan(hosted_panel_area(*host, size.wide),
                                                         size.width, size.height, size.fit);
        VELLORA_TRY(window.replace_hosted_window(plan, dips));
        next.scale = plan.scale;
        // Has to be worked out before the frame is overwritten, or the difference would be zero.
        // The frame is then stored before the painter is rebuilt, because the window has already
        // been replaced.
        const bool rescaled = std::abs(plan.scale - panel.frame.scale) > kScaleTolerance;
        panel.frame = next;
        if (rescaled) {
            VELLORA_TRY(window.recreate_painter_resources());
        }
    } else {
        // The position is computed from `next`, since the popup is placed by its new size; its
        // scale carries over from the old frame.
        VELLORA_TRY(
            window.resize_popup(dips, quick_popup_position(next, panel.anchor, panel.work_area)));
        panel.frame = next;
    }
    window.after_resize(panel.focus_held);
    return ok_result();
}

bool quick_controls_contains(const QuickControlsPanel& panel, PixelPoint window_origin,
                             PixelPoint screen) noexcept {
    const bool hosted = is_hosted(panel.host);
    // Subtracting in 64 bits avoids overflow: -2,000,000,000 less 1,000,000,000 is clamped to
    // `INT32_MIN` instead.
    const PixelPoint relative{static_cast<std::int32_t>(std::clamp<std::int64_t>(
                                  std::int64_t{screen.x} - window_origin.x, INT32_MIN, INT32_MAX)),
                              static_cast<std::int32_t>(std::clamp<std::int64_t>(
                                  std::int64_t{screen.y} - window_origin.y, INT32_MIN, INT32_MAX))};
    const auto dip = windowing::popup_dip_point(relative, panel.frame.scale, hosted);
    return windowing::popup_dip_point_inside(dip, panel.frame.width, panel.frame.height, hosted);
}

float slider_fraction(double value, double lo, double hi) noexcept {
    const double span = hi - lo;
    // Written as a negation so that a NaN span is caught along with empty and reversed ranges. For
    // 20 to 60, a value of 30 gives 0.25 and 80 gives 1.
    if (!(span > 0) || !std::isfinite(span) || std::isnan(value)) {
        return 0.0F;
    }
    return static_cast<float>(std::clamp((value - lo) / span, 0.0, 1.0));
}

}  // namespace vellora::quick_controls
