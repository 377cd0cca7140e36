/*
 * Advances the panel by one tick on a clock handed in from outside: it animates, collects what
 * workers have sent back, then starts whatever work is due. tick_quick_controls_jobs drives this,
 * and its order matters, because replies must land before new jobs are considered. Starters open a
 * slot first and give its sender to the port. Device refreshes and lamp reads have slots of their
 * own, while the other jobs share panel.action, so a busy action slot holds back page reloads.
 * Replies from that slot pass through apply_action_result, which updates the panel and often asks
 * for a reload. Pointer upkeep is separate and is not called by the tick function.
 */
#include "quick_controls/panel_tick.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "quick_controls/lighting_page.hpp"
#include "quick_controls/panel_jobs.hpp"
#include "quick_controls/quick_page.hpp"

namespace vellora::quick_controls {

namespace {

bool is_lighting_or_overview(QuickPage page) noexcept {
    return page == QuickPage::Overview || page == QuickPage::Lighting;
}

void set_status(QuickControlsPanel& panel, std::optional<std::string> text) {
    panel.status = std::move(text);
}

// The controllers the tick watches, and lamp reads it throttles, both count saved lamps.
std::size_t saved_lamps(const QuickControlsPanel& panel) noexcept {
    return panel.lighting.devices.size();
}

// Rows that hold something other than a Wi-Fi network are skipped. The name is copied into its own
// string because apply_list moves the rows away right after this call.
std::optional<std::string> first_connected_wifi(const std::vector<PanelRow>& rows) {
    for (const PanelRow& row : rows) {
        const auto* network = std::get_if<quick_devices::WifiNetwork>(&row);
        if (network != nullptr && network->connected) {
            return std::string(network->ssid.view());
        }
    }
    return std::nullopt;
}

Result<void> apply_list(QuickControlsPanel& panel, action_result::List reply, PanelTickPort& port,
                        Instant now) {
    if (reply.page != panel.page) {
        // The user left the page it was listed for; what is shown now is reloaded instead.
        refresh_quick_controls(panel, port, now);
        return {};
    }
    // The marker in wifi_radio speaks for both radios: when it is set, neither stored state is
    // overwritten.
    if (reply.wifi_radio != action_result::kRadiosNotRead) {
        panel.devices.wifi_radio = reply.wifi_radio;
        panel.devices.bluetooth_radio = reply.bluetooth_radio;
    }
    // Has to run before reply.rows is moved below. A list without a connected network clears the
    // name.
    if (panel.page == QuickPage::Wifi) {
        panel.devices.wifi_name = first_connected_wifi(reply.rows);
    }
    // Text entry, selection, last click and scroll offset all belong to the old rows, so they are
    // dropped together with them before the layout is rebuilt.
    port.end_text_entry();
    panel.rows = std::move(reply.rows);
    panel.selected.reset();
    panel.last_row_click.reset();
    panel.list_scroll = 0;
    return port.relayout();
}

// Puts the result of a device action or radio switch on the page it came from. A result for a page
// the user has left only triggers a reload, and its message is dropped.
void apply_outcome(QuickControlsPanel& panel, action_result::Outcome reply, PanelTickPort& port,
                   Instant now) {
    if (reply.page != panel.page) {
        refresh_quick_controls(panel, port, now);
        return;
    }
    if (reply.succeeded) {
        set_status(panel, std::move(reply.message));
        refresh_quick_controls(panel, port, now);
        return;
    }
    // The two fixed texts are what radio_toggle_outcome produces. A failed radio switch on the
    // Wi-Fi page therefore skips this branch and reloads below, while other failures there stop
    // here with their own message.
    if (panel.page == QuickPage::Wifi && reply.message != kRadioSwitchedText &&
        reply.message != kDeviceActionFailedText) {
        // A failed connect keeps the list, the selection and the password row for a retry.
        set_status(panel, std::move(reply.message));
        return;
    }
    // Outside that Wi-Fi case the reply's own message is replaced by the general failure text.
    set_status(panel, std::string(kDeviceActionFailedText));
    refresh_quick_controls(panel, port, now);
}

Result<void> apply_lamp_list(QuickControlsPanel& panel, const action_result::LampList& reply,
                             PanelTickPort& port, Instant now) {
    // This comparison needs the lamp as it was, so it comes before take_lamp_list is given the
    // page. A listing whose lamp has an empty id does not count as a change of lamp.
    if (reply.listing && !reply.listing->shown.device.id.empty()) {
        const auto& current = panel.lighting.lamp;
        if (!current || current->device.id != reply.listing->shown.device.id) {
            // Another lamp became current: a power click or typed text meant the old one.
            panel.lamp_power_request = kNoPowerRequest;
            panel.lamp_read_back.reset();
            port.end_text_entry();
        }
    }
    set_status(panel, take_lamp_list(panel.lighting, reply.listing, now, port.controller_source()));
    VELLORA_TRY(port.relayout());
    // This job held the action slot, and refresh_quick_controls does nothing while that slot is
    // busy. A page opened in the meantime may still lack its list, so the reload is asked for
    // again here.
    if (!is_lighting_or_overview(panel.page)) {
        refresh_quick_controls(panel, port, now);
    }
    return {};
}

// An applied recipe carries the lamp's new state, which is fed in as if it were an ordinary lamp
// read. A failed one shows its text, and the remaining outcome just clears the status.
void apply_recipe(QuickControlsPanel& panel, const action_result::RecipeApplied& reply,
                  PanelTickPort& port, Instant now) {
    std::visit(
        [&](const auto& outcome) {
            using T = std::decay_t<decltype(outcome)>;
            if constexpr (std::is_same_v<T, lighting::RecipeApplied>) {
                set_status(panel, take_lamp_read(panel.lighting,
                                                 lighting::LampResult(outcome.state), now));
            } else if constexpr (std::is_same_v<T, lighting::RecipeFailed>) {
                set_status(panel, outcome.text);
            } else {
                set_status(panel, std::nullopt);
            }
        },
        reply.outcome);
    if (!is_lighting_or_overview(panel.page)) {
        refresh_quick_controls(panel, port, now);
    }
}

// Covers the fraction k of the remaining distance. Such steps alone would only creep toward the
// target, so a gap of 0.004 or less snaps to it: 0.997 with target 1 returns exactly 1, and
// animate_panel then stops reporting changes.
float approach(float value, float target, float k) noexcept {
    if (std::fabs(target - value) > 0.004F) {
        return value + (target - value) * k;
    }
    return target;
}

bool region_is(const std::optional<PanelHitRegion>& region, PanelKind kind) noexcept {
    return region && region->kind == static_cast<std::uint32_t>(kind);
}

bool dock_slider_is(const std::optional<PanelHitRegion>& region, std::uint64_t index) noexcept {
    return region_is(region, PanelKind::DockControlSlider) && region->large == index;
}

}  // namespace

// The starter's rule decides what open_job does with a slot that is already in use; no sender
// means nothing may start.
bool start_device_refresh(QuickControlsPanel& panel, PanelTickPort& port) {
    const StarterRule rule = starter_rule(JobStarter::device_refresh);
    auto sender = open_job(panel.device_refresh, rule.when_busy);
    if (!sender) {
        return false;
    }
    port.run_device_refresh(std::move(*sender));
    return true;
}

// The argument is built before the slot is opened, so a page that yields none leaves the slot
// untouched. The reply comes back through the lamp_read slot and does not occupy panel.action.
bool start_lamp_read(QuickControlsPanel& panel, PanelTickPort& port) {
    auto argument = lamp_job_argument(panel.lighting);
    if (!argument) {
        return false;
    }
    auto sender = open_job(panel.lamp_read, starter_rule(JobStarter::lamp_read).when_busy);
    if (!sender) {
        return false;
    }
    port.run_lamp_read(std::move(*argument), std::move(*sender));
    return true;
}

// Unlike start_lamp_read this takes the shared action slot, so it excludes other actions while it
// runs and its reply arrives through apply_action_result.
bool start_lamp_refresh(QuickControlsPanel& panel, PanelTickPort& port) {
    auto argument = lamp_job_argument(panel.lighting);
    if (!argument) {
        return false;
    }
    auto sender = open_action_job(panel, JobStarter::lamp_refresh);
    if (!sender) {
        return false;
    }
    port.run_lamp_refresh(std::move(*argument), std::move(*sender));
    return true;
}

bool start_lamp_list_refresh(QuickControlsPanel& panel, PanelTickPort& port) {
    LightingPage& page = panel.lighting;
    // Checked up front so that a call which cannot start does not first force every controller to
    // read.
    if (!page.client || panel.action.busy()) {
        return false;
    }
    if (page.devices.size() >= 2 && !page.detail && !page.login) {
        // The cards show every lamp's controller: make them read again rather than show what
        // they held before the list changed.
        for (ControllerEntry& entry : page.controllers) {
            if (entry.controller) {
                // Storing the returned counter makes watch_lamp_controllers report only what
                // changes after this point.
                entry.counter = port.refresh_controller(*entry.controller, true);
            }
        }
    }
    auto sender = open_action_job(panel, JobStarter::lamp_list_refresh);
    if (!sender) {
        return false;
    }
    // The list brings a fresh reading of the current lamp; a separate read would race it.
    panel.lamp_read.cancel();
    port.run_lamp_list(page.client, page.lamp, std::move(*sender));
    return true;
}

// Called on each tick. The request is not cleared here, so a click made while the slot is busy
// waits in the panel and is tried again on a later tick.
bool start_lamp_power(QuickControlsPanel& panel, PanelTickPort& port) {
    const std::uint8_t requested = panel.lamp_power_request;
    if (requested == kNoPowerRequest || panel.action.busy()) {
        return false;
    }
    auto argument = lamp_job_argument(panel.lighting);
    if (!argument) {
        return false;
    }
    auto sender = open_action_job(panel, JobStarter::lamp_power);
    if (!sender) {
        return false;
    }
    // The requested state travels with the job, because panel.lamp_power_request may hold a newer
    // click by the time the reply is matched against it.
    port.run_lamp_power(std::move(*argument), requested, std::move(*sender));
    return true;
}

void refresh_quick_controls(QuickControlsPanel& panel, PanelTickPort& port, Instant now) {
    if (panel.action.busy()) {
        return;
    }
    switch (panel.page) {
        case QuickPage::Overview:
            // volume_touched is reset only when a new refresh is about to start; during a running
            // one it keeps what has been recorded since.
            if (!panel.device_refresh.busy()) {
                panel.volume_touched = false;
                start_device_refresh(panel, port);
            }
            // A separate read is made only with fewer than two saved lamps. With exactly two,
            // watch_lamp_controllers follows the controllers on this page instead.
            if (quick_control_shown(panel.masks, kLightingTileBit) && saved_lamps(panel) < 2 &&
                lamp_read_due(panel.lighting, now)) {
                start_lamp_read(panel, port);
            }
            return;
        case QuickPage::Wifi:
        case QuickPage::Bluetooth:
        case QuickPage::Audio:
        case QuickPage::Background:
            // The page goes along with the job so that apply_list can tell whether the user has
            // moved on before the rows arrive.
            if (auto sender = open_action_job(panel, JobStarter::page_refresh)) {
                port.run_list_job(panel.page, std::move(*sender));
            }
            return;
        case QuickPage::Lighting:
            // With a saved account the whole list is requested, which also brings a reading of the
            // current lamp; without one, only that lamp is refreshed.
            if (port.lighting_account_saved()) {
                start_lamp_list_refresh(panel, port);
            } else {
                start_lamp_refresh(panel, port);
            }
            return;
        case QuickPage::Editor:
        case QuickPage::Dock:
        default:
            return;
    }
}

// apply_outcome compares against these exact texts. For example, a failed switch on the Wi-Fi page
// gets kDeviceActionFailedText, misses the branch that keeps the list for a retry, and ends in a
// reload. Changing a text here alone would alter that path.
action_result::Outcome radio_toggle_outcome(QuickPage page, bool switched) {
    return action_result::Outcome{page, switched,
                                  switched ? kRadioSwitchedText : kDeviceActionFailedText};
}

// The reply is taken by value, so each branch may move parts out of the alternative it finds. Only
// one branch runs, and those that change the layout pass its error up.
Result<void> apply_action_result(QuickControlsPanel& panel, ActionResult reply, PanelTickPort& port,
                                 Instant now) {
    using namespace action_result;
    if (auto* night = std::get_if<NightLight>(&reply)) {
        apply_night_light_reply(panel, *night);
    } else if (auto* mute = std::get_if<Mute>(&reply)) {
        apply_mute_reply(panel, *mute);
    } else if (auto* list = std::get_if<List>(&reply)) {
        return apply_list(panel, std::move(*list), port, now);
    } else if (auto* outcome = std::get_if<Outcome>(&reply)) {
        apply_outcome(panel, std::move(*outcome), port, now);
    } else if (auto* bluetooth = std::get_if<BluetoothOutcome>(&reply)) {
        // The connection is stored whichever page is showing, while the message is shown only on
        // the Bluetooth page. A reply without a connection leaves the stored one alone.
        if (bluetooth->connection) {
            // Replacing the entry releases the connection kept before for that device.
            panel.bluetooth_connections[bluetooth->device_key] = std::move(bluetooth->connection);
        }
        if (panel.page == QuickPage::Bluetooth) {
            set_status(panel, std::move(bluetooth->message));
        }
        refresh_quick_controls(panel, port, now);
    } else if (auto* update = std::get_if<LampUpdate>(&reply)) {
        // The status is replaced even when the reading yields no text, so a good update clears an
        // older message.
        set_status(panel, take_lamp_read(panel.lighting, update->lamp, now));
        VELLORA_TRY(port.relayout());
        if (!is_lighting_or_overview(panel.page)) {
            refresh_quick_controls(panel, port, now);
        }
    } else if (auto* power = std::get_if<LampPower>(&reply)) {
        set_status(panel, take_lamp_power_reply(panel, power->requested, power->lamp, now));
    } else if (auto* lamps = std::get_if<LampList>(&reply)) {
        return apply_lamp_list(panel, *lamps, port, now);
    } else if (auto* recipe = std::get_if<RecipeApplied>(&reply)) {
        apply_recipe(panel, *recipe, port, now);
    }
    return {};
}

// Drains the events that are already queued without waiting. The login is tested again on each
// pass because handling an event can end it.
Result<bool> take_login_events(QuickControlsPanel& panel, PanelTickPort& port) {
    LightingPage& page = panel.lighting;
    bool any = false;
    while (page.login) {
        lighting::LoginEvent event;
        const RecvStatus status = page.login->events.try_recv(event);
        if (status == RecvStatus::Empty || status == RecvStatus::TimedOut) {
            break;
        }
        any = true;
        if (status == RecvStatus::Disconnected) {
            // The worker stopped without a result: nothing was signed in, so nothing is listed.
            cancel_qr_login(page);
            VELLORA_TRY(port.relayout());
            break;
        }
        if (auto* image = std::get_if<lighting::LoginQrImage>(&event)) {
            // The bitmap starts out null and decode_qr_image fills it. The page takes the image
            // only after that succeeds; a failure ends the login and explains why in the status.
            QrImage shown{std::move(image->bytes), nullptr};
            if (port.decode_qr_image(shown)) {
                page.qr_image = std::move(shown);
            } else {
                cancel_qr_login(page);
                set_status(panel, std::string(kQrImageFailedText));
                VELLORA_TRY(port.relayout());
            }
            continue;
        }
        // The result is moved into a local before the login is cancelled, so its error text does
        // not depend on the login's lifetime.
        auto finished = std::get<lighting::LoginFinished>(std::move(event));
        cancel_qr_login(page);
        VELLORA_TRY(port.relayout());
        if (finished.error) {
            set_status(panel, std::move(finished.error));
        } else {
            start_lamp_list_refresh(panel, port);
        }
    }
    return any;
}

bool watch_lamp_controllers(QuickControlsPanel& panel, PanelTickPort& port, Instant now) {
    LightingPage& page = panel.lighting;
    const std::size_t lamps = saved_lamps(panel);
    // Overview watches exactly two lamps, and only while the lighting tile is shown; the Lighting
    // page watches from two upward. With three lamps, for instance, Overview returns early and
    // Lighting goes on.
    const bool watched = (panel.page == QuickPage::Overview &&
                          quick_control_shown(panel.masks, kLightingTileBit) && lamps == 2) ||
                         (panel.page == QuickPage::Lighting && lamps >= 2);
    if (!watched) {
        return false;
    }
    bool changed = false;
    for (ControllerEntry& entry : page.controllers) {
        if (!entry.controller) {
            continue;
        }
        // Each controller is asked, even after one has already changed, so that all stored
        // counters stay current. False leaves it to the controller whether a read is needed.
        const std::uint64_t counter = port.refresh_controller(*entry.controller, false);
        changed |= counter != entry.counter;
        entry.counter = counter;
    }
    // A change still asks for a repaint, but the snapshot is not taken during a drag or a running
    // action, where it could replace values the user is just setting.
    if (!changed || panel.dragged || panel.action.busy() || panel.page != QuickPage::Lighting ||
        !page.detail || !page.lamp) {
        return changed;
    }
    const std::string lamp_id = page.lamp->device.id;
    for (const ControllerEntry& entry : page.controllers) {
        if (!entry.controller || entry.controller->device.id != lamp_id) {
            continue;
        }
        const lighting::ControllerSnapshot snapshot = snapshot_lamp_controller(*entry.controller);
        // Values go in first and a not-ready error after them, so the page ends up with the last
        // known values and then the failure.
        if (snapshot.lamp) {
            take_lamp_read(page, lighting::LampResult(*snapshot.lamp), now);
        }
        // An error is shown even when the controller is ready; only a controller that is not ready
        // also has it recorded as a failed reading. Without an error, the status shows syncing or
        // is cleared.
        if (snapshot.last_error) {
            set_status(panel, snapshot.last_error);
            if (!snapshot.ready) {
                take_lamp_read(page, Error::message_only(*snapshot.last_error), now);
            }
        } else {
            set_status(panel,
                       snapshot.pending ? std::optional<std::string>(kSyncingText) : std::nullopt);
            if (!snapshot.ready) {
                take_lamp_read(page, Error::message_only(std::string(kLampOfflineText)), now);
            }
        }
        break;
    }
    return changed;
}

// A running drag owns hover and press, so nothing is touched then.
bool settle_hover_and_press(QuickControlsPanel& panel, bool cursor_inside, bool left_button_down) {
    if (panel.dragged || panel.endpoint_volume_held) {
        return false;
    }
    bool cleared = false;
    if (panel.hovered && !cursor_inside) {
        panel.hovered.reset();
        cleared = true;
    }
    // Hover is settled first, so a pointer found outside with the button up loses both in one
    // call. A release over a hovered region keeps its press, leaving it to the click handler.
    if (panel.pressed && !left_button_down && !panel.hovered) {
        panel.pressed.reset();
        cleared = true;
    }
    return cleared;
}

std::optional<TickControls> continue_drags(QuickControlsPanel& panel, PanelInputHost& host,
                                           const PointerFacts& pointer) {
    // Losing the capture ends the hold without a click. Otherwise a released button is handled as
    // a click even with the cursor inside, while moves are passed on only from outside.
    if (panel.endpoint_volume_held) {
        if (!pointer.panel_has_capture) {
            host.release_endpoint_volume();
            panel.endpoint_volume_held = false;
            panel.pressed.reset();
        } else if (pointer.left_button_down && !pointer.cursor_inside) {
            on_quick_controls_mouse_move(panel, host, pointer.cursor);
        } else if (!pointer.left_button_down) {
            on_quick_controls_click(panel, host, pointer.cursor);
        }
    }
    if (!panel.dragged) {
        return std::nullopt;
    }
    if (!pointer.panel_has_capture) {
        // Read before the drag is reset, since the region is gone afterwards. A lost dock slider
        // drag still returns the current controls as final, so the last dragged value gets saved.
        const bool dock_slider = region_is(panel.dragged, PanelKind::DockControlSlider);
        panel.dragged.reset();
        panel.slider_grab = 0;
        panel.pressed.reset();
        if (dock_slider) {
            return TickControls{panel.controls, true};
        }
        return std::nullopt;
    }
    if (pointer.cursor_inside) {
        return std::nullopt;  // the window's own messages carry the drag
    }
    // A released button turns this step into the click that finishes the drag; only a dock
    // slider's result is handed to the caller.
    const bool ending = !pointer.left_button_down;
    PanelResult result = ending ? on_quick_controls_click(panel, host, pointer.cursor)
                                : on_quick_controls_mouse_move(panel, host, pointer.cursor);
    if (auto* dock = std::get_if<panel_result::DockControls>(&result)) {
        return TickControls{dock->controls, ending};
    }
    return std::nullopt;
}

// Small keys follow device states, and a state other than on, unknown included, gives 0. Keys from
// 1000 follow the tile mask: 1000 + kWifiTileBit becomes kWifiTileBit again after the subtraction
// and is tested against masks.bits.
std::optional<float> knob_target(const QuickControlsPanel& panel, std::uint32_t key) {
    const auto on = [](bool value) { return value ? 1.0F : 0.0F; };
    switch (key) {
        case 1:
            return on(panel.devices.wifi_radio == kStateOn);
        case 2:
            return on(panel.devices.bluetooth_radio == kStateOn);
        case 8:
            return on(panel.devices.night_light == kStateOn);
        case 0x80:
            // A pending request wins over the lamp's reported power, so the knob moves at the
            // click instead of waiting for the reply.
            if (panel.lamp_power_request != kNoPowerRequest) {
                return on(panel.lamp_power_request == kStateOn);
            }
            return on(lighting_summary(panel.lighting).power == kPowerOn);
        case 1000 + kWifiTileBit:
        case 1000 + kBluetoothTileBit:
        case 1000 + kNightLightTileBit:
        case 1000 + kVolumeTileBit:
        case 1000 + kLightingTileBit:
            return on((panel.masks.bits & (key - 1000)) != 0);
        default:
            return std::nullopt;
    }
}

bool animate_panel(QuickControlsPanel& panel, double dt) {
    if (!(dt >= 0.001)) {
        dt = 0.001;  // also a clock that went back, or not a number
    }
    dt = std::min(dt, 0.05);
    // The exponential makes the speed independent of the tick rate: two ticks of 0.01 s leave
    // e^-0.2 times e^-0.2 of the gap, the same e^-0.4 as one of 0.02 s. At the 0.05 s cap k is
    // about 0.63, so a long pause does not make knobs jump all the way.
    const auto k = static_cast<float>(1.0 - std::exp(-20.0 * dt));
    bool changed = false;
    const auto move = [&](float& value, float target) {
        const float next = approach(value, target, k);
        if (next != value) {
            value = next;
            changed = true;
        }
    };
    // A knob whose key has no target keeps its value.
    for (auto& [key, value] : panel.knobs) {
        if (const auto target = knob_target(panel, key)) {
            move(value, *target);
        }
    }
    const bool volume =
        panel.endpoint_volume_held || region_is(panel.hovered, PanelKind::VolumeSlider);
    // Slot 0 belongs to the volume slider and slots 1 to 3 to dock sliders 0 to 2, hence the i + 1
    // below.
    move(panel.slider_emphasis[0], volume ? 1.0F : 0.0F);
    for (std::uint64_t i = 0; i < 3; ++i) {
        const bool active = dock_slider_is(panel.dragged, i) || dock_slider_is(panel.hovered, i);
        move(panel.slider_emphasis[i + 1], active ? 1.0F : 0.0F);
    }
    return changed;
}

bool update_caret(QuickControlsPanel& panel, Instant now) {
    if (!panel.focus_held) {
        return false;
    }
    // A phase instant ahead of now counts as a fresh start, never as a negative phase.
    const Duration elapsed = now > panel.caret_phase ? now - panel.caret_phase : Duration::zero();
    // Whole phases are counted and even ones show the caret: 519 ms gives 0 and is visible, 520 ms
    // gives 1 and is hidden, 1040 ms gives 2 and is visible again.
    const bool visible = (elapsed / kCaretPhase) % 2 == 0;
    if (visible == panel.caret_visible) {
        return false;
    }
    panel.caret_visible = visible;
    return true;
}

// An error from a relayout returns at once, so the later steps of that tick do not run.
Result<TickEffect> tick_quick_controls_jobs(QuickControlsPanel& panel, PanelTickPort& port,
                                            Instant now) {
    TickEffect effect;
    effect.repaint |= watch_lamp_controllers(panel, port, now);
    // Taken before last_tick is overwritten. It may be negative if the clock went back;
    // animate_panel clamps it.
    const double dt = std::chrono::duration<double>(now - panel.last_tick).count();
    panel.last_tick = now;
    effect.repaint |= animate_panel(panel, dt);
    effect.repaint |= update_caret(panel, now);

    effect.repaint |= take_device_refresh(panel);
    if (auto lamp = take_lamp_read_reply(panel)) {
        // Unlike an action reply, a background read without text leaves the current status
        // standing.
        if (auto text = take_lamp_read(panel.lighting, *lamp, now)) {
            set_status(panel, std::move(text));
        }
        VELLORA_TRY(port.relayout());
        effect.repaint = true;
    }
    VELLORA_ASSIGN_OR_RETURN(const bool login, take_login_events(panel, port));
    effect.repaint |= login;

    ActionResult reply;
    const JobPoll polled = panel.action.poll(reply);
    if (polled == JobPoll::Ready) {
        VELLORA_TRY(apply_action_result(panel, std::move(reply), port, now));
        effect.repaint = true;
    } else if (polled == JobPoll::Failed) {
        effect.repaint = true;  // the status shown before stays until the next one
    }

    // Runs after the action poll, so a reply from this tick has already been matched against the
    // request before it is considered for sending again.
    start_lamp_power(panel, port);
    if (lamp_read_back_due(panel, now)) {
        start_lamp_read(panel, port);
    }

    // Planned last, so it sees the replies taken and the jobs started earlier in this tick.
    const PeriodicRefresh plan = periodic_refresh(panel, now, saved_lamps(panel));
    if (plan.device_refresh) {
        start_device_refresh(panel, port);
    }
    if (plan.page_refresh) {
        refresh_quick_controls(panel, port, now);
    }
    if (plan.lamp_refresh) {
        // Even when the plan allows it, the lamp is read again only if its last reading is older
        // than 4 seconds in a hosted panel or 6 otherwise, and not while text entry or a drag is
        // under way.
        const std::uint64_t seconds = is_hosted(panel.host) ? 4 : 6;
        if (lamp_read_older_than(panel.lighting, seconds, now) && !panel.focus_held &&
            !panel.dragged) {
            start_lamp_refresh(panel, port);
        }
    }
    return effect;
}

}  // namespace vellora::quick_controls
