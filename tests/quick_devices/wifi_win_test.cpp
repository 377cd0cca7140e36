/*
 * Checks the Windows side of the Wi-Fi code against the real system headers and calls.
 * Compile-time checks tie the portable offsets to the SDK structure, and a hand-filled
 * notification is passed to the callback to follow it from context pointer through the shared wait
 * table to the channel. The remaining cases call the system with an interface that does not exist,
 * or run under Wine alone, so the machine's own connection stays as it was.
 */
#include "quick_devices/wifi_win.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "platform/win/wine_compat_win.hpp"

namespace vellora::quick_devices {
namespace {

// The portable reading of connection data assumes the SDK's layout.
static_assert(offsetof(WLAN_CONNECTION_NOTIFICATION_DATA, strProfileName) == 4);
static_assert(offsetof(WLAN_CONNECTION_NOTIFICATION_DATA, wlanReasonCode) ==
              kConnectionReasonOffset);
// The profile XML starts where the fixed fields end, so data of the minimum size already holds the
// name and the reason.
static_assert(offsetof(WLAN_CONNECTION_NOTIFICATION_DATA, strProfileXml) == kConnectionDataMinSize);

const GUID kNoSuchInterface = {
    0x5e1f0c2a, 0x9d3b, 0x4c7e, {0xa1, 0x52, 0x6b, 0x0f, 0x3d, 0x88, 0x14, 0xc9}};

// The first three fields are copied as numbers and the last eight as bytes, so both forms compare
// equal for the same interface.
Guid guid_of(const GUID& g) {
    Guid out{g.Data1, g.Data2, g.Data3, {}};
    std::memcpy(out.data4.data(), g.Data4, 8);
    return out;
}

TEST(WifiNative, CallbackHandsTheSystemsNotificationToItsWait) {
    auto [sender, receiver] = make_channel<bool>(1);
    auto wait = std::make_shared<WlanWait>();
    wait->mode = WlanWaitMode::Connection;
    wait->expected_profile = "Home";
    wait->interface_guid = guid_of(kNoSuchInterface);
    wait->outcome = std::move(sender);
    // The table is shared by the whole process, so the wait has to be removed again at the end of
    // the test. With the local reference dropped next, the table alone keeps it alive.
    const std::uintptr_t token = wlan_waits().add(wait);
    wait.reset();

    WLAN_CONNECTION_NOTIFICATION_DATA connection{};
    // Five units cover the four letters and the terminating zero.
    std::memcpy(connection.strProfileName, L"Home", 5 * sizeof(wchar_t));
    connection.wlanReasonCode = 0;
    WLAN_NOTIFICATION_DATA data{};
    data.NotificationSource = WLAN_NOTIFICATION_SOURCE_ACM;
    data.NotificationCode = wlan_notification_acm_connection_complete;
    data.InterfaceGuid = kNoSuchInterface;
    data.dwDataSize = sizeof connection;
    data.pData = &connection;

    // Calls the service might make that must be ignored without harm.
    wlan_notification_callback(nullptr, reinterpret_cast<PVOID>(token));
    wlan_notification_callback(&data, nullptr);
    wlan_notification_callback(&data, reinterpret_cast<PVOID>(token + 1000));
    // Keeps the size of the full data but points to nothing, so the pointer has to be checked as
    // well as the size.
    WLAN_NOTIFICATION_DATA empty = data;
    empty.pData = nullptr;
    wlan_notification_callback(&empty, reinterpret_cast<PVOID>(token));
    bool joined = false;
    // None of the four calls may settle the wait: no notification, no context, an unknown token
    // and missing data. An outcome here would also fill the slot and hide the real one below.
    EXPECT_EQ(receiver.try_recv(joined), RecvStatus::Empty);

    wlan_notification_callback(&data, reinterpret_cast<PVOID>(token));
    EXPECT_EQ(receiver.try_recv(joined), RecvStatus::Value);
    EXPECT_TRUE(joined);
    wlan_waits().remove(token);
    wlan_notification_callback(&data, reinterpret_cast<PVOID>(token));  // late: ignored
}

TEST(WifiNative, OperationsOnAnAbsentInterfaceFailWithoutHarm) {
    const std::vector<WifiNetwork> seen = list_wifi_networks(true);
    if (platform::running_under_wine()) {
        EXPECT_TRUE(seen.empty());
        EXPECT_EQ(connected_wifi_name(), std::nullopt);
    }
    for (const WifiNetwork& n : seen) {
        EXPECT_GE(n.ssid.length, 1U);
        EXPECT_LE(n.ssid.length, 32U);
    }

    // An interface that does not exist: the system refuses at once, nothing is waited for.
    WifiNetwork ghost;
    ghost.name = "Vellora test";
    ghost.ssid.length = 4;
    std::memcpy(ghost.ssid.bytes.data(), "vtst", 4);
    ghost.interface_guid = guid_of(kNoSuchInterface);
    // This security and an eight-character key are accepted when a profile is built, so the
    // refusal has to come from the missing interface.
    ghost.auth_algorithm = kAuthRsnaPsk;
    ghost.cipher_algorithm = kCipherCcmp;
    ghost.security_enabled = true;
    ghost.connectable = true;
    EXPECT_FALSE(connect_wifi_network(ghost, SecretBuffer(std::string_view("password"))));
    // The same row is tried in three states: new with a key, saved without one, and connected.
    // None may report success.
    ghost.profile_name = "Vellora test";
    EXPECT_FALSE(connect_wifi_network(ghost, SecretBuffer()));
    ghost.connected = true;
    EXPECT_FALSE(connect_wifi_network(ghost, SecretBuffer()));
}

TEST(WifiNative, CheckWithoutWirelessReportsNoSavedNetwork) {
    // The check switches the real connection: it runs only where no adapter can exist.
    if (!platform::running_under_wine()) {
        GTEST_SKIP() << "the check would change this machine's Wi-Fi connection";
    }
    // Sorted keys fix the order of the two members, so the whole text can be compared.
    EXPECT_EQ(json::to_compact(verify_saved_wifi(), json::KeyOrder::Sorted),
              std::string(R"({"passed":false,"reason":")") + kNoSavedWifiReason + "\"}");
}

}  // namespace
}  // namespace vellora::quick_devices
