#include "quick_controls/panel_rows.hpp"

namespace vellora::quick_controls {

namespace {

bool supported_key_scheme(const quick_devices::WifiNetwork& n) noexcept {
    using namespace quick_devices;
    const bool psk = n.auth_algorithm == kAuthWpaPsk || n.auth_algorithm == kAuthRsnaPsk;
    if (psk) {
        return n.cipher_algorithm == kCipherTkip || n.cipher_algorithm == kCipherCcmp;
    }
    return n.auth_algorithm == kAuthWpa3Sae && n.cipher_algorithm == kCipherCcmp;
}

}  // namespace

bool network_needs_password(const quick_devices::WifiNetwork& network) noexcept {
    return !network.connected && network.connectable && network.profile_name.empty() &&
           network.security_enabled && supported_key_scheme(network);
}

bool row_needs_password(const QuickControlsPanel& panel) noexcept {
    const PanelRow* row = selected_row(panel);
    if (row == nullptr) {
        return false;
    }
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
    return false;
}

}  // namespace vellora::quick_controls
