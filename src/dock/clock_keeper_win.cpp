#include "dock/clock_keeper_win.hpp"

#include <memory>

#include "desktop_clock/desktop_clock_win.hpp"
#include "dock/placement_win.hpp"

namespace vellora::dock {
namespace {

Result<desktop_clock::MonitorArea> primary_monitor_area() {
    VELLORA_ASSIGN_OR_RETURN(const MonitorMetrics m,
                             monitor_metrics(PixelPoint{}, MonitorPick::Primary));
    return desktop_clock::MonitorArea{m.work, m.monitor, m.scale};
}

}  // namespace

DesktopClockKeeper desktop_clock_keeper(const HINSTANCE& instance) {
    auto clock = std::make_shared<desktop_clock::DesktopClockWindow>();
    return [clock, &instance](const appearance::ClockConfig& config, Instant now) {
        (void)desktop_clock::update_desktop_clock(*clock, instance, config, now,
                                                  primary_monitor_area);
    };
}

}  // namespace vellora::dock
