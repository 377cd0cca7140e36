#include "appearance/item_layout.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vellora::appearance {

namespace {

// A zoom within [0, max_zoom]; a zoom that is not a number, or a maximum below 0, gives 0.
double clamped_zoom(double zoom, double max_zoom) noexcept {
    if (!(zoom > 0) || !(max_zoom > 0)) {
        return 0;
    }
    return std::min(zoom, max_zoom);
}

// The layout of `count` frames whose zooms `zoom_of(i)` gives.
template <typename ZoomOf>
void layout_frames(const DockMetrics& metrics, std::size_t count, ZoomOf zoom_of,
                   std::vector<ItemFrame>& frames) {
    const double icon = metrics.icon_size;
    const double padding = metrics.side_padding;
    const double gaps = count == 0 ? 0 : static_cast<double>(count - 1);

    double growth = 0;
    for (std::size_t i = 0; i < count; ++i) {
        growth += icon * clamped_zoom(zoom_of(i), metrics.max_zoom);
    }
    const double min_padding = std::min(padding, kMinMagnifiedPaddingDip);
    const double spare_spacing = std::max(metrics.spacing - kMinMagnifiedSpacingDip, 0.0);
    const double slack = gaps * spare_spacing + 2 * (padding - min_padding);
    const double absorbed = std::min(growth, slack);
    const double share = growth > 0 ? absorbed / growth : 1;
    const double left = slack > 0 ? (slack - absorbed) / slack : 1;
    const double padding_now = min_padding + (padding - min_padding) * left;
    const double spacing_now = spare_spacing * left + kMinMagnifiedSpacingDip;
    const double rest_y = std::max(4.0, (metrics.bar_height - 2) / 2 - icon / 2);

    frames.resize(count);
    double x = padding_now;
    for (std::size_t i = 0; i < count; ++i) {
        const double extra = clamped_zoom(zoom_of(i), metrics.max_zoom) * icon * share;
        const double width = icon + extra;
        ItemFrame& frame = frames[i];
        frame.x = x;
        frame.y = rest_y - extra - std::min(extra / 2, 6.0);
        frame.width = width;
        frame.pad = icon > 0 ? 2 * metrics.fit_ratio * width / icon : 2 * metrics.fit_ratio;
        x += spacing_now + width;
    }
}

}  // namespace

void layout_item_frames(const DockMetrics& metrics, std::span<const ZoomSpring> springs,
                        std::vector<ItemFrame>& frames) {
    layout_frames(
        metrics, springs.size(), [springs](std::size_t i) { return springs[i].zoom; }, frames);
}

void layout_rest_frames(const DockMetrics& metrics, std::size_t frame_count,
                        std::vector<ItemFrame>& frames) {
    layout_frames(
        metrics, frame_count, [](std::size_t) { return 0.0; }, frames);
}

void resize_springs(std::vector<ZoomSpring>& springs, std::size_t visible_item_count) {
    springs.resize(visible_item_count + 1);
}

double magnification_target(const DockMetrics& metrics, double anchor_x,
                            std::size_t slot) noexcept {
    const double pitch = metrics.spacing + metrics.icon_size;
    const double centre =
        metrics.side_padding + static_cast<double>(slot) * pitch + metrics.icon_size / 2;
    const double distance = std::abs(anchor_x - centre) / (kZoomReachPitches * pitch);
    // A distance that is not a number counts as out of reach.
    const double reach = distance < 1 ? distance : 1;
    return (std::cos(reach * std::numbers::pi) + 1) * 0.5 * metrics.max_zoom;
}

std::vector<ZoomSpring> magnification_targets(const DockMetrics& metrics, double anchor_x,
                                              std::size_t first, std::size_t last) {
    std::vector<ZoomSpring> springs;
    magnification_target_fold(metrics, anchor_x, first, last, springs);
    return springs;
}

void magnification_target_fold(const DockMetrics& metrics, double anchor_x, std::size_t first,
                               std::size_t last, std::vector<ZoomSpring>& out) {
    for (std::size_t slot = first; slot < last; ++slot) {
        out.push_back(ZoomSpring{.zoom = magnification_target(metrics, anchor_x, slot)});
    }
}

}  // namespace vellora::appearance
