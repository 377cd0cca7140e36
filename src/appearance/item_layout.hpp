#pragma once
// The item frames of the bar, laid out from the metrics and the magnification springs. Frames
// are recomputed on every tick while the bar magnifies, so the layout writes into a list the
// caller keeps and allocates nothing once that list has its size.

#include <cstddef>
#include <limits>
#include <span>
#include <vector>

#include "appearance/dock_metrics.hpp"

namespace vellora::appearance {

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

// No anchor: every target is 0.
inline constexpr double kNoAnchor = std::numeric_limits<double>::infinity();

// Slots this many pitches or more from the anchor stay at rest.
inline constexpr double kZoomReachPitches = 1.85;

// The target zoom of `slot` for an anchor x (DIPs from the content's left edge): the full
// maximum zoom under the anchor, falling along a cosine to 0 at kZoomReachPitches pitches. The
// slots' rest centres come from the metrics alone, so the targets never feed back on the layout.
double magnification_target(const DockMetrics& metrics, double anchor_x, std::size_t slot) noexcept;

// Springs at rest on their targets for the slots [first, last): the settled bar around the
// anchor. The fold appends to a list the caller keeps.
std::vector<ZoomSpring> magnification_targets(const DockMetrics& metrics, double anchor_x,
                                              std::size_t first, std::size_t last);
void magnification_target_fold(const DockMetrics& metrics, double anchor_x, std::size_t first,
                               std::size_t last, std::vector<ZoomSpring>& out);

}  // namespace vellora::appearance
