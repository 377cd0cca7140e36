#pragma once
// Windows.UI.Notifications.Management.UserNotificationListener and the few notification
// interfaces the dock reads through it. mingw-w64 has no header for them; each interface is
// declared up to the last method used, in its published order. Only the listener's statics are
// looked up by IID: every other object comes back from a method as its class's default
// interface, so no query (and no IID of a parameterised interface) is needed. The generic
// collection and asynchronous interfaces come from the shared Windows Runtime layer.

#include <windows.h>
#include <inspectable.h>
#include <winstring.h>

#include "platform/win/winrt_win.hpp"

namespace vellora::platform::notifications_abi {

inline constexpr wchar_t kUserNotificationListenerClass[] =
    L"Windows.UI.Notifications.Management.UserNotificationListener";

inline constexpr GUID IID_IUserNotificationListenerStatics{
    0xFF6123CF, 0x4386, 0x4AA3, {0xB7, 0x3D, 0xB8, 0x04, 0xE5, 0xB6, 0x3B, 0x23}};
// UserNotificationListenerAccessStatus.
constexpr INT32 kAccessUnspecified = 0;
constexpr INT32 kAccessAllowed = 1;
constexpr INT32 kAccessDenied = 2;
// NotificationKinds.Toast.
constexpr UINT32 kNotificationKindsToast = 1;
struct DateTime {
    INT64 UniversalTime;  // 100 ns units since 1601-01-01 UTC
};

using winrt::IAsyncOperation;
using winrt::IVectorView;

struct IAdaptiveNotificationText : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Text(HSTRING* value) = 0;
};

struct INotificationBinding : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Template(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Template(HSTRING value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Language(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Language(HSTRING value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Hints(IInspectable** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    GetTextElements(IVectorView<IAdaptiveNotificationText*>** value) = 0;
};

struct INotificationVisual : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Language(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Language(HSTRING value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Bindings(IInspectable** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetBinding(HSTRING template_name,
                                                 INotificationBinding** value) = 0;
};

struct INotification : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_ExpirationTime(IInspectable** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ExpirationTime(IInspectable* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Visual(INotificationVisual** value) = 0;
};

struct IAppDisplayInfo : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_DisplayName(HSTRING* value) = 0;
};

struct IAppInfo : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Id(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AppUserModelId(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DisplayInfo(IAppDisplayInfo** value) = 0;
};

struct IUserNotification : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Notification(INotification** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AppInfo(IAppInfo** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Id(UINT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CreationTime(DateTime* value) = 0;
};

using IUserNotificationList = IVectorView<IUserNotification*>;

struct IUserNotificationListener : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE RequestAccessAsync(IAsyncOperation<INT32>** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAccessStatus(INT32* status) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_NotificationChanged(IUnknown* handler, INT64* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_NotificationChanged(INT64 token) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    GetNotificationsAsync(UINT32 kinds, IAsyncOperation<IUserNotificationList*>** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNotification(UINT32 id,
                                                      IUserNotification** notification) = 0;
    virtual HRESULT STDMETHODCALLTYPE ClearNotifications() = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveNotification(UINT32 id) = 0;
};

struct IUserNotificationListenerStatics : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Current(IUserNotificationListener** value) = 0;
};

}  // namespace vellora::platform::notifications_abi
