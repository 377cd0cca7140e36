/*
 * Carries out the WLAN session interface with calls to the system's Native Wi-Fi functions, which
 * are reached through a table of function pointers. Opening the backend gives a session that owns
 * one client handle, and the session copies the service's lists into plain values before freeing
 * them. Notifications come back on a service thread through a callback whose context is a token,
 * looked up in a wait table shared by the whole process. The free functions at the end put a
 * backend on the stack and pass it to the portable functions of the same name.
 */
#include <windows.h>

#include "quick_devices/wifi_win.hpp"

#include <algorithm>
#include <cstring>
#include <span>

#include "platform/win/wlan_api_win.hpp"

namespace vellora::quick_devices {
namespace {

constexpr DWORD kClientVersion = 2;

Guid guid_from(const GUID& g) {
    Guid out;
    out.data1 = g.Data1;
    out.data2 = g.Data2;
    out.data3 = g.Data3;
    std::copy(std::begin(g.Data4), std::end(g.Data4), out.data4.begin());
    return out;
}

GUID guid_to(const Guid& g) {
    GUID out{};
    out.Data1 = g.data1;
    out.Data2 = g.data2;
    out.Data3 = g.data3;
    std::copy(g.data4.begin(), g.data4.end(), std::begin(out.Data4));
    return out;
}

// Copies the facts into a value of their own, so they outlive the service's list, which
// available_networks frees before it returns.
WlanEntryFacts entry_facts(const WLAN_AVAILABLE_NETWORK& n) {
    WlanEntryFacts e;
    e.bss_type = static_cast<std::uint32_t>(n.dot11BssType);
    e.ssid_length = n.dot11Ssid.uSSIDLength;
    // The copy is cut to the destination's size while ssid_length keeps the length as the service
    // reported it.
    std::memcpy(e.ssid.data(), n.dot11Ssid.ucSSID,
                std::min<std::size_t>(n.dot11Ssid.uSSIDLength, e.ssid.size()));
    // Takes the whole fixed array, the terminating zero and what follows it included; a reader has
    // to stop at the first zero.
    e.profile_name.assign(std::begin(n.strProfileName), std::end(n.strProfileName));
    e.signal_quality = n.wlanSignalQuality;
    e.auth_algorithm = static_cast<std::uint32_t>(n.dot11DefaultAuthAlgorithm);
    e.cipher_algorithm = static_cast<std::uint32_t>(n.dot11DefaultCipherAlgorithm);
    e.security_enabled = n.bSecurityEnabled != FALSE;
    e.flags = n.dwFlags;
    e.connectable = n.bNetworkConnectable != FALSE;
    return e;
}

// Owns the client handle, so copying is ruled out: a second copy would close the same handle
// again.
class NativeWlanSession final : public WlanSession {
  public:
    NativeWlanSession(const platform::WlanApi& api, HANDLE handle) : api_(api), handle_(handle) {}
    NativeWlanSession(const NativeWlanSession&) = delete;
    NativeWlanSession& operator=(const NativeWlanSession&) = delete;
    ~NativeWlanSession() override {
        // A token still set means a registration is still running; it is ended while the handle is
        // valid, then the handle is closed.
        if (token_ != 0) {
            unregister_wait();
        }
        api_.close_handle(handle_, nullptr);
    }

    // An empty list from the service gives an empty vector, which is different from nothing, the
    // answer when the call fails.
    std::optional<std::vector<Guid>> interfaces() override {
        PWLAN_INTERFACE_INFO_LIST list = nullptr;
        if (api_.enum_interfaces(handle_, nullptr, &list) != ERROR_SUCCESS || list == nullptr) {
            return std::nullopt;
        }
        std::vector<Guid> guids;
        const DWORD count = std::min<DWORD>(list->dwNumberOfItems, kMaxWlanInterfaces);
        for (DWORD i = 0; i < count; ++i) {
            guids.push_back(guid_from(list->InterfaceInfo[i].InterfaceGuid));
        }
        api_.free_memory(list);
        return guids;
    }

    // Keeps a single token, so unregister_wait has to run before the next registration; otherwise
    // the first token would be overwritten and its wait could no longer be removed from here.
    bool register_wait(const std::shared_ptr<WlanWait>& wait) override {
        // The token comes before the registration because a notification may arrive as soon as the
        // service knows the callback, and the wait must be found by then.
        token_ = wlan_waits().add(wait);
        DWORD previous = 0;
        if (api_.register_notification(handle_, WLAN_NOTIFICATION_SOURCE_ACM, FALSE,
                                       wlan_notification_callback, reinterpret_cast<PVOID>(token_),
                                       nullptr, &previous) != ERROR_SUCCESS) {
            // Without a registration nothing would take the wait out of the table again, so it is
            // undone here, and token_ back at 0 keeps the destructor from unregistering.
            wlan_waits().remove(token_);
            token_ = 0;
            return false;
        }
        return true;
    }

    void unregister_wait() override {
        // The service still wants a place to write the previous sources; neither that value nor
        // the result is used, since the token is removed whatever the service answers.
        DWORD previous = 0;
        (void)api_.register_notification(handle_, WLAN_NOTIFICATION_SOURCE_NONE, TRUE, nullptr,
                                         nullptr, nullptr, &previous);
        // A callback the service started before the line above holds its own reference; one
        // that starts later finds the token gone.
        wlan_waits().remove(token_);
        token_ = 0;
    }

