#pragma once
// The portable half of the panel's tick: which job may start, how every reply lands in the
// panel, the knob and emphasis animations and the caret. Workers, the cursor and the window stay
// behind PanelTickPort, so the whole decision path runs on a manual clock in tests.

#include <cstdint>
#include <memory>
#include <optional>

#include "base/channel.hpp"
#include "base/clock.hpp"
#include "base/error.hpp"
#include "quick_controls/lighting_page_model.hpp"
#include "quick_controls/panel_input.hpp"
#include "quick_controls/panel_model.hpp"

namespace vellora::quick_controls {

// Workers and window upkeep the tick asks for. Each `run_*` starts one detached worker that owns
// the sending end and answers once; the portable side has already decided that it may start.
class PanelTickPort {
  public:
    virtual ~PanelTickPort() = default;

    virtual void run_device_refresh(Sender<DeviceStatus> reply) = 0;
    virtual void run_list_job(QuickPage page, Sender<ActionResult> reply) = 0;
    virtual void run_lamp_read(LampJobArgument argument, Sender<lighting::LampResult> reply) = 0;
    virtual void run_lamp_refresh(LampJobArgument argument, Sender<ActionResult> reply) = 0;
    virtual void run_lamp_power(LampJobArgument argument, std::uint8_t requested,
                                Sender<ActionResult> reply) = 0;
    virtual void run_lamp_list(std::shared_ptr<lighting::SharedLightingClient> client,
                               std::optional<lighting::LampState> current,
                               Sender<ActionResult> reply) = 0;

    // "account.dat" in the lighting folder is a regular file (not a directory or a link).
    virtual bool lighting_account_saved() = 0;
    virtual std::uint64_t refresh_controller(lighting::LampController& controller, bool force) = 0;
    virtual ControllerSource controller_source() = 0;

    virtual void end_text_entry() = 0;
    virtual Result<void> relayout() = 0;
    // Decodes the QR image's bytes for the panel's render target into `image.bitmap`.
    virtual bool decode_qr_image(QrImage& image) = 0;
};

// --- Starters ---
// Each opens its slot under the slot's rule and hands the worker its input. True when a worker
// was asked to start.
bool start_device_refresh(QuickControlsPanel& panel, PanelTickPort& port);
bool start_lamp_read(QuickControlsPanel& panel, PanelTickPort& port);
bool start_lamp_refresh(QuickControlsPanel& panel, PanelTickPort& port);
bool start_lamp_list_refresh(QuickControlsPanel& panel, PanelTickPort& port);
// Sends the pending power request; it stays pending (the lighting page keeps the newest click)
// until the reply settles it.
bool start_lamp_power(QuickControlsPanel& panel, PanelTickPort& port);

// Reloads what the current page shows (only while the action slot is free).
void refresh_quick_controls(QuickControlsPanel& panel, PanelTickPort& port, Instant now);

// --- Replies ---
inline constexpr const char* kRadioSwitchedText = "已更新开关。";
inline constexpr const char* kDeviceActionFailedText = "操作未完成，请检查设备状态。";
inline constexpr const char* kQrImageFailedText = "无法显示二维码，请重新获取。";

// The radio switch worker's reply: a failure never claims the switch was updated.
action_result::Outcome radio_toggle_outcome(QuickPage page, bool switched);

// Applies one action reply. A relayout error ends the tick with it.
Result<void> apply_action_result(QuickControlsPanel& panel, ActionResult reply, PanelTickPort& port,
                                 Instant now);

// Applies the QR login's events that have arrived. True when any did (repaint).
Result<bool> take_login_events(QuickControlsPanel& panel, PanelTickPort& port);

// Watches the lamp controllers the page shows: a changed counter repaints, and the detail view
// of the current lamp takes the controller's snapshot (its values, error or syncing state).
// True when any counter changed.
bool watch_lamp_controllers(QuickControlsPanel& panel, PanelTickPort& port, Instant now);

// Pointer upkeep while nothing is dragged and no volume drag runs: a hover outside the panel and
// a press with the button up and nothing hovered are stale. True when anything was cleared.
bool settle_hover_and_press(QuickControlsPanel& panel, bool cursor_inside, bool left_button_down);

// The pointer as the tick polls it.
struct PointerFacts {
    bool panel_has_capture = false;
    bool cursor_inside = false;
    bool left_button_down = false;  // queued or asynchronous state
    PixelPoint cursor;
};

// Dock controls a slider drag produced on this tick: live while the drag goes on, final when it
// ended (the dock saves those).
struct TickControls {
    appearance::Controls controls;
    bool final = false;
    friend bool operator==(const TickControls&, const TickControls&) = default;
};

// Carries on the volume and slider drags while the pointer is outside the window, where the
// window hears no mouse messages, and ends them once the capture is lost.
std::optional<TickControls> continue_drags(QuickControlsPanel& panel, PanelInputHost& host,
                                           const PointerFacts& pointer);

// --- Animations ---
// Moves every knob and slider emphasis toward its target over `dt` seconds (clamped to
// 0.001..0.05). True when any value changed.
bool animate_panel(QuickControlsPanel& panel, double dt);
// The knob's target (0 or 1); none for a key that has no switch.
std::optional<float> knob_target(const QuickControlsPanel& panel, std::uint32_t key);
// True when the caret's visibility changed.
bool update_caret(QuickControlsPanel& panel, Instant now);
inline constexpr Duration kCaretPhase = std::chrono::milliseconds(520);

// What the portable tick asks of its caller.
struct TickEffect {
    bool repaint = false;
    friend bool operator==(const TickEffect&, const TickEffect&) = default;
};

// Steps of the tick after the pointer upkeep: the lamp controllers, animations, caret, the device
// refresh and lamp read replies, the login events, the action reply, the pending power request, the
// read-back and the periodic refresh.
Result<TickEffect> tick_quick_controls_jobs(QuickControlsPanel& panel, PanelTickPort& port,
                                            Instant now);

}  // namespace vellora::quick_controls
