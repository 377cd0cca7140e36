#pragma once
// The rules behind the Wi-Fi and Bluetooth tiles: how the machine's radios fold into one state
// per kind, and which radios a switch asks and what their answers add up to.

#include <cstdint>
#include <vector>

namespace vellora::quick_devices {

// RadioKind values the tiles use.
enum class RadioKind : std::int32_t { wifi = 1, bluetooth = 3 };

// RadioState and RadioAccessStatus values.
inline constexpr std::int32_t kRadioOn = 1;
inline constexpr std::int32_t kRadioOff = 2;
inline constexpr std::int32_t kRadioAccessAllowed = 1;

// One state per kind: 0 off, 1 on, 2 no usable radio of that kind.
struct RadioStates {
    std::uint8_t wifi = 2;
    std::uint8_t bluetooth = 2;
    friend bool operator==(const RadioStates&, const RadioStates&) = default;
};

// A radio counts only while it is on or off; a disabled or unknown one is left alone.
bool radio_usable(std::int32_t state) noexcept;

// One usable radio as read.
struct RadioReading {
    std::int32_t state = 0;
    std::int32_t kind = 0;
};

// Folds the radios in order: the first of a kind sets its state, any further one can only turn
// it on (one radio on means the kind is on). Readings of unusable radios are skipped.
RadioStates fold_radio_states(const std::vector<RadioReading>& radios);

// Whether a switch may touch the radios at all under this access status.
bool radio_switch_allowed(std::int32_t access_status) noexcept;

// Whether a switch of `kind` asks this radio: the same kind and usable (a radio already in the
// wanted state is still asked).
bool radio_switch_target(const RadioReading& radio, RadioKind kind) noexcept;

// The state a switch asks for.
std::int32_t wanted_radio_state(bool on) noexcept;

// A switch succeeded when any asked radio answered Allowed.
bool radio_switch_succeeded(const std::vector<std::int32_t>& answers) noexcept;

}  // namespace vellora::quick_devices
