#pragma once
// The rules behind the Wi-Fi list and connections: how the system's entries become networks,
// how they are ordered and de-duplicated, which rows offer an action, how a temporary profile is
// written for a network without a saved one, and which WLAN notifications settle a wait.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/channel.hpp"
#include "base/guid.hpp"
#include "base/secret_buffer.hpp"

namespace vellora::quick_devices {

// The system's codes for the algorithms the connection rules look at.
inline constexpr std::uint32_t kAuthOpen = 1;
inline constexpr std::uint32_t kAuthWpaPsk = 4;
inline constexpr std::uint32_t kAuthRsnaPsk = 7;
inline constexpr std::uint32_t kAuthWpa3Sae = 9;
inline constexpr std::uint32_t kCipherNone = 0;
inline constexpr std::uint32_t kCipherTkip = 2;
inline constexpr std::uint32_t kCipherCcmp = 4;

struct WifiSsid {
    std::uint32_t length = 0;  // 1..32 for a listed network
    std::array<std::uint8_t, 32> bytes{};
    std::string_view view() const {
        return {reinterpret_cast<const char*>(bytes.data()), length <= 32 ? length : 32U};
    }
    friend bool operator==(const WifiSsid& a, const WifiSsid& b) { return a.view() == b.view(); }
};

// One visible network on one interface.
struct WifiNetwork {
    std::string name;          // the SSID as text, shown to the user
    std::string profile_name;  // the saved Windows profile; empty without one
    Guid interface_guid;
    std::uint32_t signal_quality = 0;
    WifiSsid ssid;
    std::uint32_t auth_algorithm = 0;
    std::uint32_t cipher_algorithm = 0;
    bool security_enabled = false;
    bool connected = false;
    bool connectable = false;
};

// One available-network entry as the system hands it over, before any rule is applied.
struct WlanEntryFacts {
    std::uint32_t bss_type = 0;  // 1 infrastructure
    std::uint32_t ssid_length = 0;
    std::array<std::uint8_t, 32> ssid{};
    std::u16string profile_name;  // the whole fixed field; cut at its first zero unit here
    std::uint32_t signal_quality = 0;
    std::uint32_t auth_algorithm = 0;
    std::uint32_t cipher_algorithm = 0;
    bool security_enabled = false;
    std::uint32_t flags = 0;  // bit 0x1: connected
    bool connectable = false;
};

// The network an entry describes, or nothing for a hidden SSID, an over-long one or a network
// that is not an infrastructure one.
std::optional<WifiNetwork> wifi_network_from_entry(const WlanEntryFacts& entry,
                                                   const Guid& interface_guid);

// Orders the list for the panel: the connected, saved, connectable or stronger copy of a network
// seen twice survives, then connected first, strongest next, then by lowercase name.
void arrange_wifi_networks(std::vector<WifiNetwork>& networks);

// Whether the panel offers an action on the row.
bool wifi_network_connectable(const WifiNetwork& network);

// Whether the list shows the network (same interface, profile and SSID) as connected.
bool network_connected_in(const std::vector<WifiNetwork>& networks, const WifiNetwork& network);

// What a temporary profile says about security, for the combinations it can describe.
struct WifiSecurity {
    const char* authentication;
    const char* encryption;
};
std::optional<WifiSecurity> wifi_security_for(const WifiNetwork& network);

// Two uppercase hexadecimal digits for each SSID byte.
std::string ssid_hex(const WifiSsid& ssid);

// The name a temporary profile gets: the network's name when it reads as a name, else the SSID
// in hexadecimal.
std::string temporary_profile_name(const WifiNetwork& network);

// Appends the text with the five XML special characters escaped, so no name or key can change
// the structure of the document it is written into.
void append_xml_escaped(SecretBuffer& out, std::string_view text);

// A temporary profile: the name the connection will report (unescaped) and the profile
// document. Nothing when the network's security cannot be described or the key does not fit it.
struct TemporaryProfile {
    std::string name;
    SecretBuffer xml;
};
std::optional<TemporaryProfile> build_temporary_profile(const WifiNetwork& network,
                                                        const SecretBuffer& key);

// UTF-8 text as zero-terminated UTF-16 code units (native byte order) in a wiped buffer; each
// ill-formed sequence becomes U+FFFD.
SecretBuffer utf16z_secret(std::string_view utf8);

// What one wait for a WLAN notification listens for.
enum class WlanWaitMode { Scan, Connection };

struct WlanWait {
    WlanWaitMode mode = WlanWaitMode::Scan;
    std::optional<std::string> expected_profile;  // absent: waiting for a disconnection
    Guid interface_guid;
    Sender<bool> outcome;  // capacity one
};

// One notification as the system delivers it.
struct WlanNotice {
    std::uint32_t source = 0;  // 8: the auto-configuration module
    std::uint32_t code = 0;
    Guid interface_guid;
    std::span<const std::uint8_t> data;  // may be empty
};

inline constexpr std::uint32_t kWlanSourceAcm = 8;
inline constexpr std::uint32_t kAcmScanComplete = 7;
inline constexpr std::uint32_t kAcmScanFail = 8;
inline constexpr std::uint32_t kAcmConnectionComplete = 10;
inline constexpr std::uint32_t kAcmDisconnected = 21;
// The connection data: a 32-bit mode, 256 UTF-16 units of profile name, the SSID (36 bytes),
// BSS type, security flag, reason code, flags, then the profile document.
inline constexpr std::size_t kConnectionDataMinSize = 568;
inline constexpr std::size_t kConnectionReasonOffset = 560;

// The outcome the notice settles for the wait, or nothing when it does not concern it.
std::optional<bool> wlan_notice_outcome(const WlanWait& wait, const WlanNotice& notice);

// Hands the notice's outcome to the waiter without ever blocking the caller; a second outcome
// or one for a waiter that has gone is dropped.
void deliver_wlan_notice(WlanWait& wait, const WlanNotice& notice);

// The waits that notifications may still reach. The system's callback receives a token, not a
// pointer: a callback that arrives after its wait was removed finds nothing, and one already in
// flight holds its own reference, so the wait outlives it.
class WlanWaitTable {
  public:
    std::uintptr_t add(std::shared_ptr<WlanWait> wait);
    void remove(std::uintptr_t token);
    void deliver(std::uintptr_t token, const WlanNotice& notice);

  private:
    std::mutex mutex_;
    std::uintptr_t next_ = 1;
    std::unordered_map<std::uintptr_t, std::shared_ptr<WlanWait>> waits_;
};

}  // namespace vellora::quick_devices
