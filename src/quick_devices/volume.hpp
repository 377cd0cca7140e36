#pragma once
// The rules behind the master volume and the output list: how a wheel turn moves the level, how
// the level reads as a percentage, and how the outputs are named, marked and ordered.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vellora::quick_devices {

// The master volume of the default output.
struct VolumeState {
    float level = 0.0F;  // the endpoint's scalar level, 0..1
    bool muted = false;
};

// One active audio output.
struct OutputDevice {
    std::string id;  // the endpoint id, the key for switching
    std::string name;
    bool is_default = false;
    friend bool operator==(const OutputDevice&, const OutputDevice&) = default;
};

// The name an output gets when its friendly name cannot be read.
inline constexpr const char* kUnnamedOutput = "音频设备";

// The level the endpoint accepts: below 0 becomes 0, above 1 becomes 1 (NaN becomes 0, so a
// broken reading never reaches the device).
float clamp_volume_level(float level);

// The level after a wheel turn of `delta` (120 a notch, partial notches dropped) from `current`:
// 0.04 a notch, clamped to 0..1.
float wheel_volume_level(float current, std::int32_t wheel_delta);

// The level as a whole percentage, half away from zero.
int volume_percent(float level);

// The dock's notice after a volume change: "音量 37%".
std::string volume_notice(float level);

// The dock's notice after a mute toggle.
std::string mute_notice(bool muted);

// Marks the entry whose id equals `default_id` byte for byte (none without a default) and orders
// the list by the lowercase name, keeping the enumeration order among equal names.
void arrange_output_devices(std::vector<OutputDevice>& devices,
                            const std::optional<std::string>& default_id);

}  // namespace vellora::quick_devices
