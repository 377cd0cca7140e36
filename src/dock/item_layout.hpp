#pragma once
// The item frames of the bar, laid out from the metrics and the magnification springs. Frames
// are recomputed on every tick while the bar magnifies, so the layout writes into a list the
// caller keeps and allocates nothing once that list has its size.

#include <cstddef>
#include <span>
#include <vector>

#include "dock/dock_metrics.hpp"

namespace vellora::dock {

// The narrowest the side padding and the gaps become while neighbouring icons grow.
inline constexpr double kMinMagnifiedPaddingDip = 6;
inline constexpr double kMinMagnifiedSpacingDip = 5;

// One frame per spring, left to right. Magnification never widens the bar: the growth is taken
// from the padding and the gaps first, and scaled down once those are used up.
void layout_item_frames(const DockMetrics& metrics, std::span<const ZoomSpring> springs,
                        std::vector<ItemFrame>& frames);

// The frames with every spring at rest.
void layout_rest_frames(const DockMetrics& metrics, std::size_t frame_count,
                        std::vector<ItemFrame>& frames);

// One spring per frame: the visible items and the Start button. Springs that are added start
// at rest; surplus ones are dropped.
void resize_springs(std::vector<ZoomSpring>& springs, std::size_t visible_item_count);

}  // namespace vellora::dock
