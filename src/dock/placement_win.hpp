#pragma once
// The Windows side of the dock's placement: monitor facts read through Win32, the desktop
// toolbar band carried out, and the dock and glass windows moved where the portable decisions
// put them.

#include <windows.h>

#include <cstdint>
#include <optional>

#include "app_runtime/appbar_win.hpp"
#include "base/error.hpp"
#include "dock/placement.hpp"

namespace vellora::dock {

// The work and monitor rectangles of the monitor at `point` (or the primary one), and its scale.
Result<MonitorMetrics> monitor_metrics(PixelPoint point, MonitorPick pick);

// The cursor's screen position; (0, 0) when it cannot be read.
PixelPoint cursor_position() noexcept;

// The monitor a query names: the one nearest the cursor, or the primary one. None asks nothing.
std::optional<Result<MonitorMetrics>> measure_monitor(MonitorQuery query);

// The bottom edge of the live dock's window when it exists and is shown; a comparison dock
// stands above it.
std::optional<std::int32_t> live_dock_window_bottom();

// Carries out a band request for the dock window: the registration is set up once and kept up to
// date, or removed when no band is wanted. Returns the rectangle the shell accepted.
std::optional<PixelRect> apply_dock_band(std::optional<AppBarState>& band, HWND dock_window,
                                         const std::optional<AppBarRequest>& request);

// The band decision carried out and the rectangle the dock is centred in: without a band the
// work area is read again, since removing the band gives its strip back to the monitor.
Result<PixelRect> reserve_band_and_place(std::optional<AppBarState>& band, HWND dock_window,
                                         const BandConditions& conditions,
                                         const MonitorMetrics& measured,
                                         const Appearance& effective,
                                         const std::optional<Controls>& live_controls);

// Moves (and sizes) one of the dock's windows to `rect`, in place or raised top-most and shown.
Result<void> move_dock_window(HWND window, const PixelRect& rect, WindowRaise raise);

}  // namespace vellora::dock
