#pragma once
// What the panel reads from its list rows: which Wi-Fi networks ask for a password and which
// rows stand for something already in use.

#include "quick_controls/panel_model.hpp"
#include "quick_devices/wifi.hpp"

namespace vellora::quick_controls {

// Security on, with a pre-shared-key scheme a temporary profile can describe.
bool key_scheme_supported(const quick_devices::WifiNetwork& network) noexcept;

// A network the panel can join only with a typed key: not connected, connectable, no saved
// profile, security on, and a pre-shared-key scheme a temporary profile can describe. Open
// networks never ask.
bool network_needs_password(const quick_devices::WifiNetwork& network) noexcept;

// The selected row (when the selection is still valid) needs a password.
bool row_needs_password(const QuickControlsPanel& panel) noexcept;

// A connected network, a connected Bluetooth device or the default output.
bool row_in_use(const PanelRow& row) noexcept;

// The primary button acts on the row: an app always, anything else when it is not already in
// use and, for a network, when the program can join it.
bool row_actionable(const PanelRow& row) noexcept;

}  // namespace vellora::quick_controls
