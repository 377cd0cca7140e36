#pragma once
// The desktop clock's upkeep decisions: when the window search runs again, which of Explorer's
// desktop windows the clock lives in, and whether a new minute or configuration needs a new
// picture, a move, or nothing. The Windows side gathers the desktop's windows as plain records
// and carries the answers out.

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "appearance/settings_records.hpp"
#include "base/clock.hpp"
#include "base/geometry.hpp"
#include "desktop_clock/clock_face.hpp"

namespace vellora::desktop_clock {

// The full check (window search, monitor, time) runs at most this often while nothing changes.
inline constexpr Duration kFullCheckPeriod = std::chrono::seconds(1);

// What was last shown: the box in the parent's client pixels, the minute painted and the
// configuration (clamped) it was placed for.
struct PlacedClock {
    PixelRect rect;
    ClockTime time;
    appearance::ClockConfig config;
};

// Whether this call does the full check. Before `next_check` only a placed clock whose size or
// position setting changed goes on (so dragging the position in the settings window follows at
// once); an unplaced one waits, so a failure is retried once a period.
bool clock_check_due(std::optional<Instant> next_check, const std::optional<PlacedClock>& placed,
                     const appearance::ClockConfig& config, Instant now) noexcept;

enum class ClockRefresh : std::uint8_t {
    None,   // the same picture at the same place
    Move,   // the same picture elsewhere: only the window moves
    Paint,  // a new picture (first placement, a new minute, another size)
};
ClockRefresh clock_refresh(const std::optional<PlacedClock>& placed, const PixelRect& rect,
                           const appearance::ClockConfig& config, const ClockTime& time) noexcept;

// A window handle carried through portable code as a number; 0 is none.
using WindowId = std::uintptr_t;

// One of Explorer's desktop windows: the shell window ("Progman") or a top-level "WorkerW".
struct DesktopWindow {
    WindowId window = 0;
    std::uint32_t process_id = 0;
    WindowId icon_view = 0;  // its "SHELLDLL_DefView" child
    bool has_worker_child = false;
    bool visible = false;
    PixelRect rect;  // screen pixels
};

// The window that holds the desktop's icon view (its `icon_view` is that view): the shell window
// when it holds the view itself, else the first top-level "WorkerW" (in z-order) of the shell's
// process that does. None when neither does.
std::optional<DesktopWindow> find_icon_host(const DesktopWindow& shell,
                                            const std::vector<DesktopWindow>& workers) noexcept;

// The clock's parent and the sibling it goes right below (none: the top of the parent's
// children), and whether the shell window is to be asked now for the wallpaper layer.
struct ClockParent {
    WindowId parent = 0;
    WindowId insert_after = 0;
    bool request_wallpaper_layer = false;
    friend constexpr bool operator==(const ClockParent&, const ClockParent&) = default;
};

// The clock sits above the wallpaper and below the icons: in the host right below the icon
// view when the host also holds a "WorkerW" (the wallpaper layer is inside it), else at the
// top of the first visible full-monitor "WorkerW" of the shell's process among those that
// follow the host in z-order. With neither, the clock goes below the icon view, and the shell
// window is asked to make the wallpaper layer unless that was already asked of this same shell
// window (`asked_shell`): Explorer needs asking once, and again only after a restart.
ClockParent choose_clock_parent(const DesktopWindow& host, const DesktopWindow& shell,
                                const std::vector<DesktopWindow>& following,
                                const PixelRect& monitor, WindowId asked_shell) noexcept;

}  // namespace vellora::desktop_clock
