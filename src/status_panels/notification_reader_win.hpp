#pragma once
// Reading the system's notification centre through the user-notification listener, asking for
// access to it and removing one notification. Reads run on one-shot workers that join the
// multithreaded apartment; each answers once through a job slot. The listener exists from
// Windows 10 1607 on; where it is missing (older systems, Wine) a read answers with no access
// status and no list.

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <optional>

#include "base/channel.hpp"
#include "base/com_win.hpp"
#include "platform/win/user_notifications_abi_win.hpp"
#include "status_panels/notifications.hpp"

namespace vellora::status_panels {

// No asynchronous step of a read may hold its worker longer than this: a notification centre
// that never answers leaves the panel and the bell with their last list.
inline constexpr std::chrono::milliseconds kNotificationWaitLimit{5000};
// The user may take a while to answer the consent prompt.
inline constexpr std::chrono::milliseconds kAccessPromptWaitLimit{60000};

// One read; the calling thread must be in the multithreaded apartment. Never fails: what could
// not be read is left out.
NotificationSnapshot read_windows_notifications();

// One toast; nothing when its id, time, content or binding cannot be read.
std::optional<NotificationEntry> convert_notification(
    platform::notifications_abi::IUserNotification* notification);

// Starts one read on a detached worker into the slot, dropping a job that was there. False when
// no thread could be made: the slot then reports the job ended without a reply.
bool spawn_notification_read(JobSlot<NotificationSnapshot>& slot);

// Asks Windows on the calling (UI) thread for access, so it can show its consent prompt, and
// lets a worker wait for the answer and read the list. False when the request could not start.
bool spawn_access_request(JobSlot<NotificationSnapshot>& slot);

// Removes the notification with that id from the notification centre when it still carries that
// creation time (an id reused by a newer toast is left alone), then reads the list again.
bool spawn_notification_dismissal(JobSlot<NotificationSnapshot>& slot, std::uint32_t id,
                                  std::int64_t created);

}  // namespace vellora::status_panels
