#pragma once
// The buttons of the system area at the right-hand end of the bar, by their one-byte number.
// The press, the drag and the hover records keep a button as this number; the system area
// (system_area.hpp) holds the table that places them.

#include <cstdint>

namespace vellora::dock {

using SystemButton = std::uint8_t;

inline constexpr SystemButton kPreviousButton = 0;
inline constexpr SystemButton kPlayPauseButton = 1;
inline constexpr SystemButton kNextButton = 2;
inline constexpr SystemButton kTrayOverflowButton = 3;
inline constexpr SystemButton kInputMethodButton = 4;
inline constexpr SystemButton kQuickControlsButton = 5;
inline constexpr SystemButton kBellButton = 6;
inline constexpr SystemButton kClockButton = 7;
inline constexpr SystemButton kShowDesktopButton = 8;
inline constexpr SystemButton kNoSystemButton = 255;

}  // namespace vellora::dock
