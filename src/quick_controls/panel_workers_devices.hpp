#pragma once
// What the panel's device workers decide, apart from the calls themselves: how the readings fold
// into one device snapshot, how a list page's rows come together, and which reply and text each
// switch or connection attempt ends with. The system's calls sit behind DeviceServices, so every
// rule here runs natively against a scripted stand-in.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "appearance/settings_records.hpp"
#include "base/error.hpp"
#include "base/secret_buffer.hpp"
#include "quick_controls/panel_model.hpp"
#include "quick_devices/bluetooth.hpp"
#include "quick_devices/radios.hpp"
#include "quick_devices/volume.hpp"
#include "quick_devices/wifi.hpp"

namespace vellora::quick_controls {

inline constexpr const char* kWifiConnectedText = "已连接。";
inline constexpr const char* kWifiConnectFailedText = "连接未完成，请检查密码和网络信号后重试。";
inline constexpr const char* kOutputSwitchedText = "已切换声音输出。";

// A radio access request the UI thread issued; a worker waits for the system's answer.
class RadioAccessRequest {
  public:
    virtual ~RadioAccessRequest() = default;
    // The RadioAccessStatus the system answered (time-limited).
    virtual Result<std::int32_t> await() = 0;
};

// A Bluetooth connection attempt's ending: its text and, when the device stays connected
// through an object the caller must keep, that object (released, the connection goes).
struct BluetoothConnectReply {
    std::string text;
    std::shared_ptr<void> connection;
};

// The device and catalogue calls the workers make. Every call but `request_radio_access` blocks
// and runs on a worker thread; several workers may call at once.
class DeviceServices {
  public:
    virtual ~DeviceServices() = default;

    virtual Result<quick_devices::RadioStates> read_radio_states() = 0;
    // Issued on the calling (UI) thread; none when the request could not be made.
    virtual std::unique_ptr<RadioAccessRequest> request_radio_access() = 0;
    virtual Result<bool> set_radio_state(quick_devices::RadioKind kind, bool on,
                                         std::int32_t access_status) = 0;

    virtual Result<quick_devices::VolumeState> read_master_volume() = 0;
    virtual Result<void> toggle_master_mute() = 0;

    // 0 off, 1 on, 2 unknown.
    virtual std::uint8_t read_night_light() = 0;
    // True when the light is confirmed to be `on` afterwards.
    virtual bool set_night_light(bool on) = 0;

    virtual std::optional<std::string> connected_wifi_name() = 0;
    virtual std::vector<quick_devices::WifiNetwork> list_wifi_networks(bool scan) = 0;
    virtual bool connect_wifi_network(const quick_devices::WifiNetwork& network,
                                      const SecretBuffer& key) = 0;

    virtual std::vector<quick_devices::BluetoothRow> list_bluetooth_devices() = 0;
    virtual Result<BluetoothConnectReply> connect_bluetooth_device(
        const quick_devices::BluetoothRow& row) = 0;

    virtual Result<std::vector<quick_devices::OutputDevice>> list_output_devices() = 0;
    virtual Result<bool> set_default_output_device(const std::string& id) = 0;

    // The installed apps that run in the background; none when the catalogue could not be read.
    virtual std::optional<std::vector<appearance::App>> running_catalog_apps() = 0;
};

// Radios, volume, night light, and the connected network's name only while the Wi-Fi radio is
// on. A failed radio read shows both radios as absent; a failed volume read leaves the level at
// 0 and the mute flag unknown.
DeviceStatus device_refresh(DeviceServices& devices);

// Flips the mute flag and reads the level back (mute unknown when that read fails).
action_result::Mute mute_toggle(DeviceServices& devices);

// Switches the light to the opposite of what the tile showed and reads it back. An unknown state
// shown before counts as off, so the click asks for on.
action_result::NightLight night_light_toggle(DeviceServices& devices, std::uint8_t shown_before);

// The radio kind a tile bit switches: 0x1 Wi-Fi, 0x2 Bluetooth; none for any other bit.
std::optional<quick_devices::RadioKind> radio_kind_for_bit(std::uint32_t bit) noexcept;

// Waits for the access the UI thread asked for (a missing or failed request is access not
// granted) and switches the kind's radios to the opposite of `shown`. Claims success only when a
// radio took the new state.
action_result::Outcome radio_toggle(DeviceServices& devices, RadioAccessRequest* access,
                                    std::uint32_t bit, std::uint8_t shown, QuickPage page);

// Keeps the outputs' order but moves the default one to the front.
void put_default_output_first(std::vector<quick_devices::OutputDevice>& outputs);

// The rows of a list page. Wi-Fi and Bluetooth read the radios first (absent both when the read
// fails) and list nothing while their radio is off; outputs and apps leave the radios unread.
// None for a page without a list and when the app catalogue could not be read.
std::optional<action_result::List> list_page_rows(DeviceServices& devices, QuickPage page);

// Carries out the row's action. The password is wiped before this returns, whatever happened;
// an app row has no action (none).
std::optional<ActionResult> device_action(DeviceServices& devices, QuickPage page,
                                          const PanelRow& row, SecretBuffer& password);

}  // namespace vellora::quick_controls
