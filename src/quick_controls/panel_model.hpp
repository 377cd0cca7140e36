#pragma once
// The quick-controls panel's state. One record serves both forms: the popup the dock opens above
// its system area and the panel the settings window hosts on its lighting page. Only the UI
// thread touches it; workers reach it through the job slots' one-shot channels.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "appearance/settings_records.hpp"
#include "base/channel.hpp"
#include "base/clock.hpp"
#include "base/geometry.hpp"
#include "base/secret_buffer.hpp"
#include "lighting/auth/login.hpp"
#include "lighting/discovery/lamp_listing.hpp"
#include "lighting/lamp_jobs.hpp"
#include "lighting/recipes/recipe_runs.hpp"
#include "quick_controls/lighting_page_model.hpp"
#include "quick_controls/panel_regions.hpp"
#include "quick_controls/quick_page.hpp"
#include "quick_devices/bluetooth.hpp"
#include "quick_devices/volume.hpp"
#include "quick_devices/wifi.hpp"

namespace vellora::quick_controls {

// Device bytes: 0 off / no, 1 on / yes, 2 unknown (or, for a radio, absent).
inline constexpr std::uint8_t kStateOff = 0;
inline constexpr std::uint8_t kStateOn = 1;
inline constexpr std::uint8_t kStateUnknown = 2;

// The device snapshot the panel shows. The dock keeps the last one and hands it to the next
// panel, so a panel opens with real values before its own refresh has answered.
struct DeviceStatus {
    std::optional<std::string> wifi_name;  // bytes of the SSID; none when unknown or radio off
    float volume = 0.0F;                   // 0..1
    std::uint8_t muted = kStateUnknown;
    std::uint8_t wifi_radio = kStateUnknown;
    std::uint8_t bluetooth_radio = kStateUnknown;
    std::uint8_t refreshed = 0;  // 1 when a device refresh produced the record
    std::uint8_t night_light = kStateUnknown;
    friend bool operator==(const DeviceStatus&, const DeviceStatus&) = default;
};

// What a hosted panel starts from: nothing is known yet, and nothing was refreshed.
DeviceStatus hosted_device_status() noexcept;

// Where the panel lives.
namespace panel_host {
// A popup of its own, placed from the anchor and the work area.
struct Popup {
    friend bool operator==(const Popup&, const Popup&) = default;
};
// A child window inside the settings window: the area it may use (DIPs of the host window), the
// host window and the host's scale.
struct Hosted {
    float x0 = 0;
    float y0 = 0;
    float x1 = 0;
    float y1 = 0;
    std::uintptr_t parent_window = 0;
    float scale = 1;
    friend bool operator==(const Hosted&, const Hosted&) = default;
};
}  // namespace panel_host
using PanelHost = std::variant<panel_host::Popup, panel_host::Hosted>;

inline bool is_hosted(const PanelHost& host) noexcept {
    return std::holds_alternative<panel_host::Hosted>(host);
}

// One row of a list page: a Wi-Fi network, a Bluetooth device, a sound output or a resident app.
using PanelRow = std::variant<quick_devices::WifiNetwork, quick_devices::BluetoothRow,
                              quick_devices::OutputDevice, appearance::App>;

// The one reply of a job in the action slot.
namespace action_result {
struct NightLight {
    std::uint8_t state = kStateUnknown;  // as read back
    bool switched = false;
};
struct Mute {
    float volume = 0.0F;
    std::uint8_t muted = kStateUnknown;
};
// The radios were not read when `wifi_radio` is kRadiosNotRead.
inline constexpr std::uint8_t kRadiosNotRead = 0xFF;
struct List {
    QuickPage page = QuickPage::Overview;
    std::uint8_t wifi_radio = kRadiosNotRead;
    std::uint8_t bluetooth_radio = kStateUnknown;
    std::vector<PanelRow> rows;
};
struct Outcome {
    QuickPage page = QuickPage::Overview;
    bool succeeded = false;
    std::string message;
};
struct BluetoothOutcome {
    std::string message;
    // What keeps the device connected (a Low Energy session), when anything does: the panel
    // holds it under the device key until the next one for that key or until it closes. Opaque
    // here so the portable side can carry the system's object.
    std::shared_ptr<void> connection;
    std::string device_key;
};
struct LampUpdate {
    lighting::LampResult lamp;
};
struct LampPower {
    std::uint8_t requested = kStateUnknown;
    lighting::LampResult lamp;
};
struct LampList {
    Result<lighting::LampListing> listing;
};
struct RecipeApplied {
    lighting::RecipeOutcome outcome;
};
}  // namespace action_result
using ActionResult =
    std::variant<action_result::NightLight, action_result::Mute, action_result::List,
                 action_result::Outcome, action_result::BluetoothOutcome, action_result::LampUpdate,
                 action_result::LampPower, action_result::LampList, action_result::RecipeApplied>;

// How often the panel refreshes what it shows while it is open.
inline constexpr Duration kPeriodicRefresh = std::chrono::milliseconds(1500);

// The lamp power request: a click asks for on or off, the reply settles it back to none.
inline constexpr std::uint8_t kNoPowerRequest = 2;

// The size the panel was last laid out at and the scale its window draws with.
struct PanelFrame {
    double width = 336;
    double height = 0;
    double fit = 1;    // hosted: how much the panel was enlarged or shrunk to its area
    double scale = 1;  // pixels per panel DIP
    friend bool operator==(const PanelFrame&, const PanelFrame&) = default;
};

struct RowClick {
    std::size_t row = 0;
    Instant at{};
};

struct QuickControlsPanel {
    // Window and placement.
    PanelFrame frame;
    PixelPoint anchor;
    PixelRect work_area;
    PanelHost host;

