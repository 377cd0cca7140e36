/*
 * Turns the panel's current rows and the lighting page's lamp into one JSON object. A single pass
 * over the rows sorts them by the kind each variant holds, and the lamp helpers add their part
 * when the object is built. Row numbers in the report are zero-based positions in `panel.rows`, so
 * they mean something only for the list shown at that moment.
 */
#include "quick_controls/quick_state_report.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "quick_controls/panel_rows.hpp"

namespace vellora::quick_controls {

namespace {

json::Value index_value(std::size_t i) {
    return json::Value::number_u64(static_cast<std::uint64_t>(i));
}

// Online here takes more than a lamp and a client: the lamp must hold a boolean "on" value and
// also describe "on" as writable. A lamp that reports its switch but doesn't let it be set counts
// as offline.
bool lamp_online(const LightReportFacts& light) {
    if (light.current_lamp == nullptr || !light.client) {
        return false;
    }
    const lighting::LampState& lamp = *light.current_lamp;
    const auto value = lamp.values.find("on");
    const auto property = lamp.properties.find("on");
    return value != lamp.values.end() && value->second.is_bool() &&
           property != lamp.properties.end() && property->second.writable;
}

// Null means no current lamp; a lamp without values still gives an object.
json::Value lamp_values(const LightReportFacts& light) {
    if (light.current_lamp == nullptr) {
        return json::Value::null();
    }
    std::vector<json::Member> members;
    for (const auto& [name, value] : light.current_lamp->values) {
        members.emplace_back(name, value);
    }
    return json::Value::object(std::move(members));
}

}  // namespace

json::Value report_quick_state(const QuickControlsPanel& panel, const LightReportFacts& light) {
    std::size_t connected = 0;
    json::Value audio_default = json::Value::null();
    std::vector<json::Value> password_rows;
    std::vector<json::Value> bluetooth_rows;
    for (std::size_t i = 0; i < panel.rows.size(); ++i) {
        const PanelRow& row = panel.rows[i];
        if (row_in_use(row)) {
            ++connected;
        }
        if (const auto* n = std::get_if<quick_devices::WifiNetwork>(&row)) {
            if (network_needs_password(*n)) {
                password_rows.push_back(index_value(i));
            }
        } else if (const auto* b = std::get_if<quick_devices::BluetoothRow>(&row)) {
            // One [paired, connected] pair per Bluetooth row, in list order and without its index.
            bluetooth_rows.push_back(json::Value::array(
                {json::Value::boolean(b->paired), json::Value::boolean(b->connected)}));
        } else if (const auto* o = std::get_if<quick_devices::OutputDevice>(&row)) {
            // The first default output wins; a later row also marked default doesn't replace it.
            // Null remains when no row is the default.
            if (o->is_default && audio_default.is_null()) {
                audio_default = index_value(i);
            }
        }
    }
    // The typed password itself stays out of the report: `password_filled` says only that the
    // Wi-Fi page's text isn't empty.
    return json::Value::object({
        {"audio_default", std::move(audio_default)},
        {"bluetooth_rows", json::Value::array(std::move(bluetooth_rows))},
        {"connected", json::Value::number_u64(connected)},
        {"devices", json::Value::number_u64(panel.rows.size())},
        {"light", lamp_values(light)},
        {"light_online", json::Value::boolean(lamp_online(light))},
        {"message", panel.status ? json::Value::string(*panel.status) : json::Value::null()},
        {"password_field_visible", json::Value::boolean(row_needs_password(panel))},
        {"password_filled",
         json::Value::boolean(panel.page == QuickPage::Wifi && !panel.text.empty())},
        {"pending", json::Value::boolean(panel.action.busy())},
        {"wifi_password_rows", json::Value::array(std::move(password_rows))},
    });
}

}  // namespace vellora::quick_controls
