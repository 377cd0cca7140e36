#pragma once
// The Wi-Fi and Bluetooth radios through the Windows Runtime: read, access requested, switched.
// Every call blocks and belongs on a worker thread in the multithreaded apartment; every wait
// on the system is time-limited, and a wait that runs out is a failure.

#include <chrono>
#include <cstdint>

#include "base/error.hpp"
#include "quick_devices/radios.hpp"

namespace vellora::quick_devices {

inline constexpr std::chrono::seconds kRadioListLimit{10};
inline constexpr std::chrono::seconds kRadioSwitchLimit{10};
// Asking for access may show the user a prompt.
inline constexpr std::chrono::minutes kRadioAccessLimit{2};

// The state of each kind; a failed read of a radio's state or kind fails the whole read.
Result<RadioStates> read_radio_states();

// Asks for the right to switch radios; the RadioAccessStatus the system answers.
Result<std::int32_t> request_radio_access();

// Switches every usable radio of the kind on or off; true when any accepted. With an access
// status other than Allowed nothing is touched and the answer is false.
Result<bool> set_radio_state(RadioKind kind, bool on, std::int32_t access_status);

}  // namespace vellora::quick_devices
