#pragma once
// The rules behind the Bluetooth list and the connect button: which devices a user can act on,
// how the classic and Low Energy results merge into one ordered list, and the steps of a
// connection attempt with the text each ending shows. The steps run over a small backend so the
// whole sequence, deadlines included, is decided here and only carried out by the system side.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.hpp"
#include "base/error.hpp"
#include "base/guid.hpp"

namespace vellora::quick_devices {

// One device row as the list shows it (the system's device object stays on the system side).
struct BluetoothRow {
    std::string name;
    std::string id;
    Guid container_id;  // all zero when the device reports none
    bool paired = false;
    bool connected = false;
    bool low_energy = false;
    friend bool operator==(const BluetoothRow&, const BluetoothRow&) = default;
};

// What could be read of one found device; an empty optional is a value that could not be read.
struct BluetoothDeviceFacts {
    std::optional<std::string> name;
    bool has_pairing = false;
    std::optional<bool> paired;
    std::optional<bool> can_pair;
    std::optional<std::string> id;
    std::optional<bool> connected;
    std::optional<Guid> container_id;
    bool low_energy = false;
};

// The properties each device query asks for besides the defaults, in this order.
inline constexpr std::string_view kIsConnectedProperty = "System.Devices.Aep.IsConnected";
inline constexpr std::string_view kContainerIdProperty = "System.Devices.Aep.ContainerId";
inline constexpr std::string_view kCanPairProperty = "System.Devices.Aep.CanPair";

// The shared time the two device queries get, and how often a running one is looked at.
inline constexpr std::chrono::seconds kBluetoothQueryLimit{10};
inline constexpr std::chrono::milliseconds kBluetoothQueryPoll{50};

// The state of a running asynchronous request as the attempt polls it.
enum class RequestState { started, completed, ended_otherwise };

// Waits for one device query until the deadline the two queries share, looking at it every
// `poll`: true when it completed; false when it ended otherwise, its state could not be read or
// it still runs at the deadline (the caller then cancels it and it adds nothing).
bool await_device_query(const std::function<Result<RequestState>()>& state, Clock& clock,
                        Instant deadline, Duration poll = kBluetoothQueryPoll);

// True when the text holds nothing but white space (Unicode White_Space, so a name of
// ideographic spaces counts as blank too).
bool is_blank_name(std::string_view text);

bool is_zero_guid(const Guid& id) noexcept;

// The row a found device becomes, or nothing when it is not one to list: no pairing
// information, a blank name, unpaired without being able to pair, or no readable id.
std::optional<BluetoothRow> bluetooth_row(const BluetoothDeviceFacts& facts);

// The rows to show, as indexes into `rows` in display order: connected first, then paired, then
// by lowercase name. A device found by both queries appears once: rows with the same non-zero
// container are one device, rows without a container are one device when their ids match; the
// kept row is the first after ordering with classic before Low Energy among equals.
std::vector<std::size_t> bluetooth_list_order(const std::vector<BluetoothRow>& rows);

// How a connection attempt ends when nothing unexpected failed.
enum class ConnectOutcome {
    pairing_cancelled,
    pairing_failed,
    connected,
    reconnect_pending,     // classic: asked to reconnect, the device has not come yet
    wake_on_device,        // classic: no audio endpoint took the reconnect request
    no_response,           // Low Energy: no session, or none active, in time
    device_must_initiate,  // Low Energy: the session cannot hold a connection
};

// The text the panel shows for an ending.
std::string_view connect_outcome_text(ConnectOutcome outcome);

// The text the panel shows when the attempt failed with an error.
inline constexpr std::string_view kConnectFailedText = "操作未完成，请检查设备后重试。";

struct ConnectReport {
    ConnectOutcome outcome = ConnectOutcome::pairing_failed;
    // The Low Energy session stays open and goes to the caller.
    bool keeps_session = false;
    std::string_view text() const { return connect_outcome_text(outcome); }
    friend bool operator==(const ConnectReport&, const ConnectReport&) = default;
};

// What a pairing result status means for the attempt.
enum class PairingStep { proceed, cancelled, failed };
PairingStep pairing_step(std::int32_t status) noexcept;

// DevicePairingResultStatus values the attempt tells apart.
inline constexpr std::int32_t kPairingPaired = 0;
inline constexpr std::int32_t kPairingAlreadyPaired = 3;
inline constexpr std::int32_t kPairingCanceled = 14;

// The system calls of a connection attempt. Each failure is the failing call's error; waits on
// the system's asynchronous operations are the backend's own and always time-limited.
class BluetoothConnectBackend {
  public:
    virtual ~BluetoothConnectBackend() = default;
    // Pairs the device; the pairing result's status.
    virtual Result<std::int32_t> pair() = 0;
    // Fetches the classic device; true when it is connected.
    virtual Result<bool> open_classic() = 0;
    // Reads the fetched classic device's connection again.
    virtual Result<bool> classic_connected() = 0;
    // Asks an audio endpoint of the container to reconnect; true when one took the request.
    virtual Result<bool> reconnect_audio(const Guid& container) = 0;
    // Fetches the Low Energy device; true when it is connected.
    virtual Result<bool> open_low_energy() = 0;
    // Starts creating a GATT session for the fetched Low Energy device.
    virtual Result<void> request_session() = 0;
    virtual Result<RequestState> session_request_state() = 0;
    virtual void cancel_session_request() = 0;
    // Takes the created session; true when it can maintain a connection.
    virtual Result<bool> take_session() = 0;
    virtual Result<void> maintain_session() = 0;
    // True when the session is active.
    virtual Result<bool> session_active() = 0;
    // Closes the session taken, if any.
    virtual void close_session() = 0;
};

// How long and how often the attempt waits on the device.
struct ConnectTiming {
    Duration session_limit = std::chrono::seconds(12);
    Duration session_request_poll = std::chrono::milliseconds(100);
    Duration session_status_poll = std::chrono::milliseconds(250);
    int classic_checks = 20;
    Duration classic_check_pause = std::chrono::milliseconds(500);
};

// Pairs the device when it is not paired, then connects it the classic or the Low Energy way.
Result<ConnectReport> run_bluetooth_connect(const BluetoothRow& row,
                                            BluetoothConnectBackend& backend, Clock& clock,
                                            const ConnectTiming& timing = {});

}  // namespace vellora::quick_devices
