#pragma once
// Listing, connecting and the saved-Wi-Fi check, written over a small WLAN backend so every
// decision (what is asked of the system, in which order, how long it is waited for, what is
// reported) is the same on Windows and under test.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "base/secret_buffer.hpp"
#include "quick_devices/wifi.hpp"

namespace vellora::quick_devices {

enum class WlanConnectionMode { SavedProfile, TemporaryProfile };

// What a connection asks for: a saved profile by name or a temporary profile document, both as
// zero-terminated UTF-16 in a wiped buffer.
struct WlanConnectRequest {
    WlanConnectionMode mode = WlanConnectionMode::SavedProfile;
    SecretBuffer profile;
};

// One client session of the WLAN service; the destructor closes it. Each call that starts
// something a notification settles receives the wait first and returns only after the
// registration is gone again, so the caller may drop its channel then.
class WlanSession {
  public:
    virtual ~WlanSession() = default;
    // The wireless interfaces, or nothing when they cannot be enumerated.
    virtual std::optional<std::vector<Guid>> interfaces() = 0;
    // Registers `wait` for notifications of this session; false when that fails.
    virtual bool register_wait(const std::shared_ptr<WlanWait>& wait) = 0;
    // Ends the registration made by register_wait.
    virtual void unregister_wait() = 0;
    virtual bool scan(const Guid& interface_guid) = 0;
    virtual bool disconnect(const Guid& interface_guid) = 0;
    virtual bool connect(const Guid& interface_guid, const WlanConnectRequest& request) = 0;
    // The interface's available networks, or nothing when they cannot be read.
    virtual std::optional<std::vector<WlanEntryFacts>> available_networks(
        const Guid& interface_guid) = 0;
};

class WlanBackend {
  public:
    virtual ~WlanBackend() = default;
    // A new session, or nothing when the WLAN service cannot be used.
    virtual std::unique_ptr<WlanSession> open() = 0;
};

struct WifiWaitLimits {
    std::chrono::milliseconds scan{5000};
    std::chrono::milliseconds connect{24000};
    std::chrono::milliseconds disconnect{10000};
};

// Interfaces beyond these, and entries beyond these on one interface, are not looked at.
inline constexpr std::size_t kMaxWlanInterfaces = 64;
inline constexpr std::size_t kMaxWlanEntries = 2048;

// Every network the interfaces see, arranged for the panel; empty when the service is unusable.
std::vector<WifiNetwork> list_wifi_networks(WlanBackend& backend, bool scan,
                                            const WifiWaitLimits& limits = {});

// The name of the first connected network, without a scan.
std::optional<std::string> connected_wifi_name(WlanBackend& backend);

// Disconnects a connected network, connects any other; true only when the system confirmed it.
// The key is used only for a network without a saved profile.
bool connect_wifi_network(WlanBackend& backend, const WifiNetwork& network, const SecretBuffer& key,
                          const WifiWaitLimits& limits = {});

// The two operations the saved-Wi-Fi check is made of.
class WifiOperations {
  public:
    virtual ~WifiOperations() = default;
    virtual std::vector<WifiNetwork> list(bool scan) = 0;
    virtual bool connect(const WifiNetwork& network, const SecretBuffer& key) = 0;
};

// The operations carried out through a backend.
class WlanWifiOperations final : public WifiOperations {
  public:
    explicit WlanWifiOperations(WlanBackend& backend, WifiWaitLimits limits = {})
        : backend_(backend), limits_(limits) {}
    std::vector<WifiNetwork> list(bool scan) override {
        return list_wifi_networks(backend_, scan, limits_);
    }
    bool connect(const WifiNetwork& network, const SecretBuffer& key) override {
        return connect_wifi_network(backend_, network, key, limits_);
    }

  private:
    WlanBackend& backend_;
    WifiWaitLimits limits_;
};

inline constexpr const char* kNoSavedWifiReason = "未找到当前正在使用的已保存 Wi-Fi 配置。";

// The saved-Wi-Fi check: takes the connection through the dock's own connect path (switching
// to another saved network in range, or dropping and re-joining the current one) and always
// tries to give the user's original connection back. The report's "passed" is true only when
// both the dock's connection and the restore were confirmed.
json::Value verify_saved_wifi(WifiOperations& wifi);

}  // namespace vellora::quick_devices
