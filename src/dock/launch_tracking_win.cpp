#include "dock/launch_tracking_win.hpp"

#include "dock/dock_window_win.hpp"

namespace vellora::dock {

bool launch_item(DockRun&, const shell::DockItem&, bool) {
    return false;
}
bool collect_launch_results(DockRun&, Instant) {
    return false;
}
void match_pending_launches(DockRun&, const shell::ScanResult&) {}
bool match_launches_to_windows(DockRun&, Instant) {
    return false;
}
bool launch_pending(const DockRun&) {
    return false;
}
bool drain_close_app_replies(DockRun&, bool&) {
    return false;
}

}  // namespace vellora::dock
