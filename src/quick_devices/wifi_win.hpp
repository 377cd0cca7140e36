#pragma once
// Wi-Fi through the Native Wi-Fi functions. Every operation opens its own client handle and
// closes it before returning; waits for scans, connections and disconnections are bounded.
// Call these off the UI thread: a connection may take up to 24 seconds.

#include <windows.h>
#include <wlanapi.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "base/secret_buffer.hpp"
#include "quick_devices/wifi_client.hpp"

namespace vellora::quick_devices {

// The backend over the system's WLAN service; open() gives nothing when the service or the
// library is unusable.
class NativeWlanBackend final : public WlanBackend {
  public:
    std::unique_ptr<WlanSession> open() override;
};

std::vector<WifiNetwork> list_wifi_networks(bool scan);
std::optional<std::string> connected_wifi_name();
bool connect_wifi_network(const WifiNetwork& network, const SecretBuffer& key);

// The saved-Wi-Fi check on the machine's real connection: it switches or drops the user's
// Wi-Fi and then joins the original network again.
json::Value verify_saved_wifi();

// The waits the service's notifications can reach; the callback's context is a token of it.
WlanWaitTable& wlan_waits();

// Registered with the service; runs on one of its threads.
void CALLBACK wlan_notification_callback(PWLAN_NOTIFICATION_DATA data, PVOID context);

}  // namespace vellora::quick_devices
