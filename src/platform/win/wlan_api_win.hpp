#pragma once
// The Native Wi-Fi functions, resolved at run time: wlanapi.dll is missing from some server
// installations and Wine lacks parts of it, and vellora.exe must start without it. The library
// stays loaded for the life of the process because the service calls back into it.

#include <windows.h>
#include <wlanapi.h>

namespace vellora::platform {

struct WlanApi {
    decltype(&::WlanOpenHandle) open_handle;
    decltype(&::WlanCloseHandle) close_handle;
    decltype(&::WlanEnumInterfaces) enum_interfaces;
    decltype(&::WlanScan) scan;
    decltype(&::WlanGetAvailableNetworkList) get_available_network_list;
    decltype(&::WlanFreeMemory) free_memory;
    decltype(&::WlanRegisterNotification) register_notification;
    decltype(&::WlanConnect) connect;
    decltype(&::WlanDisconnect) disconnect;
};

// Every function above, or null when the library or any one of them is missing.
const WlanApi* wlan_api() noexcept;

}  // namespace vellora::platform
