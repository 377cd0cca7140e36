/*
 * Works out volume levels, their notices and the order of the output list, without touching any
 * device. The wheel and percentage functions both pass through clamp_volume_level, so their
 * results stay within 0..1 and 0..100.
 */
#include "quick_devices/volume.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "base/unicode_case.hpp"

namespace vellora::quick_devices {

float clamp_volume_level(float level) {
    // NaN needs its own test: it compares false with everything and would fall through to the
    // return below.
    if (std::isnan(level) || level < 0.0F) {
        return 0.0F;
    }
    return level > 1.0F ? 1.0F : level;
}

float wheel_volume_level(float current, std::int32_t wheel_delta) {
    const std::int32_t notches = wheel_delta / 120;  // truncates toward zero
    // From 0.5, a delta of -300 is -2 notches and gives 0.42.
    return clamp_volume_level(current + static_cast<float>(notches) * 0.04F);
}

int volume_percent(float level) {
    // In single precision, like the level itself: 0.005F reads as half a percent, not just under.
    return static_cast<int>(std::lround(clamp_volume_level(level) * 100.0F));
}

std::string volume_notice(float level) {
    return "音量 " + std::to_string(volume_percent(level)) + "%";
}

std::string mute_notice(bool muted) {
    return muted ? "已静音" : "已取消静音";
}

void arrange_output_devices(std::vector<OutputDevice>& devices,
                            const std::optional<std::string>& default_id) {
    for (OutputDevice& d : devices) {
        d.is_default = default_id.has_value() && d.id == *default_id;
    }
    if (devices.size() < 2) {
        return;
    }
    // Each name is lowercased once here, not again in every comparison.
    std::vector<std::pair<std::string, OutputDevice>> keyed;
    keyed.reserve(devices.size());
    for (OutputDevice& d : devices) {
        // The key is a finished temporary before emplace_back moves the device, so the name is
        // still intact when read.
        keyed.emplace_back(unicode_lower(d.name), std::move(d));
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        devices[i] = std::move(keyed[i].second);
    }
}

}  // namespace vellora::quick_devices