    // Text entry. The buffer wipes itself on every clear, shrink and release; it is shared by
    // the Wi-Fi password box and the lighting page's HEX field.
    bool focus_held = false;
    std::uintptr_t focus_return_window = 0;  // the foreground window before entry began
    SecretBuffer text;
    bool show_password = false;
    bool caret_visible = true;
    Instant caret_phase{};

    // Job slots: one outstanding job each.
    JobSlot<ActionResult> action;
    JobSlot<DeviceStatus> device_refresh;
    JobSlot<lighting::LampResult> lamp_read;
    JobSlot<lighting::LoginEvent> qr_login;

    // Pointer: grab offsets of the slider and of the volume drag; the drag on the volume lasts
    // while the endpoint volume is held.
    float slider_grab = 0;
    bool endpoint_volume_held = false;
    float volume_grab = 0;

    // Times.
    Instant next_refresh{};
    Instant last_tick{};
    std::optional<Instant> lamp_read_back{};

    // What the last paint recorded, and the regions under the pointer, pressed and dragged.
    std::vector<PanelHitRegion> regions;
    std::optional<PanelHitRegion> hovered;
    std::optional<PanelHitRegion> pressed;
    std::optional<PanelHitRegion> dragged;

    // Switch knob positions (0..1) by control key.
    std::map<std::uint32_t, float> knobs;

    std::optional<std::string> status;

    // Emphasis of the volume slider and the three Dock sliders, 0..1.
    std::array<float, 4> slider_emphasis{};

    // The current list page's rows; the selection is checked against them before use.
    std::vector<PanelRow> rows;
    std::optional<std::size_t> selected;
    std::size_t list_scroll = 0;  // first visible row
    std::optional<RowClick> last_row_click;

    DeviceStatus devices;
    // The panel set the volume, or a mute reply arrived, since the running refresh started: that
    // refresh's volume and mute are stale.
    bool volume_touched = false;

    // Settings.
    appearance::Controls controls;
    QuickControlsMasks masks;
    std::uint8_t lamp_power_request = kNoPowerRequest;
    QuickPage page = QuickPage::Overview;

    LightingPage lighting;
};

// The record a new panel starts as: masks from the preferences, no rows, no jobs, the first
// periodic refresh 1.5 s from `now`.
QuickControlsPanel new_quick_controls_panel(QuickPage page, const appearance::Preferences& prefs,
                                            const appearance::Controls& controls, PanelHost host,
                                            PixelPoint anchor, const PixelRect& work_area,
                                            const DeviceStatus& devices, Instant now);

// Page changes empty the rows and everything that points into them.
void change_quick_page(QuickControlsPanel& panel, QuickPage page);

// The selected row when the selection still points into the list.
const PanelRow* selected_row(const QuickControlsPanel& panel) noexcept;

}  // namespace vellora::quick_controls
