#pragma once
// Mouse input on the dock window: item hit test, press, drag and drop, clicks.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vellora::dock {

// What the current left press began on.
enum class PressedKind : std::uint8_t { nothing, item, system_button };

// The dock state's press, drag and right-press bookkeeping.
struct PointerState {
    bool press_consumed = false;  // the next left release only repaints
    PressedKind pressed_kind = PressedKind::nothing;
    std::optional<std::size_t> right_press;  // the slot pressed with the right button
    std::uint8_t hovered_system_button = 255;
    bool start_was_foreground_at_press = false;
};

}  // namespace vellora::dock
