#include "desktop_clock/clock_upkeep.hpp"

namespace vellora::desktop_clock {
namespace {

bool same_setting(const appearance::ClockConfig& a, const appearance::ClockConfig& b) noexcept {
    return a.Size == b.Size && a.X == b.X && a.Y == b.Y;
}

bool covers(const PixelRect& outer, const PixelRect& inner) noexcept {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

}  // namespace

bool clock_check_due(std::optional<Instant> next_check, const std::optional<PlacedClock>& placed,
                     const appearance::ClockConfig& config, Instant now) noexcept {
    if (!next_check || now >= *next_check) {
        return true;
    }
    return placed.has_value() && !same_setting(placed->config, config);
}

ClockRefresh clock_refresh(const std::optional<PlacedClock>& placed, const PixelRect& rect,
                           const appearance::ClockConfig& config, const ClockTime& time) noexcept {
    if (!placed) {
        return ClockRefresh::Paint;
    }
    const bool same_picture =
        placed->config.Size == config.Size && same_minute(placed->time, time) &&
        placed->rect.width() == rect.width() && placed->rect.height() == rect.height();
    if (!same_picture) {
        return ClockRefresh::Paint;
    }
    if (same_setting(placed->config, config) && placed->rect == rect) {
        return ClockRefresh::None;
    }
    return ClockRefresh::Move;
}

std::optional<DesktopWindow> find_icon_host(const DesktopWindow& shell,
                                            const std::vector<DesktopWindow>& workers) noexcept {
    if (shell.icon_view != 0) {
        return shell;
    }
    for (const DesktopWindow& w : workers) {
        if (w.process_id == shell.process_id && w.icon_view != 0) {
            return w;
        }
    }
    return std::nullopt;
}

ClockParent choose_clock_parent(const DesktopWindow& host, const DesktopWindow& shell,
                                const std::vector<DesktopWindow>& following,
                                const PixelRect& monitor, WindowId asked_shell) noexcept {
    if (host.has_worker_child) {
        return ClockParent{host.window, host.icon_view, false};
    }
    for (const DesktopWindow& w : following) {
        if (w.visible && w.process_id == shell.process_id && covers(w.rect, monitor)) {
            return ClockParent{w.window, 0, false};
        }
    }
    return ClockParent{host.window, host.icon_view, asked_shell != shell.window};
}

}  // namespace vellora::desktop_clock
