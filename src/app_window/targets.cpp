/*
 * Compares targets by the payload their op uses and finds the entry under a point, walking the
 * recorded list backwards so that what was painted last is found first.
 */
#include "app_window/targets.hpp"

namespace vellora::app_window {

bool targets_equal(const MainWindowTarget& a, const MainWindowTarget& b) noexcept {
    if (a.op != b.op) {
        return false;
    }
    // An op that gains a payload needs a case here, or two targets with different arguments would
    // count as the same.
    switch (a.op) {
        case TargetOp::ShowPage:
        case TargetOp::ShowSection:
        case TargetOp::ClockSize:
        case TargetOp::ChooseTheme:
        case TargetOp::ChooseSeason:
        case TargetOp::ChooseWaveStyle:
        case TargetOp::ChooseCategory:
            return a.byte == b.byte;
        case TargetOp::ClockAnchor:
            return a.x == b.x && a.y == b.y;
        case TargetOp::DockSlider:
        case TargetOp::SelectPin:
        case TargetOp::RemovePin:
        case TargetOp::CatalogApp:
        // The step is stored as its unsigned bit pattern, so comparing numbers still tells -1 from
        // 1.
        case TargetOp::MoveSelectedPin:
            return a.number == b.number;
        default:
            // The remaining ops carry nothing, so whatever sits in the unused fields is noise.
            return true;
    }
}

std::optional<TargetEntry> hit_test_main_window(std::span<const TargetEntry> targets, float x,
                                                float y) noexcept {
    for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
        // A disabled entry lets the point fall through to an earlier one beneath it. Right and
        // bottom edges are excluded, so of two rectangles meeting at x = 100 only the one starting
        // there matches.
        if (it->enabled && it->contains(x, y)) {
            return *it;
        }
    }
    return std::nullopt;
}

}  // namespace vellora::app_window
