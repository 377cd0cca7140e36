#pragma once
// The devices the quick-controls panel drives: volume and mute, the default output device, night
// light, Wi-Fi networks (with temporary profiles for password entry), Bluetooth devices and the
// radios. Each operation blocks and runs on a worker; the panel keeps the reply in a job slot.
//
// The module's code lands here as it is built; this header names its namespace.

namespace vellora::quick_devices {}  // namespace vellora::quick_devices
