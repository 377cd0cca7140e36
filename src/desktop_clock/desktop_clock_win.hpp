#pragma once
// The desktop clock's window: a click-through layered child of Explorer's desktop, kept between
// the wallpaper and the icons, repainted when the minute or the size changes and moved when
// only the position does.

#include <windows.h>

#include <functional>
#include <optional>

#include "appearance/settings_records.hpp"
#include "base/clock.hpp"
#include "base/error.hpp"
#include "base/unique_handle_win.hpp"
#include "desktop_clock/clock_geometry.hpp"
#include "desktop_clock/clock_upkeep.hpp"

namespace vellora::desktop_clock {

inline constexpr wchar_t kDesktopClockTitle[] = L"Vellora Desktop Clock";
// Asks the shell window to split the wallpaper into a layer of its own behind the icons.
inline constexpr UINT kWallpaperLayerMessage = 0x052C;

// The run's clock window and what was last done with it. Dropping it destroys the window.
struct DesktopClockWindow {
    UniqueWindow window;
    HWND parent = nullptr;
    HWND insert_after = nullptr;  // none: the top of the parent's children
    std::optional<Instant> next_check;
    std::optional<PlacedClock> placed;  // none until shown, and again after a new window
    HWND asked_shell = nullptr;         // the shell window last asked for the wallpaper layer
};

// The primary monitor's work and monitor rectangles and scale.
using MonitorAreaReader = std::function<Result<MonitorArea>()>;

// Keeps the clock shown as the configuration says, at most one window search a second unless
// the size or position setting changes. Disabled: the window goes. A failure destroys the
// window (it is built again on a later call) and comes back for the caller to note; nothing is
// shown to the user.
Result<void> update_desktop_clock(DesktopClockWindow& clock, HINSTANCE instance,
                                  const appearance::ClockConfig& config, Instant now,
                                  const MonitorAreaReader& read_monitor);

}  // namespace vellora::desktop_clock
