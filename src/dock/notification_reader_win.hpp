#pragma once
// Reading the system's notification list through the user notification listener, on the bell
// worker. The listener exists from Windows 10 1607 on and only for a user who allowed access;
// where it is missing (older systems, Wine) the read answers "status unknown" with no list.

#include <chrono>

#include "base/channel.hpp"
#include "dock/chat_notices.hpp"

namespace vellora::dock {

// No asynchronous step of a read may hold the worker longer than this.
inline constexpr std::chrono::milliseconds kNotificationWaitLimit{5000};

// One read; the calling thread must be in the multithreaded apartment.
NotificationSnapshot read_windows_notifications();

// The bell worker's body: joins the multithreaded apartment (ending without a reply when it
// cannot), reads and sends the result.
void read_notifications_job(Sender<NotificationSnapshot> reply);

// Starts one read on a detached worker into the slot. False when no thread could be made: the
// slot then reports the job ended without a reply, and the dock keeps its last snapshot.
bool spawn_bell_worker(JobSlot<NotificationSnapshot>& slot);

}  // namespace vellora::dock
