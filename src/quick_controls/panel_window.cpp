/*
 * Supplies the decisions and conversions behind the panel's window: its background colour, the
 * lighting page it opens with, pasted text, radio states and wheel steps. Most functions here work
 * from their arguments alone. begin_device_action is the exception: it claims the panel's action
 * slot, takes the typed password and changes the status, then returns what the worker needs.
 */
#include "quick_controls/panel_window.hpp"

#include <array>
#include <utility>

#include "appearance/color.hpp"
#include "quick_controls/panel_jobs.hpp"
#include "quick_controls/panel_rows.hpp"

namespace vellora::quick_controls {

// The light theme ignores the style's colour. In the dark one the parsed colour keeps its low 24
// bits and has its top byte replaced: 0xFF102030 becomes 0x84102030. Text that does not parse
// falls back to a fixed dark colour with the same 0x84.
graphics::PackedColor quick_panel_background(bool light, std::string_view style_background) {
    if (light) {
        return graphics::pack_rgba(0xF8, 0xFA, 0xFD, 0x88);
    }
    const auto parsed = appearance::parse_color(style_background);
    if (!parsed) {
        return graphics::pack_rgba(0x16, 0x19, 0x1E, 0x84);
    }
    return (*parsed & 0x00FFFFFFU) | (graphics::PackedColor{0x84} << 24);
}

// The order of the tests decides. White mode wins only if the colour temperature can be written;
// next comes a writable colour. Scenes needs an unreadable temperature and a readable mode with
// choices, and everything else, a missing lamp included, gives White.
std::uint8_t initial_lighting_tab(const lighting::LampState* lamp) noexcept {
    constexpr auto kColor = static_cast<std::uint8_t>(LightingTab::Color);
    constexpr auto kWhite = static_cast<std::uint8_t>(LightingTab::White);
    constexpr auto kScenes = static_cast<std::uint8_t>(LightingTab::Scenes);
    if (lamp == nullptr) {
        return kWhite;
    }
    const auto mode_value = lamp->values.find("current-color-mode");
    const bool white_mode = mode_value != lamp->values.end() &&
                            mode_value->second.as_int<std::uint32_t>() == std::uint32_t{2};
    if (white_mode && writable_property(*lamp, "color-temperature") != nullptr) {
        return kWhite;
    }
    if (writable_property(*lamp, "color") != nullptr) {
        return kColor;
    }
    const auto temperature = lamp->properties.find("color-temperature");
    const bool temperature_readable =
        temperature != lamp->properties.end() && temperature->second.readable;
    const auto mode = lamp->properties.find("mode");
    if (!temperature_readable && mode != lamp->properties.end() && mode->second.readable) {
        return mode->second.choices.empty() ? kWhite : kScenes;
    }
    return kWhite;
}

LightingPage initial_lighting_page(const std::optional<lighting::Saved>& saved,
                                   std::shared_ptr<lighting::SharedLightingClient> client,
                                   const ControllerSource& controllers) {
    LightingPage page;
    page.client = std::move(client);
    if (saved) {
        page.devices = saved->devices;
        page.lamp = saved->snapshot;
        for (const lighting::Device& device : saved->devices) {
            LampControllerRef controller =
                controllers ? controllers(device, &saved->snapshot) : nullptr;
            // Devices without a controller are left out, so positions in controllers need not
            // match those in devices; match them by device id.
            if (controller) {
                page.controllers.push_back({std::move(controller), 0});
            }
        }
    }
    // Chosen after the snapshot is stored, because the tab depends on the lamp's values.
    page.tab = initial_lighting_tab(page.lamp ? &*page.lamp : nullptr);
    return page;
}

LightingLayoutFacts lighting_layout_facts(const LightingPage& page) noexcept {
    return LightingLayoutFacts{page.login.has_value(), page.devices.size(), page.detail,
                               page.lamp.has_value()};
}

SecretBuffer clipboard_text_to_utf8(const char16_t* units, std::size_t count) {
    SecretBuffer out;
    if (units == nullptr) {
        return out;
    }
    std::size_t n = 0;
    // Stops at the first zero unit, at count or at the cap, whichever comes first, so the text
    // need not be terminated.
    while (n < count && n < kClipboardUnitsMax && units[n] != 0) {
        ++n;
    }
    // Three bytes per unit covers every case (a surrogate pair takes four bytes for two units),
    // so the buffer never moves while it fills.
    out.reserve(n * 3);
    for (std::size_t i = 0; i < n; ++i) {
        char32_t cp = units[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600,
            // and the second unit is skipped.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (char32_t{units[i + 1]} - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A half without its partner, also one cut off at the end of the counted text, becomes
            // the replacement character, since UTF-8 cannot encode surrogates.
            cp = 0xFFFD;
        }
        std::array<std::uint8_t, 4> bytes{};
        std::size_t len = 0;
        if (cp < 0x80) {
            bytes[len++] = static_cast<std::uint8_t>(cp);
        } else if (cp < 0x800) {
            bytes[len++] = static_cast<std::uint8_t>(0xC0 | (cp >> 6));
            bytes[len++] = static_cast<std::uint8_t>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            bytes[len++] = static_cast<std::uint8_t>(0xE0 | (cp >> 12));
            bytes[len++] = static_cast<std::uint8_t>(0x80 | ((cp >> 6) & 0x3F));
            bytes[len++] = static_cast<std::uint8_t>(0x80 | (cp & 0x3F));
        } else {
            bytes[len++] = static_cast<std::uint8_t>(0xF0 | (cp >> 18));
            bytes[len++] = static_cast<std::uint8_t>(0x80 | ((cp >> 12) & 0x3F));
            bytes[len++] = static_cast<std::uint8_t>(0x80 | ((cp >> 6) & 0x3F));
            bytes[len++] = static_cast<std::uint8_t>(0x80 | (cp & 0x3F));
        }
        out.append(bytes.data(), len);
        // Pasted text may be a password, so the scratch bytes are wiped after each character.
        secure_zero(bytes.data(), bytes.size());
    }
    return out;
}

std::optional<DeviceActionStart> begin_device_action(QuickControlsPanel& panel,
                                                     PanelInputHost& host) {
    const PanelRow* row = selected_row(panel);
    if (row == nullptr || std::holds_alternative<appearance::App>(*row) || !row_actionable(*row) ||
        panel.action.busy()) {
        return std::nullopt;
    }
    // Copied because row points at the panel's own data, while the worker needs a row that
    // outlives later list changes.
    PanelRow chosen = *row;
    auto reply = open_action_job(panel, JobStarter::device_action);
    if (!reply) {
        return std::nullopt;
    }
    // Taken only once the slot is open, so a refused start leaves the typed password where it is.
    SecretBuffer password = hand_over_password(panel, host);
    panel.status = std::string(kProcessingText);
    return DeviceActionStart{panel.page, std::move(chosen), std::move(password), std::move(*reply)};
}

std::optional<std::uint8_t> radio_toggle_state(const DeviceStatus& devices,
                                               std::uint32_t bit) noexcept {
    // A bit other than these two stays unknown and gives no state, just like a radio that has not
    // been read.
    std::uint8_t state = kStateUnknown;
    if (bit == kWifiTileBit) {
        state = devices.wifi_radio;
    } else if (bit == kBluetoothTileBit) {
        state = devices.bluetooth_radio;
    }
    if (state == kStateUnknown) {
        return std::nullopt;
    }
    return state;
}

// Division truncates toward zero, so partial steps are dropped in both directions: 240 gives 2,
// while 119 and -119 give 0.
std::int32_t wheel_notches(std::int32_t delta) noexcept {
    return delta / 120;
}

}  // namespace vellora::quick_controls
