#pragma once
// The master volume, the mute switch and the default output through Core Audio. Every call needs
// COM initialised on the calling thread, opens what it needs and releases it before returning
// (except open_endpoint_volume, whose result the caller owns).

#include <windows.h>
#include <endpointvolume.h>
#include <mmdeviceapi.h>

#include <optional>
#include <string>
#include <vector>

#include "base/com_win.hpp"
#include "base/error.hpp"
#include "quick_devices/volume.hpp"

namespace vellora::quick_devices {

// The endpoint volume of the default output (render, multimedia role).
Result<ComPtr<IAudioEndpointVolume>> open_endpoint_volume();

// Sets the clamped level on an endpoint volume the caller holds.
Result<void> set_endpoint_volume(IAudioEndpointVolume* volume, float level);
// Sets the clamped level on the default output.
Result<void> set_master_volume(float level);
// The default output's level and mute flag; either read failing fails the whole read.
Result<VolumeState> read_master_volume();
// Flips the default output's mute flag.
Result<void> toggle_master_mute();

// The id of the default output; nothing on any failure.
std::optional<std::string> default_output_device_id(IMMDeviceEnumerator* devices);

// The active outputs, named, with the default marked and ordered by name.
Result<std::vector<OutputDevice>> list_output_devices();

// Makes the endpoint the default output (console and multimedia roles). True when it is (now) the
// default; false when it is not active or the switch was not confirmed. Blocks up to ~320 ms:
// call it on a worker.
Result<bool> set_default_output_device(const std::string& id);

}  // namespace vellora::quick_devices
