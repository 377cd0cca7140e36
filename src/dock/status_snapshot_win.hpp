#pragma once
// Reading what the system area shows besides the clock: the input language of the focused
// window, whether the speakers are muted and what kind of network is connected. Every read falls
// back quietly (no letter, not muted, no network or "other" network) when the system cannot
// tell; COM must be initialised on the calling thread.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "dock/status_snapshot.hpp"
#include "shell/scan_result.hpp"

namespace vellora::dock {

// The letter of the focused window's input language.
std::string_view read_input_letter();

// Whether the default speakers (render endpoint, multimedia role) are muted; false when unknown.
bool read_default_endpoint_muted();

// 0 no connected profile, 1 Wi-Fi, 2 other.
std::uint8_t read_network_state();

shell::StatusSnapshot read_status_snapshot(const SYSTEMTIME& local_time);
shell::StatusSnapshot read_status_snapshot_now();

}  // namespace vellora::dock
