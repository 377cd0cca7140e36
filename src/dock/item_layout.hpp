#pragma once
// The bar's frame layout and hover targets, shared with the settings window's miniature of the
// dock and named here so the dock's code reads them as its own.

#include "appearance/item_layout.hpp"
#include "dock/dock_metrics.hpp"

namespace vellora::dock {

using appearance::kMinMagnifiedPaddingDip;
using appearance::kMinMagnifiedSpacingDip;
using appearance::kNoAnchor;
using appearance::kZoomReachPitches;
using appearance::layout_item_frames;
using appearance::layout_rest_frames;
using appearance::magnification_target;
using appearance::magnification_target_fold;
using appearance::magnification_targets;
using appearance::resize_springs;

}  // namespace vellora::dock
