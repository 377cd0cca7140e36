#pragma once
// The rules of a Start or quick-link request: what to do with the request, and when the menu it
// opened counts as closed so the taskbar can be hidden again.

#include <chrono>
#include <cstdint>
#include <optional>

#include "base/clock.hpp"

namespace vellora::taskbar {

// Start has left the foreground for this long: the user closed it.
inline constexpr Duration kStartLeftGrace = std::chrono::milliseconds(220);
// Start never came to the front this long after the request: it is not coming.
inline constexpr Duration kStartNeverShownLimit = std::chrono::milliseconds(1800);

struct RevealTiming {
    Instant requested;            // the last Start request, or the reveal itself
    std::optional<Instant> left;  // Start first seen out of the foreground
    bool has_been_foreground = false;
};

// A new Start request restarts the timing.
void restart_reveal_timing(RevealTiming& timing, Instant now, bool start_foreground);

struct ClosedCheck {
    bool closed = false;
    // The quick-link popup is gone: put its moved window back and forget it.
    bool drop_quick_link = false;
};

// Asked on every wake that is not a request while a reveal exists. With a quick-link record
// only that popup counts; without one, Start's time in and out of the foreground does.
ClosedCheck check_start_menu_closed(RevealTiming& timing, bool has_quick_link, bool quick_link_open,
                                    bool start_foreground, Instant now);

enum class StartRequestAction : std::uint8_t {
    // The Windows key opens Start where the shell puts it, or closes the open one.
    PressWindowsKey,
    PlaceBesideDock,
};
StartRequestAction decide_start_request(bool revealed, bool start_foreground) noexcept;

enum class QuickLinkRequestAction : std::uint8_t {
    PressWindowsX,  // opens the menu unplaced, or closes the open one
    PlaceBesideDock,
    OpenNothing,  // no dock to place it beside
};
QuickLinkRequestAction decide_quick_link_request(bool revealed, bool quick_link_open,
                                                 bool dock_found) noexcept;

}  // namespace vellora::taskbar
