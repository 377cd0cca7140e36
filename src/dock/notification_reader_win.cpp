#include <windows.h>

#include "dock/notification_reader_win.hpp"

#include <roapi.h>

#include <string>
#include <utility>
#include <vector>

#include "base/com_win.hpp"
#include "base/detached_thread.hpp"
#include "base/utf.hpp"
#include "platform/win/user_notifications_abi_win.hpp"

namespace vellora::dock {
namespace {

namespace abi = platform::notifications_abi;

using platform::winrt::Hstring;

// Title, then the rest of the toast's texts joined by line breaks.
void read_texts(abi::IUserNotification* notification, NoticeEntry& entry) {
    ComPtr<abi::INotification> content;
    ComPtr<abi::INotificationVisual> visual;
    if (FAILED(notification->get_Notification(content.put())) || !content ||
        FAILED(content->get_Visual(visual.put())) || !visual) {
        return;
    }
    constexpr wchar_t kToastGeneric[] = L"ToastGeneric";
    HSTRING_HEADER header{};
    HSTRING name = nullptr;
    if (FAILED(WindowsCreateStringReference(kToastGeneric, ARRAYSIZE(kToastGeneric) - 1, &header,
                                            &name))) {
        return;
    }
    ComPtr<abi::INotificationBinding> binding;
    ComPtr<abi::IVectorView<abi::IAdaptiveNotificationText*>> texts;
    if (FAILED(visual->GetBinding(name, binding.put())) || !binding ||
        FAILED(binding->GetTextElements(texts.put())) || !texts) {
        return;
    }
    UINT32 size = 0;
    if (FAILED(texts->get_Size(&size))) {
        return;
    }
    for (UINT32 i = 0; i < size; ++i) {
        ComPtr<abi::IAdaptiveNotificationText> text;
        Hstring value;
        if (FAILED(texts->GetAt(i, text.put())) || !text || FAILED(text->get_Text(value.put()))) {
            continue;
        }
        if (i == 0) {
            entry.title = value.utf8();
        } else {
            if (!entry.body.empty()) {
                entry.body += '\n';
            }
            entry.body += value.utf8();
        }
    }
}

void read_app(abi::IUserNotification* notification, NoticeEntry& entry) {
    ComPtr<abi::IAppInfo> app;
    if (FAILED(notification->get_AppInfo(app.put())) || !app) {
        return;
    }
    Hstring id;
    if (SUCCEEDED(app->get_AppUserModelId(id.put()))) {
        std::string text = id.utf8();
        if (!text.empty()) {
            entry.app_id = std::move(text);
        }
    }
    ComPtr<abi::IAppDisplayInfo> display;
    Hstring name;
    if (SUCCEEDED(app->get_DisplayInfo(display.put())) && display &&
        SUCCEEDED(display->get_DisplayName(name.put()))) {
        entry.app_display_name = name.utf8();
    }
}

std::vector<NoticeEntry> read_list(abi::IUserNotificationList* list, bool& complete) {
    std::vector<NoticeEntry> entries;
    UINT32 size = 0;
    if (FAILED(list->get_Size(&size))) {
        complete = false;
        return entries;
    }
    for (UINT32 i = 0; i < size; ++i) {
        ComPtr<abi::IUserNotification> notification;
        UINT32 id = 0;
        abi::DateTime created{};
        if (FAILED(list->GetAt(i, notification.put())) || !notification ||
            FAILED(notification->get_Id(&id)) || FAILED(notification->get_CreationTime(&created))) {
            complete = false;
            continue;
        }
        NoticeEntry entry;
        entry.key = {id, static_cast<std::uint64_t>(created.UniversalTime)};
        read_app(notification.get(), entry);
        read_texts(notification.get(), entry);
        entries.push_back(std::move(entry));
    }
    return entries;
}

ComPtr<abi::IUserNotificationListener> current_listener() {
    auto statics = platform::winrt::activation_factory_as<abi::IUserNotificationListenerStatics>(
        abi::kUserNotificationListenerClass, abi::IID_IUserNotificationListenerStatics);
    ComPtr<abi::IUserNotificationListener> listener;
    if (!statics.ok() || FAILED(statics.value()->get_Current(listener.put()))) {
        return {};
    }
    return listener;
}

}  // namespace

NotificationSnapshot read_windows_notifications() {
    NotificationSnapshot snapshot;
    const ComPtr<abi::IUserNotificationListener> listener = current_listener();
    if (!listener) {
        return snapshot;
    }
    INT32 access = abi::kAccessUnspecified;
    if (FAILED(listener->GetAccessStatus(&access))) {
        return snapshot;
    }
    snapshot.status_known = true;
    snapshot.access_status = static_cast<std::uint32_t>(access);
    if (access != abi::kAccessAllowed) {
        return snapshot;
    }
    ComPtr<abi::IAsyncOperation<abi::IUserNotificationList*>> operation;
    if (FAILED(listener->GetNotificationsAsync(abi::kNotificationKindsToast, operation.put())) ||
        !operation ||
        !platform::winrt::wait_for_async(operation.get(), kNotificationWaitLimit).completed()) {
        return snapshot;
    }
    ComPtr<abi::IUserNotificationList> list;
    if (FAILED(operation->GetResults(list.put())) || !list) {
        return snapshot;
    }
    bool complete = true;
    snapshot.entries =
        std::make_shared<const std::vector<NoticeEntry>>(read_list(list.get(), complete));
    snapshot.listed = complete;
    return snapshot;
}

void read_notifications_job(Sender<NotificationSnapshot> reply) {
    const RoInitScope apartment(false);
    if (!apartment.ok()) {
        return;  // the dock sees the job end without a reply
    }
    (void)reply.send(read_windows_notifications());
}

bool spawn_bell_worker(JobSlot<NotificationSnapshot>& slot) {
    return start_detached_thread(
        [reply = slot.start()]() mutable { read_notifications_job(std::move(reply)); });
}

}  // namespace vellora::dock
