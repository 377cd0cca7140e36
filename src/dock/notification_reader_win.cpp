/*
 * Passes the bell's request for a notification read straight to the status panels and returns
 * their answer unchanged.
 */
#include "dock/notification_reader_win.hpp"

#include "status_panels/notification_reader_win.hpp"

namespace vellora::dock {

bool spawn_bell_worker(JobSlot<status_panels::NotificationSnapshot>& slot) {
    return status_panels::spawn_notification_read(slot);
}

}  // namespace vellora::dock
