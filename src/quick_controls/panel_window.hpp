#pragma once
// The decisions behind the panel's Windows form: the popup's colour, the lighting page a new
// panel starts with, what the layout needs to know of that page, the clipboard's text as the
// panel takes it, and the wheel's notches.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "base/channel.hpp"
#include "base/secret_buffer.hpp"
#include "graphics/color.hpp"
#include "lighting/client.hpp"
#include "lighting/records.hpp"
#include "quick_controls/lighting_page_model.hpp"
#include "quick_controls/panel_input.hpp"
#include "quick_controls/panel_layout.hpp"
#include "quick_controls/panel_model.hpp"

namespace vellora::quick_controls {

// The popup's colour (red in the low byte): light 0x88FDFAF8; dark the dock style's background
// text with its alpha replaced by 0x84, or 0x841E1916 when that text is no colour.
graphics::PackedColor quick_panel_background(bool light, std::string_view style_background);

// The detail tab a lamp opens on: White without a lamp or in white mode with a writable
// temperature, else Color with a writable colour, else Scenes or White by the lamp's modes.
std::uint8_t initial_lighting_tab(const lighting::LampState* lamp) noexcept;

// The lighting page a new panel starts with: the saved lamps, one controller each, the saved
// current lamp, the client; without saved lighting it has no lamps.
LightingPage initial_lighting_page(const std::optional<lighting::Saved>& saved,
                                   std::shared_ptr<lighting::SharedLightingClient> client,
                                   const ControllerSource& controllers);

LightingLayoutFacts lighting_layout_facts(const LightingPage& page) noexcept;

// The clipboard's UTF-16 text as UTF-8: up to the first NUL and at most 512 units, unpaired
// surrogates as U+FFFD. It may be a password, so it goes straight into a self-wiping buffer
// sized up front: no intermediate copy is made.
inline constexpr std::size_t kClipboardUnitsMax = 512;
SecretBuffer clipboard_text_to_utf8(const char16_t* units, std::size_t count);

inline constexpr const char* kProcessingText = "正在处理…";

// What a device action's worker is handed.
struct DeviceActionStart {
    QuickPage page = QuickPage::Overview;
    PanelRow row;
    SecretBuffer password;
    Sender<ActionResult> reply;
};

// Opens the action slot for the selected row when it can be acted on (an app row never is):
// the typed password moves out of the panel into the start (the panel keeps an empty buffer),
// text entry ends and the panel says it is working. None when nothing may start; the panel is
// then left as it was.
std::optional<DeviceActionStart> begin_device_action(QuickControlsPanel& panel,
                                                     PanelInputHost& host);

// The radio state a tile switch flips: Wi-Fi for bit 0x1, Bluetooth for 0x2; none for other
// bits or a radio whose state is not known.
std::optional<std::uint8_t> radio_toggle_state(const DeviceStatus& devices,
                                               std::uint32_t bit) noexcept;

// Wheel delta to whole notches, truncated toward zero.
std::int32_t wheel_notches(std::int32_t delta) noexcept;

}  // namespace vellora::quick_controls
