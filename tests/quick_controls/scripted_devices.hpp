/*
 * Answers device calls from public fields so that panel code can be tested without hardware. Each
 * call goes through note, which counts it by name, and calls whose arguments matter also store
 * them in a list or field of their own. Worker threads may call in at the same time, so a mutex
 * guards the call counts and most of the stored arguments. Most answers are read without it, so a
 * test sets them before the work starts and looks at the records once it has finished.
 */
#pragma once
// A stand-in for the panel's device services: each answer is a field the test sets, and every
// call and what it was asked is recorded.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "quick_controls/panel_workers_devices.hpp"

namespace vellora::quick_controls::testing {

// Builds a secured network with no profile and no connection, the kind that asks for a password.
// The name doubles as the SSID bytes, and the copy stops at the end of the fixed array.
inline quick_devices::WifiNetwork network(const std::string& name) {
    quick_devices::WifiNetwork n;
    n.name = name;
    n.ssid.length = static_cast<std::uint32_t>(name.size());
    for (std::size_t i = 0; i < name.size() && i < n.ssid.bytes.size(); ++i) {
        n.ssid.bytes[i] = static_cast<std::uint8_t>(name[i]);
    }
    n.auth_algorithm = quick_devices::kAuthRsnaPsk;
    n.cipher_algorithm = quick_devices::kCipherCcmp;
    n.security_enabled = true;
    n.connectable = true;
    return n;
}

// Paired, so connecting to it needs no pairing step; the remaining fields keep their defaults.
inline quick_devices::BluetoothRow bluetooth_row(const std::string& name, const std::string& id) {
    quick_devices::BluetoothRow row;
    row.name = name;
    row.id = id;
    row.paired = true;
    return row;
}

class ScriptedAccess final : public RadioAccessRequest {
  public:
    explicit ScriptedAccess(Result<std::int32_t> answer) : answer_(std::move(answer)) {}
    Result<std::int32_t> await() override {
        awaited = true;
        // Returns a copy, so waiting again gives the same answer.
        return answer_;
    }
    bool awaited = false;

  private:
    Result<std::int32_t> answer_;
};

class ScriptedDevices final : public DeviceServices {
  public:
    struct RadioAsk {
        quick_devices::RadioKind kind;
        bool on;
        // The status handed to set_radio_state, kept so a test can check that the answer of the
        // access request really arrived there.
        std::int32_t access;
    };

    Result<quick_devices::RadioStates> radios = quick_devices::RadioStates{1, 1};
    // Three situations in one field: empty makes request_radio_access return null, an error makes
    // await fail, and a number is the status that await returns.
    std::optional<Result<std::int32_t>> access = Result<std::int32_t>(std::int32_t{1});
    Result<bool> radio_set = true;
    Result<quick_devices::VolumeState> volume = quick_devices::VolumeState{0.5F, false};
    // 0 is off and 1 is on. A value above 1 stands for an unknown state, in which set_night_light
    // refuses to switch.
    std::uint8_t night = 0;
    bool night_switch_works = true;
    std::optional<std::string> wifi_name;
    std::vector<quick_devices::WifiNetwork> networks;
    std::vector<quick_devices::BluetoothRow> bluetooth;
    Result<BluetoothConnectReply> bluetooth_reply = BluetoothConnectReply{"已连接。", nullptr};
    Result<std::vector<quick_devices::OutputDevice>> outputs =
        std::vector<quick_devices::OutputDevice>{};
    // An empty optional means that the list could not be had, which differs from the default, a
    // list without apps.
    std::optional<std::vector<appearance::App>> apps = std::vector<appearance::App>{};
    // Shared by connect_wifi_network and set_default_output_device.
    bool actions_work = true;

    // What was asked.
    std::multiset<std::string> calls;
    std::vector<RadioAsk> radio_asked;
    std::vector<bool> night_asked;
    std::vector<bool> scans;
    std::string key_seen;
    // Lets a test check which thread asked for radio access.
    std::thread::id access_thread;

    Result<quick_devices::RadioStates> read_radio_states() override {
        note("read_radio_states");
        return radios;
    }
    std::unique_ptr<RadioAccessRequest> request_radio_access() override {
        note("request_radio_access");
        access_thread = std::this_thread::get_id();
        if (!access) {
            return nullptr;
        }
        return std::make_unique<ScriptedAccess>(*access);
    }
    Result<bool> set_radio_state(quick_devices::RadioKind kind, bool on,
                                 std::int32_t access_status) override {
        note("set_radio_state");
        // Taken only after note has returned: note locks the same mutex, and std::mutex must not
        // be locked twice by one thread.
        std::lock_guard lock(mutex_);
        radio_asked.push_back({kind, on, access_status});
        return radio_set;
    }
    Result<quick_devices::VolumeState> read_master_volume() override {
        note("read_master_volume");
        return volume;
    }
    Result<void> toggle_master_mute() override {
        note("toggle_master_mute");
        return {};
    }
    std::uint8_t read_night_light() override {
        note("read_night_light");
        return night;
    }
    bool set_night_light(bool on) override {
        note("set_night_light");
        std::lock_guard lock(mutex_);
        // Recorded before the refusal below, so a failed switch still shows what was asked.
        night_asked.push_back(on);
        if (!night_switch_works || night > 1) {
            return false;
        }
        // Later reads see the new state, as they would after a real switch.
        night = on ? 1 : 0;
        return true;
    }
    std::optional<std::string> connected_wifi_name() override {
        note("connected_wifi_name");
        return wifi_name;
    }
    std::vector<quick_devices::WifiNetwork> list_wifi_networks(bool scan) override {
        note("list_wifi_networks");
        std::lock_guard lock(mutex_);
        scans.push_back(scan);
        return networks;
    }
    bool connect_wifi_network(const quick_devices::WifiNetwork&, const SecretBuffer& key) override {
        note("connect_wifi_network");
        std::lock_guard lock(mutex_);
        // A copy of its own, because the view points into the caller's buffer.
        key_seen = std::string(key.view());
        return actions_work;
    }
    std::vector<quick_devices::BluetoothRow> list_bluetooth_devices() override {
        note("list_bluetooth_devices");
        return bluetooth;
    }
    Result<BluetoothConnectReply> connect_bluetooth_device(
        const quick_devices::BluetoothRow&) override {
        note("connect_bluetooth_device");
        return bluetooth_reply;
    }
    Result<std::vector<quick_devices::OutputDevice>> list_output_devices() override {
        note("list_output_devices");
        return outputs;
    }
    Result<bool> set_default_output_device(const std::string&) override {
        note("set_default_output_device");
        return actions_work;
    }
    std::optional<std::vector<appearance::App>> running_catalog_apps() override {
        note("running_catalog_apps");
        return apps;
    }

  private:
    void note(const char* call) {
        std::lock_guard lock(mutex_);
        calls.insert(call);
    }
    std::mutex mutex_;
};

}  // namespace vellora::quick_controls::testing