    // True means that the service accepted the request. The scan itself goes on afterwards and its
    // end is told by a notification, so the wait has to be registered before this call; disconnect
    // and connect work the same way.
    bool scan(const Guid& interface_guid) override {
        const GUID g = guid_to(interface_guid);
        return api_.scan(handle_, &g, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    }

    bool disconnect(const Guid& interface_guid) override {
        const GUID g = guid_to(interface_guid);
        return api_.disconnect(handle_, &g, nullptr) == ERROR_SUCCESS;
    }

    bool connect(const Guid& interface_guid, const WlanConnectRequest& request) override {
        const GUID g = guid_to(interface_guid);
        WLAN_CONNECTION_PARAMETERS parameters{};
        parameters.wlanConnectionMode = request.mode == WlanConnectionMode::SavedProfile
                                            ? wlan_connection_mode_profile
                                            : wlan_connection_mode_temporary_profile;
        // Holds a profile name or a profile document depending on the mode set above. The pointer
        // is borrowed from the request, which must stay alive for the call and end in a 16-bit
        // zero.
        parameters.strProfile = reinterpret_cast<LPCWSTR>(request.profile.data());
        // With no SSID given here, the network to join is the one the profile names.
        parameters.pDot11Ssid = nullptr;
        parameters.pDesiredBssidList = nullptr;
        parameters.dot11BssType = dot11_BSS_type_infrastructure;
        parameters.dwFlags = 0;
        return api_.connect(handle_, &g, &parameters, nullptr) == ERROR_SUCCESS;
    }

    std::optional<std::vector<WlanEntryFacts>> available_networks(
        const Guid& interface_guid) override {
        const GUID g = guid_to(interface_guid);
        PWLAN_AVAILABLE_NETWORK_LIST list = nullptr;
        if (api_.get_available_network_list(handle_, &g, 0, nullptr, &list) != ERROR_SUCCESS ||
            list == nullptr) {
            return std::nullopt;
        }
        std::vector<WlanEntryFacts> entries;
        // Bounds both the reservation and the loop: 3000 reported entries give the first 2048.
        const DWORD count = std::min<DWORD>(list->dwNumberOfItems, kMaxWlanEntries);
        entries.reserve(count);
        for (DWORD i = 0; i < count; ++i) {
            entries.push_back(entry_facts(list->Network[i]));
        }
        api_.free_memory(list);
        return entries;
    }

  private:
    const platform::WlanApi& api_;
    HANDLE handle_;
    // 0 stands for no registration.
    std::uintptr_t token_ = 0;
};

}  // namespace

std::unique_ptr<WlanSession> NativeWlanBackend::open() {
    const platform::WlanApi* api = platform::wlan_api();
    // No function table means there is nothing to call, so callers see the same null as when the
    // service refuses a handle.
    if (api == nullptr) {
        return nullptr;
    }
    DWORD negotiated = 0;
    HANDLE handle = nullptr;
    if (api->open_handle(kClientVersion, nullptr, &negotiated, &handle) != ERROR_SUCCESS ||
        handle == nullptr) {
        return nullptr;
    }
    // From here the session owns the handle and closes it in its destructor.
    return std::make_unique<NativeWlanSession>(*api, handle);
}

WlanWaitTable& wlan_waits() {
    // Never destroyed: a notification may still arrive while the process exits.
    static WlanWaitTable* const table = new WlanWaitTable();
    return *table;
}

void CALLBACK wlan_notification_callback(PWLAN_NOTIFICATION_DATA data, PVOID context) {
    // A null context is token 0, which stands for no registration.
    if (data == nullptr || context == nullptr) {
        return;
    }
    WlanNotice notice;
    notice.source = data->NotificationSource;
    notice.code = data->NotificationCode;
    notice.interface_guid = guid_from(data->InterfaceGuid);
    if (data->pData != nullptr) {
        // The span borrows the service's memory, which is valid during this callback alone;
        // whatever is needed later has to be copied before deliver returns.
        notice.data = std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data->pData),
                                                    data->dwDataSize);
    }
    wlan_waits().deliver(reinterpret_cast<std::uintptr_t>(context), notice);
}

std::vector<WifiNetwork> list_wifi_networks(bool scan) {
    NativeWlanBackend backend;
    // The extra backend argument selects the portable overload, so this is not a call to itself.
    return list_wifi_networks(backend, scan);
}

std::optional<std::string> connected_wifi_name() {
    NativeWlanBackend backend;
    return connected_wifi_name(backend);
}

bool connect_wifi_network(const WifiNetwork& network, const SecretBuffer& key) {
    NativeWlanBackend backend;
    return connect_wifi_network(backend, network, key);
}

json::Value verify_saved_wifi() {
    // Declared before the operations because they keep a reference to it and must be destroyed
    // first.
    NativeWlanBackend backend;
    WlanWifiOperations operations(backend);
    return verify_saved_wifi(operations);
}

}  // namespace vellora::quick_devices
