#pragma once
// The blocking half of the panel's jobs. The panel opens a slot under the starter's rule and
// hands the sending end here; each call starts a detached worker that owns the sender and its
// input and answers at most once (nothing when its thread apartment could not be set up, which
// the panel sees as a closed channel). The product's workers call the device, catalogue and
// lighting services; tests substitute their own.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/channel.hpp"
#include "base/json.hpp"
#include "base/secret_buffer.hpp"
#include "lighting/auth/login.hpp"
#include "lighting/client.hpp"
#include "lighting/lamp_jobs.hpp"
#include "lighting/records.hpp"
#include "quick_controls/lighting_page_model.hpp"
#include "quick_controls/panel_model.hpp"

namespace vellora::quick_controls {

class PanelWorkers {
  public:
    virtual ~PanelWorkers() = default;

    // Radios, volume, night light, and the connected network's name while Wi-Fi is on.
    virtual void run_device_refresh(Sender<DeviceStatus> reply) = 0;
    // The rows of a list page (Wi-Fi, Bluetooth, Audio, Background).
    virtual void run_list_job(QuickPage page, Sender<ActionResult> reply) = 0;

    // Device actions on the action slot.
    // `bit` is the tile's QuickControls bit (0x1 Wi-Fi, 0x2 Bluetooth); `shown` its radio state
    // as shown (0 off, 1 on). The radio access request is made on the calling (UI) thread and
    // awaited on the worker.
    virtual void run_radio_toggle(std::uint32_t bit, std::uint8_t shown, QuickPage page,
                                  Sender<ActionResult> reply) = 0;
    virtual void run_mute_toggle(Sender<ActionResult> reply) = 0;
    virtual void run_night_light_toggle(std::uint8_t shown_before, Sender<ActionResult> reply) = 0;
    // Connects the row's network (with the moved-in password, wiped whatever the outcome),
    // Bluetooth device or output; an app row has no action.
    virtual void run_device_action(QuickPage page, PanelRow row, SecretBuffer password,
                                   Sender<ActionResult> reply) = 0;

    // Lighting jobs over the page's shared client.
    virtual void run_lamp_read(LampJobArgument argument, Sender<lighting::LampResult> reply) = 0;
    virtual void run_lamp_refresh(LampJobArgument argument, Sender<ActionResult> reply) = 0;
    virtual void run_lamp_power(LampJobArgument argument, std::uint8_t requested,
                                Sender<ActionResult> reply) = 0;
    virtual void run_lamp_list(std::shared_ptr<lighting::SharedLightingClient> client,
                               std::optional<lighting::LampState> current,
                               Sender<ActionResult> reply) = 0;
    virtual void run_seat_sensing(LampJobArgument argument, bool on,
                                  Sender<ActionResult> reply) = 0;
    virtual void run_set_property(LampJobArgument argument, std::string name, json::Value value,
                                  Sender<ActionResult> reply) = 0;
    virtual void run_apply_recipe(LampJobArgument argument, lighting::Recipe recipe,
                                  Sender<ActionResult> reply) = 0;
    // A QR login on its own worker; none when the lighting folder is unknown or no worker ran.
    virtual std::optional<lighting::QrLoginHandle> start_qr_login() = 0;

    // "account.dat" in the lighting folder is a regular file.
    virtual bool lighting_account_saved() = 0;
    virtual std::uint64_t refresh_controller(lighting::LampController& controller, bool force) = 0;
    virtual ControllerSource controller_source() = 0;
    virtual std::optional<std::filesystem::path> lighting_folder() = 0;
    virtual void cancel_recipe_run(std::string_view lamp_id) = 0;
};

}  // namespace vellora::quick_controls
