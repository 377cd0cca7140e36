/*
 * Answers yes-or-no questions about a list row by testing which type the PanelRow variant holds.
 * The password checks build on one another, from a network's security scheme up to the selected
 * row. Nothing is cached, so an answer holds only while the row stays unchanged.
 */
#include "quick_controls/panel_rows.hpp"

namespace vellora::quick_controls {

bool key_scheme_supported(const quick_devices::WifiNetwork& network) noexcept {
    return network.security_enabled && quick_devices::wifi_security_for(network).has_value();
}

bool network_needs_password(const quick_devices::WifiNetwork& network) noexcept {
    return !network.connected && network.connectable && network.profile_name.empty() &&
           key_scheme_supported(network);
}

bool row_needs_password(const QuickControlsPanel& panel) noexcept {
    const PanelRow* row = selected_row(panel);
    if (row == nullptr) {
        return false;
    }
    // Null for a row of another type, which therefore never asks for a password.
    const auto* network = std::get_if<quick_devices::WifiNetwork>(row);
    return network != nullptr && network_needs_password(*network);
}

bool row_in_use(const PanelRow& row) noexcept {
    if (const auto* n = std::get_if<quick_devices::WifiNetwork>(&row)) {
        return n->connected;
    }
    if (const auto* b = std::get_if<quick_devices::BluetoothRow>(&row)) {
        return b->connected;
    }
    if (const auto* o = std::get_if<quick_devices::OutputDevice>(&row)) {
        return o->is_default;
    }
    // Other row types have no in-use state, which makes row_actionable true for them.
    return false;
}

bool row_actionable(const PanelRow& row) noexcept {
    if (const auto* n = std::get_if<quick_devices::WifiNetwork>(&row)) {
        return !n->connected && quick_devices::wifi_network_connectable(*n);
    }
    return !row_in_use(row);
}

}  // namespace vellora::quick_controls
