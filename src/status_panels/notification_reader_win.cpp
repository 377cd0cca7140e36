/*
 * Reads toasts through the Windows notification listener and builds a NotificationSnapshot whose
 * flags are filled step by step, so an early return still tells how far the read got. The spawn
 * functions run that read on a detached worker, alone or after an access request or a removal, and
 * the result goes back through the job slot. Each toast is first gathered into ToastFacts by COM
 * calls, then handed to notification_from_toast, which picks title, body and sender. The access
 * request starts on the caller's thread; the waiting and reading happen on the worker.
 */
#include <windows.h>

#include "status_panels/notification_reader_win.hpp"

#include <roapi.h>

#include <string>
#include <utility>
#include <vector>

#include "base/detached_thread.hpp"
#include "base/utf.hpp"

namespace vellora::status_panels {
namespace {

namespace abi = platform::notifications_abi;

using platform::winrt::Hstring;

// An empty pointer stands for both a missing factory and a failed get_Current. Callers test for it
// or hand it to read_with, which accepts null.
ComPtr<abi::IUserNotificationListener> current_listener() {
    auto statics = platform::winrt::activation_factory_as<abi::IUserNotificationListenerStatics>(
        abi::kUserNotificationListenerClass, abi::IID_IUserNotificationListenerStatics);
    ComPtr<abi::IUserNotificationListener> listener;
    if (!statics.ok() || FAILED(statics.value()->get_Current(listener.put()))) {
        return {};
    }
    return listener;
}

// The toast's binding for the generic template, else the visual's first binding.
ComPtr<abi::INotificationBinding> toast_binding(abi::INotificationVisual* visual) {
    constexpr wchar_t kToastGeneric[] = L"ToastGeneric";
    HSTRING_HEADER header{};
    HSTRING name = nullptr;
    // The reference string borrows kToastGeneric and header instead of copying, so both must live
    // as long as name, and name is not to be deleted. The length leaves out the terminator: the
    // array has 13 elements and 12 is passed.
    if (FAILED(WindowsCreateStringReference(kToastGeneric, ARRAYSIZE(kToastGeneric) - 1, &header,
                                            &name))) {
        return {};
    }
    ComPtr<abi::INotificationBinding> binding;
    if (SUCCEEDED(visual->GetBinding(name, binding.put())) && binding) {
        return binding;
    }
    // Bindings is an IVector of bindings; its first method, GetAt, sits where IVectorView's does.
    ComPtr<IInspectable> list;
    if (FAILED(visual->get_Bindings(list.put())) || !list) {
        return {};
    }
    // The cast takes no reference of its own; list keeps the object alive while view is used.
    auto* view = reinterpret_cast<abi::IVectorView<abi::INotificationBinding*>*>(list.get());
    ComPtr<abi::INotificationBinding> first;
    if (FAILED(view->GetAt(0, first.put())) || !first) {
        return {};
    }
    return first;
}

// Fills in what it can and leaves the rest nullopt. An unreadable id does not stop the display
// name from being read, and nothing that fails here drops the toast.
void read_app(abi::IUserNotification* notification, ToastFacts& facts) {
    ComPtr<abi::IAppInfo> app;
    if (FAILED(notification->get_AppInfo(app.put())) || !app) {
        return;
    }
    Hstring id;
    if (SUCCEEDED(app->get_AppUserModelId(id.put()))) {
        facts.app_id = id.utf8();
    }
    ComPtr<abi::IAppDisplayInfo> display;
    Hstring name;
    if (SUCCEEDED(app->get_DisplayInfo(display.put())) && display &&
        SUCCEEDED(display->get_DisplayName(name.put()))) {
        facts.display_name = name.utf8();
    }
}

std::vector<NotificationEntry> read_list(abi::IUserNotificationList* list) {
    std::vector<NotificationEntry> entries;
    UINT32 size = 0;
    if (FAILED(list->get_Size(&size))) {
        return entries;
    }
    for (UINT32 i = 0; i < size; ++i) {
        ComPtr<abi::IUserNotification> notification;
        // A toast that cannot be fetched or converted is skipped, so the result may hold fewer
        // entries than size.
        if (FAILED(list->GetAt(i, notification.put())) || !notification) {
            continue;
        }
        if (std::optional<NotificationEntry> entry = convert_notification(notification.get())) {
            entries.push_back(std::move(*entry));
        }
    }
    sort_notifications(entries);
    return entries;
}

// The fields record progress: read is set at once, access as soon as the status is known, listed
// only when the results are in hand. Denied access, for example, gives read true, access 2 and
// listed false.
NotificationSnapshot read_with(abi::IUserNotificationListener* listener) {
    NotificationSnapshot snapshot;
    snapshot.read = true;
    if (listener == nullptr) {
        return snapshot;
    }
    INT32 access = abi::kAccessUnspecified;
    if (FAILED(listener->GetAccessStatus(&access))) {
        return snapshot;
    }
    snapshot.access = static_cast<std::uint32_t>(access);
    if (access != abi::kAccessAllowed) {
        return snapshot;
    }
    ComPtr<abi::IAsyncOperation<abi::IUserNotificationList*>> operation;
    // GetResults may be called only on a completed operation, so the wait comes first. A timeout
    // leaves access allowed but listed false, the combination on which take_fresh_read keeps the
    // cards already shown.
    if (FAILED(listener->GetNotificationsAsync(abi::kNotificationKindsToast, operation.put())) ||
        !operation ||
        !platform::winrt::wait_for_async(operation.get(), kNotificationWaitLimit).completed()) {
        return snapshot;
    }
    ComPtr<abi::IUserNotificationList> list;
    if (FAILED(operation->GetResults(list.put())) || !list) {
        return snapshot;
    }
    snapshot.entries =
        std::make_shared<const std::vector<NotificationEntry>>(read_list(list.get()));
    snapshot.listed = true;
    return snapshot;
}

// The frame every notification worker runs in: the multithreaded apartment, one reply.
template <class Body>
bool start_job(JobSlot<NotificationSnapshot>& slot, Body body) {
    // slot.start() runs on the calling thread while the lambda is being built, so the slot already
    // belongs to the new job before the worker begins.
    return start_detached_thread([reply = slot.start(), body = std::move(body)]() mutable {
        // The scope is opened before the body runs and outlives it, so COM pointers local to the
        // body are released while the apartment is still joined.
        const RoInitScope apartment(false);
        if (!apartment.ok()) {
            return;  // the slot sees the job end without a reply
        }
        (void)reply.send(body());
    });
}

}  // namespace

std::optional<NotificationEntry> convert_notification(abi::IUserNotification* notification) {
    ToastFacts facts;
    abi::DateTime created{};
    if (FAILED(notification->get_Id(&facts.id)) ||
        FAILED(notification->get_CreationTime(&created))) {
        return std::nullopt;
    }
    // The tick count is carried over unchanged, because a dismissal later compares it for exact
    // equality.
    facts.created = created.UniversalTime;
    read_app(notification, facts);
    ComPtr<abi::INotification> content;
    ComPtr<abi::INotificationVisual> visual;
    if (FAILED(notification->get_Notification(content.put())) || !content ||
        FAILED(content->get_Visual(visual.put())) || !visual) {
        return std::nullopt;
    }
    const ComPtr<abi::INotificationBinding> binding = toast_binding(visual.get());
    ComPtr<abi::IVectorView<abi::IAdaptiveNotificationText*>> texts;
    UINT32 size = 0;
    if (!binding || FAILED(binding->GetTextElements(texts.put())) || !texts ||
        FAILED(texts->get_Size(&size))) {
        return std::nullopt;
    }
    for (UINT32 i = 0; i < size; ++i) {
        ComPtr<abi::IAdaptiveNotificationText> text;
        Hstring value;
        if (FAILED(texts->GetAt(i, text.put())) || !text || FAILED(text->get_Text(value.put()))) {
            // An unreadable element stays in the list as nullopt and does not cost the toast its
            // other texts; notification_from_toast passes over it.
            facts.texts.emplace_back(std::nullopt);
            continue;
        }
        facts.texts.emplace_back(value.utf8());
    }
    return notification_from_toast(std::move(facts));
}

NotificationSnapshot read_windows_notifications() {
    // The temporary pointer lives until the end of this full expression, so the raw pointer stays
    // valid for the whole read.
    return read_with(current_listener().get());
}

bool spawn_notification_read(JobSlot<NotificationSnapshot>& slot) {
    return start_job(slot, [] { return read_windows_notifications(); });
}

bool spawn_access_request(JobSlot<NotificationSnapshot>& slot) {
    const ComPtr<abi::IUserNotificationListener> listener = current_listener();
    ComPtr<abi::IAsyncOperation<INT32>> operation;
    // Returning here leaves the slot as it was, since start_job has not run yet. When start_job
    // itself returns false, slot.start() has already been called.
    if (!listener || FAILED(listener->RequestAccessAsync(operation.put())) || !operation) {
        return false;
    }
    // The operation moves into the lambda, which keeps it alive until the worker has finished
    // waiting on it.
    return start_job(slot, [operation = std::move(operation)] {
        // The answer itself does not matter: the read that follows carries the new status.
        (void)platform::winrt::wait_for_async(operation.get(), kAccessPromptWaitLimit);
        return read_windows_notifications();
    });
}

bool spawn_notification_dismissal(JobSlot<NotificationSnapshot>& slot, std::uint32_t id,
                                  std::int64_t created) {
    return start_job(slot, [id, created] {
        const ComPtr<abi::IUserNotificationListener> listener = current_listener();
        INT32 access = abi::kAccessUnspecified;
        if (listener && SUCCEEDED(listener->GetAccessStatus(&access)) &&
            access == abi::kAccessAllowed) {
            ComPtr<abi::IUserNotification> notification;
            abi::DateTime stamp{};
            // Id and creation time must both match. If id 7 was shown with tick 1000 and the
            // centre now holds id 7 with tick 2000, nothing is removed.
            if (SUCCEEDED(listener->GetNotification(id, notification.put())) && notification &&
                SUCCEEDED(notification->get_CreationTime(&stamp)) &&
                stamp.UniversalTime == created) {
                (void)listener->RemoveNotification(id);
            }
        }
        // The list is read again whether or not something was removed, so the reply reflects the
        // centre's present state; a null listener gives a snapshot without access.
        return read_with(listener.get());
    });
}

}  // namespace vellora::status_panels
