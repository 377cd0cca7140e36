#pragma once
// Bluetooth devices through the Windows Runtime: the list of devices the user can act on, and
// pairing and connecting one of them (waking a paired audio device through Core Audio). Every
// call blocks and belongs on a worker thread in the multithreaded apartment; every wait on the
// system is time-limited, and a wait that runs out is a failure.

#include <windows.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/com_win.hpp"
#include "base/error.hpp"
#include "platform/win/bluetooth_abi_win.hpp"
#include "platform/win/device_enumeration_abi_win.hpp"
#include "platform/win/winrt_win.hpp"
#include "quick_devices/bluetooth.hpp"

namespace vellora::quick_devices {

// One device row with the system's device object, kept for pairing.
struct BluetoothEntry : BluetoothRow {
    ComPtr<platform::devices_abi::IDeviceInformation> device_information;
};

using DeviceQueryOperation =
    platform::winrt::IAsyncOperation<platform::devices_abi::IDeviceInformationCollection*>;

// A running device query and whether it looks for Low Energy devices.
struct BluetoothQuery {
    bool low_energy = false;
    ComPtr<DeviceQueryOperation> operation;
};

// The list of devices to show; never fails (a failed or unfinished query adds nothing). Takes
// up to about ten seconds.
std::vector<BluetoothEntry> list_bluetooth_devices();

// Starts the query of index 0 (classic) or 1 (Low Energy) with its device selector, asking for
// the connection state, the container and the pairing ability; nothing when the selector could
// not be fetched or the query not started.
std::optional<BluetoothQuery> start_bluetooth_query(
    std::size_t index, const Result<platform::winrt::Hstring>& selector);

// The selector of the classic (0) or Low Energy (1) devices.
Result<platform::winrt::Hstring> bluetooth_selector(std::size_t index);

// A Low Energy connection kept up by a GATT session; closing it drops the connection.
using GattSession = ComPtr<platform::bluetooth_abi::IGattSession>;

// The ending of a connection attempt: its text, and the session when a Low Energy device was
// connected through a new one (the caller keeps it).
struct BluetoothConnection {
    std::string text;
    GattSession session;
};

// Pairs (when needed) and connects the device. Up to about ten seconds of polling after the
// device was fetched (twelve for Low Energy), plus the pairing itself.
Result<BluetoothConnection> connect_bluetooth_device(const BluetoothEntry& entry);

// Asks an audio endpoint of the container (render, active or unplugged) for a one-shot
// reconnect through kernel streaming; true when one took the request. An all-zero container is
// false at once. Needs COM on the calling thread.
Result<bool> reconnect_bluetooth_audio(const Guid& container);

// Stops maintaining the connection and closes the session; failures are ignored.
void close_gatt_session(GattSession session);

// Limits of the waits the list and the connection make on the system.
inline constexpr std::chrono::seconds kBluetoothFetchLimit{15};
inline constexpr std::chrono::minutes kBluetoothPairingLimit{2};

// A time-limited wait's failure as an error value (a timeout is ERROR_TIMEOUT).
Error async_wait_error(const platform::winrt::AsyncWait& wait);

// Converts between the system's GUIDs and the portable ones.
Guid from_windows_guid(const GUID& id) noexcept;

// The list of property names a query asks for, as the system's iterable of strings.
Result<ComPtr<platform::devices_abi::IStringIterable>> string_iterable(
    const std::vector<std::string>& names);

}  // namespace vellora::quick_devices
