#pragma once
// Launch and activation tracking: from the click that starts an app until its first window
// shows, the dock keeps a pending-launch record per item (its icon bounces meanwhile).

namespace vellora::dock {

// The dock state's pending launches and their bookkeeping.
struct LaunchTracking {};

}  // namespace vellora::dock
