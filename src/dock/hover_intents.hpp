#pragma once
// Hover intents over the dock's items: the hovered slot, the dwell that opens a hover popup,
// the grace period that closes it, and the window chooser's close mode.

#include <cstddef>
#include <optional>
#include <vector>

#include "base/clock.hpp"
#include "shell/window_entry.hpp"

namespace vellora::dock {

struct HoveredFrame {
    std::size_t slot = 0;
    Instant since{};
};

// The dock state's hover bookkeeping.
struct HoverState {
    std::optional<HoveredFrame> hovered_frame;
    std::optional<std::size_t> dismissed_frame;
    std::optional<std::size_t> preview_frame;
    std::optional<Instant> preview_grace_started;
    // The windows a close-windows command left for the window previews: clicking a preview
    // then closes that window instead of activating it.
    std::optional<std::vector<shell::WindowEntry>> close_mode_windows;
};

}  // namespace vellora::dock
