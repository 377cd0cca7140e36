#pragma once
// The night light through the registry value Windows keeps it in. The quick-controls panel calls
// these from its worker threads; each call opens what it needs and closes it again.

#include <cstdint>
#include <span>
#include <vector>

#include "base/error.hpp"
#include "quick_devices/night_light.hpp"

namespace vellora::quick_devices {

// The "Data" value under the current user's cloud-store cache entry for blue-light reduction,
// and the system clock.
class RegistryNightLightStore final : public NightLightStore {
  public:
    Result<std::vector<std::uint8_t>> read_value() override;
    Result<void> write_value(std::span<const std::uint8_t> bytes) override;
    NightLightClockReadings clock_readings() override;
};

// The current state; unknown on any failure.
NightLightState read_night_light();

// 0 off, 1 on, 2 unknown: what the panel's night-light tile shows.
std::uint8_t night_light_enabled();

// True when the light is confirmed to be `on` afterwards.
bool set_night_light(bool on);

}  // namespace vellora::quick_devices
