/*
 * Reads monitor and window facts through Win32 and carries out the placement decisions. A query is
 * turned into monitor metrics, which feed the band request; the band is then registered, updated
 * or removed, and the placement rectangle is computed from the outcome. The caller owns the band
 * state and must pass the same one each time, since it links one call to the next. Moving the
 * windows is a separate last step.
 */
#include "dock/placement_win.hpp"

#include <shellscalingapi.h>

#include "base/geometry_win.hpp"
#include "base/win_error_win.hpp"

namespace vellora::dock {

namespace {

// The live dock is found by this title alone, so it must stay equal to the title that window is
// given.
constexpr wchar_t kLiveDockTitle[] = L"Vellora Dock";

std::optional<std::uint32_t> effective_monitor_dpi(HMONITOR monitor) noexcept {
    UINT dpi_x = 0;
    UINT dpi_y = 0;
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y))) {
        return std::nullopt;
    }
    // Windows reports the same value for both axes, so one of them is enough.
    return dpi_x;
}

}  // namespace

Result<MonitorMetrics> monitor_metrics(PixelPoint point, MonitorPick pick) {
    // The flag decides only when the point lies on no monitor. The primary monitor is found
    // because measure_monitor passes (0, 0), which is on it by definition.
    const DWORD flag =
        pick == MonitorPick::Primary ? MONITOR_DEFAULTTOPRIMARY : MONITOR_DEFAULTTONEAREST;
    const HMONITOR monitor = MonitorFromPoint(POINT{point.x, point.y}, flag);
    MONITORINFO info{};
    // GetMonitorInfoW fails unless the size is filled in before the call.
    info.cbSize = sizeof(info);
    // Cleared so that a failure which sets no code is not reported with one left over from an
    // earlier call.
    SetLastError(0);
    if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) {
        return last_error().with_context("reading the dock's monitor");
    }
    return MonitorMetrics{
        .work = from_rect(info.rcWork),
        .monitor = from_rect(info.rcMonitor),
        .scale = monitor_scale(effective_monitor_dpi(monitor), GetDpiForSystem()),
    };
}

PixelPoint cursor_position() noexcept {
    POINT p{};
    if (!GetCursorPos(&p)) {
        return PixelPoint{};
    }
    return PixelPoint{static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y)};
}

std::optional<Result<MonitorMetrics>> measure_monitor(MonitorQuery query) {
    switch (query) {
        case MonitorQuery::None:
            return std::nullopt;
        case MonitorQuery::Cursor:
            return monitor_metrics(cursor_position(), MonitorPick::Nearest);
        case MonitorQuery::Primary:
            return monitor_metrics(PixelPoint{}, MonitorPick::Primary);
    }
    return std::nullopt;
}

std::optional<std::int32_t> live_dock_window_bottom() {
    const HWND live = FindWindowW(nullptr, kLiveDockTitle);
    RECT rect{};
    if (live == nullptr || !IsWindowVisible(live) || !GetWindowRect(live, &rect)) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(rect.bottom);
}

std::optional<PixelRect> apply_dock_band(std::optional<app_runtime::AppBarState>& band,
                                         HWND dock_window,
                                         const std::optional<app_runtime::AppBarRequest>& request) {
    if (!request) {
        // Removal leaves the optional filled, so a band that has a value does not by itself mean
        // that a strip is reserved.
        if (band) {
            app_runtime::remove_appbar(*band);
        }
        return std::nullopt;
    }
    // The state belongs to one window handle, so a dock window that was created anew starts with a
    // fresh state.
    if (!band || band->window != dock_window) {
        band = app_runtime::new_appbar_state(dock_window);
    }
    return app_runtime::update_appbar(*band, request->monitor, request->height);
}

Result<PixelRect> reserve_band_and_place(std::optional<app_runtime::AppBarState>& band,
                                         HWND dock_window, const BandConditions& conditions,
                                         const MonitorMetrics& measured,
                                         const appearance::Appearance& effective,
                                         const std::optional<appearance::Controls>& live_controls) {
    const auto request =
        dock_band_request(conditions, measured.monitor, effective, live_controls, measured.scale);
    // The band must be settled before the work area is read again, or the second reading would
    // still lack the strip being removed.
    const auto accepted = apply_dock_band(band, dock_window, request);
    PixelRect work = measured.work;
    // With a request the first measurement is good enough: a request implies the taskbar guard,
    // and the placement then takes its bottom from the monitor instead of the work area. The
    // monitor's own top-left corner lies on it, so the second reading finds the same monitor.
    if (!request) {
        VELLORA_ASSIGN_OR_RETURN(
            const MonitorMetrics again,
            monitor_metrics(measured.monitor.top_left(), MonitorPick::Nearest));
        work = again.work;
    }
    return placement_rectangle(work, measured.monitor, accepted, conditions.taskbar_guard_present);
}

Result<void> move_dock_window(HWND window, const PixelRect& rect, WindowRaise raise) {
    const bool move_only = raise == WindowRaise::MoveOnly;
    // The null handle has no effect here, because SWP_NOZORDER makes SetWindowPos ignore it.
    const HWND after = move_only ? nullptr : HWND_TOPMOST;
    // Both cases keep the dock from taking the focus; only the raising one also shows the window.
    const UINT flags = move_only ? SWP_NOACTIVATE | SWP_NOZORDER : SWP_SHOWWINDOW | SWP_NOACTIVATE;
    SetLastError(0);
    if (!SetWindowPos(window, after, rect.left, rect.top, static_cast<int>(rect.width()),
                      static_cast<int>(rect.height()), flags)) {
        return last_error().with_context("moving a dock window");
    }
    return ok_result();
}

}  // namespace vellora::dock
