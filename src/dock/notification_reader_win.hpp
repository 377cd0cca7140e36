#pragma once
// The bell's read of the system's notification list, on a one-shot worker. The reading itself
// belongs to the status panels, which re-read the same list while the notifications panel is
// open.

#include "base/channel.hpp"
#include "status_panels/notifications.hpp"

namespace vellora::dock {

// Starts one read on a detached worker into the slot. False when no thread could be made: the
// slot then reports the job ended without a reply, and the dock keeps its last snapshot.
bool spawn_bell_worker(JobSlot<status_panels::NotificationSnapshot>& slot);

}  // namespace vellora::dock
