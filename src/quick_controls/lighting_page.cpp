/*
 * Turns clicks, wheel turns and property changes on the lighting page into edits of the panel's
 * state and calls on LightingActions. lighting_click ends text entry, offers power and seat
 * sensing to the shown lamp's controller, and then dispatches by tag to the list, recipe and
 * editor handlers. Property changes prefer the controller's queue, whose snapshot is copied
 * straight back into the page; without a controller they become one background job, with progress
 * text in panel.status. A power toggle on the job path is remembered in panel.lamp_power_request
 * until take_lamp_power_reply settles it. The returned LightingEffect tells the panel whether to
 * repaint or lay itself out again.
 */
#include "quick_controls/lighting_page.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>

#include "lighting/controls/lamp_controller.hpp"
#include "lighting/recipes/recipe_math.hpp"

namespace vellora::quick_controls {

namespace {

using lighting::LampChange;
using lighting::LampControl;

// Wait between a successful power reply and the moment stored in lamp_read_back.
constexpr Duration kPowerReadBack = std::chrono::milliseconds(600);
// From this frame width on, scrolling counts two controllers to a row.
constexpr double kTwoCardWidth = 510;

// Must agree with the LampList branch of lighting_view, or the wheel would scroll something other
// than what is shown. A single device never counts as a list, whatever `detail` says.
bool in_list_view(const LightingPage& page) noexcept {
    return !page.login && !page.detail && page.devices.size() > 1;
}

// Entries may hold no controller, so each is checked before its key is read. Null means the key
// matches nothing in the current list, and the row handlers then ignore the click.
LampControllerRef controller_by_key(const LightingPage& page, std::uint64_t key) {
    for (const ControllerEntry& entry : page.controllers) {
        if (entry.controller && entry.controller->key == key) {
            return entry.controller;
        }
    }
    return nullptr;
}

// Success gives nullopt, so assigning the result to panel.status also clears an older message.
std::optional<std::string> result_text(const Result<void>& result) {
    if (result) {
        return std::nullopt;
    }
    return result.error().message();
}

// A controller just took a change: its optimistic lamp becomes the page's, and the status says
// how the change is going.
void take_controller_snapshot(QuickControlsPanel& panel, lighting::LampController& controller,
                              Instant now) {
    LightingPage& page = panel.lighting;
    const lighting::ControllerSnapshot snapshot = lighting::snapshot_lamp_controller(controller);
    // The text take_lamp_read returns is dropped here because the status is decided from the
    // snapshot just below.
    if (snapshot.lamp) {
        take_lamp_read(page, lighting::LampResult(*snapshot.lamp), now);
    }
    // An error outranks a pending change, and with neither the status is cleared.
    if (snapshot.last_error) {
        panel.status = snapshot.last_error;
    } else if (snapshot.pending) {
        panel.status = std::string(kSyncingText);
    } else {
        panel.status.reset();
    }
    // This has to follow the lamp read above. The error result only turns values_read off and
    // leaves page.lamp in place, so the page keeps the last known lamp but counts it as offline;
    // in the other order the good read could turn values_read on again.
    if (!snapshot.ready) {
        const std::string text = snapshot.last_error.value_or(std::string(kLampOfflineText));
        take_lamp_read(page, lighting::LampResult(lighting::text_error(text)), now);
    }
}

// Names not listed here give nullopt, which makes queue_shown_lamp_change refuse and sends the
// change down the job path.
std::optional<LampControl> control_for_name(std::string_view name) noexcept {
    if (name == "mode") {
        return LampControl::Mode;
    }
    if (name == "color") {
        return LampControl::Color;
    }
    if (name == "brightness") {
        return LampControl::Brightness;
    }
    if (name == "color-temperature") {
        return LampControl::ColorTemperature;
    }
    return std::nullopt;
}

// Moves a scroll position by `delta` within 0..max. Positions beyond the end (the content
// shrank) come back to it.
std::uint64_t scrolled(std::uint64_t position, std::int64_t delta, std::uint64_t max) noexcept {
    // The arithmetic is signed because a step past the top would wrap in unsigned numbers. With
    // max 6, position 9 and delta 1, the position first comes back to 6 and ends at 5; position 1
    // with delta 2 gives -1 and ends at 0. A negative delta moves towards max.
    const auto current = static_cast<std::int64_t>(std::min(position, max));
    const std::int64_t wanted = current - delta;
    if (wanted <= 0) {
        return 0;
    }
    return std::min(static_cast<std::uint64_t>(wanted), max);
}

// The last scroll position that still fills the view: 5 rows with 2 visible give 3. Fewer rows
// than fit give 0 instead of wrapping around.
std::uint64_t floor_minus(std::uint64_t count, std::uint64_t visible) noexcept {
    return count > visible ? count - visible : 0;
}

// Restarts the caret blink in its visible phase. Focus is requested only while it is not held, so
// moving between fields does not take it twice, and a refused request leaves focus_held false so
// that end_text_entry gives nothing back.
void begin_text_entry(QuickControlsPanel& panel, LightingActions& actions) {
    panel.caret_phase = actions.now();
    panel.caret_visible = true;
    if (!panel.focus_held) {
        panel.focus_held = actions.take_keyboard_focus();
    }
}

void toggle_power(QuickControlsPanel& panel, LightingActions& actions) {
    LightingPage& page = panel.lighting;
    if (!page.lamp) {
        return;
    }
    // A request still waiting for its reply counts as the current state, so quick clicks
    // alternate. With the lamp on, the first click asks for off; a second one before the reply
    // starts from off and asks for on.
    std::uint8_t power = panel.lamp_power_request;
    if (power == kNoPowerRequest) {
        power = lamp_power(*page.lamp);
    }
    if (power == kPowerUnknown) {
        return;
    }
    // start_lamp_power has no parameters, so the wanted state must be in the panel before the
    // call. Planned and running reads are dropped first, since they could report the state from
    // before this toggle, and a running recipe is cancelled because it would go on changing the
    // lamp.
    panel.lamp_power_request = power == kPowerOn ? kPowerOff : kPowerOn;
    panel.lamp_read_back.reset();
    panel.lamp_read.cancel();
    actions.cancel_recipe_run(page.lamp->device.id);
    actions.start_lamp_power();
}

// Power and seat sensing go through the shown lamp's controller when it has one; false when the
// click must take the job path instead.
bool controller_click(QuickControlsPanel& panel, LightingTag tag, const PanelHitRegion& target,
                      LightingActions& actions) {
    const LampControllerRef controller = shown_lamp_controller(panel);
    if (!controller) {
        return false;
    }
    LampChange change;
    // For seat sensing the clicked region carries the wanted state in `small`. Power has no such
    // value and is worked out below as the opposite of the current one.
    if (tag == LightingTag::SeatSensing) {
        change = LampChange::flag(LampControl::Sensor, target.small != 0);
    } else {
        // Uses the controller's own lamp, not page.lamp, so the toggle starts from what the
        // controller currently holds.
        const lighting::ControllerSnapshot snapshot =
            lighting::snapshot_lamp_controller(*controller);
        if (!snapshot.lamp) {
            return false;
        }
        const std::uint8_t power = lamp_power(*snapshot.lamp);
        // Without a known power there is nothing to invert. Returning false lets lighting_click go
        // on to toggle_power, which may still have a pending request to work from.
        if (power == kPowerUnknown) {
            return false;
        }
        change = LampChange::flag(LampControl::On, power == kPowerOff);
    }
    // Queue first and take the snapshot second, so the page shows the state after the change.
    lighting::queue_lamp_change(*controller, change);
    take_controller_snapshot(panel, *controller, actions.now());
    return true;
}

// Handles the controls on a list row. The change goes to that row's own controller and leaves
// page.lamp and panel.status alone, since the row need not be the lamp the page holds. An unknown
// power or seat state leaves `change` empty and nothing is queued.
void row_change(QuickControlsPanel& panel, LightingTag tag, const PanelHitRegion& target) {
    const LampControllerRef controller = controller_by_key(panel.lighting, target.large);
    if (!controller) {
        return;
    }
    const lighting::ControllerSnapshot snapshot = lighting::snapshot_lamp_controller(*controller);
    if (!snapshot.lamp) {
        return;
    }
    std::optional<LampChange> change;
    switch (tag) {
        case LightingTag::RowPower:
            if (const std::uint8_t power = lamp_power(*snapshot.lamp); power != kPowerUnknown) {
                change = LampChange::flag(LampControl::On, power == kPowerOff);
            }
            break;
        case LightingTag::RowColor:
            change = LampChange::value(LampControl::Color, target.small);
            break;
        case LightingTag::RowSeatSensing:
            // Unlike the lamp view's seat switch, the row inverts the reported state: a value of 0
            // asks for on and 1 asks for off.
            if (const std::uint8_t seat = lamp_seat_sensing(*snapshot.lamp);
                seat != kPowerUnknown) {
                change = LampChange::flag(LampControl::Sensor, seat == 0);
            }
            break;
        default:
            break;
    }
    if (change) {
        lighting::queue_lamp_change(*controller, *change);
    }
}

LightingEffect open_row(QuickControlsPanel& panel, std::uint64_t key, LightingActions& actions) {
    // Switching lamps is refused while a job runs, as its reply would be for the lamp shown
    // before.
    if (panel.action.busy()) {
        return LightingEffect::none;
    }
    const LampControllerRef controller = controller_by_key(panel.lighting, key);
    if (!controller) {
        return LightingEffect::none;
    }
    const lighting::ControllerSnapshot snapshot = lighting::snapshot_lamp_controller(*controller);
    if (!snapshot.lamp) {
        return LightingEffect::none;
    }
    panel.lighting.detail = true;
    // Reads and the power request belong to the lamp shown until now. A leftover request would
    // make toggle_power treat it as the new lamp's state.
    panel.lamp_read.cancel();
    panel.lamp_read_back.reset();
    panel.lamp_power_request = kNoPowerRequest;
    // A successful read returns nullopt, so this also clears the previous status.
    panel.status =
        take_lamp_read(panel.lighting, lighting::LampResult(*snapshot.lamp), actions.now());
    return LightingEffect::refit;
}

// Cases that leave by `break` repaint, including those that only put an error in the status.
// Saving and going back close the editor and need a refit. Bad indexes and missing data return
// none without changing anything.
LightingEffect editor_click(QuickControlsPanel& panel, LightingTag tag,
                            const PanelHitRegion& target, LightingActions& actions) {
    LightingPage& page = panel.lighting;
    if (!page.editor) {
        return LightingEffect::none;
    }
    RecipeEditor& editor = *page.editor;
    switch (tag) {
        case LightingTag::EditorField:
            if (target.large >= kEditorFieldCount) {
                return LightingEffect::none;
            }
            // lighting_click has already run end_text_entry, which cleared the focus and gave the
            // keyboard back, so both are set up again here.
            editor.focus = static_cast<std::size_t>(target.large);
            begin_text_entry(panel, actions);
            break;
        case LightingTag::EditorEffect:
            // The range is checked before narrowing to eight bits; otherwise 257 would turn into
            // effect 1.
            if (target.small > static_cast<std::uint32_t>(lighting::RecipeEffect::Storm)) {
                return LightingEffect::none;
            }
            editor.recipe.effect = static_cast<std::uint8_t>(target.small);
            // White light goes only with effects 0 and 1. EditorWhite below keeps the same rule by
            // ignoring a request for white under a higher effect.
            if (editor.recipe.effect >= 2) {
                editor.recipe.white = false;
            }
            break;
        case LightingTag::EditorWhite:
            editor.recipe.white = target.small != 0 && editor.recipe.effect <= 1;
            break;
        case LightingTag::EditorColor:
            add_editor_color(editor, target.small);
            break;
        case LightingTag::EditorTemperature:
            editor_temperature_preset(editor, target.small);
            break;
        case LightingTag::EditorFromLamp:
            if (!page.lamp) {
                return LightingEffect::none;
            }
            editor_from_lamp(editor, *page.lamp);
            break;
        case LightingTag::EditorSave: {
            if (!page.recipes) {
                return LightingEffect::none;
            }
            // A recipe that does not parse or cannot be saved leaves the editor open with the
            // typed text intact and the reason in the status.
            auto recipe = editor_to_recipe(editor);
            if (!recipe) {
                panel.status = recipe.error().message();
                break;
            }
            // `target` holds the index of the recipe being edited and is empty for a new one.
            const auto saved = lighting::save_recipe(actions.recipe_folder(), *page.recipes,
                                                     *recipe, editor.target);
            if (!saved) {
                panel.status = saved.error().message();
                break;
            }
            // `editor` refers into page.editor, so it must not be touched after this reset.
            page.editor.reset();
            panel.status.reset();
            return LightingEffect::refit;
        }
        // Goes through the same checks as saving, but stores nothing and keeps the editor open, so
        // the user can try, adjust and try again.
        case LightingTag::EditorTry: {
            auto recipe = editor_to_recipe(editor);
            if (!recipe) {
                panel.status = recipe.error().message();
                break;
            }
            actions.start_apply_recipe(std::move(*recipe));
            break;
        }
        // Leaves without saving; the typed texts are lost.
        case LightingTag::EditorBack:
            page.editor.reset();
            return LightingEffect::refit;
        default:
            return LightingEffect::none;
    }
    return LightingEffect::repaint;
}

LightingEffect recipe_click(QuickControlsPanel& panel, LightingTag tag,
                            const PanelHitRegion& target, LightingActions& actions) {
    LightingPage& page = panel.lighting;
    if (!page.recipes) {
        return LightingEffect::none;
    }
    lighting::RecipeList& list = *page.recipes;
    switch (tag) {
        case LightingTag::NewRecipe:
        case LightingTag::EditRecipe: {
            const bool edit = tag == LightingTag::EditRecipe;
            // The index matters only when editing; for a new recipe open_recipe_editor ignores it.
            // A lamp is needed in both cases, because its properties decide the starting values.
            if (!page.lamp || (edit && target.large >= list.recipes.size())) {
                return LightingEffect::none;
            }
            page.editor =
                open_recipe_editor(list, edit, static_cast<std::size_t>(target.large), *page.lamp);
            return LightingEffect::refit;
        }
        case LightingTag::ApplyRecipe:
            // The index counts all stored recipes, not just the supported ones the scroll position
            // is measured in. It is checked because the list can be shorter than the index
            // expects.
            if (target.large >= list.recipes.size()) {
                return LightingEffect::none;
            }
            actions.start_apply_recipe(list.recipes[static_cast<std::size_t>(target.large)]);
            return LightingEffect::repaint;
        case LightingTag::RemoveRecipe:
            if (target.large >= list.recipes.size()) {
                return LightingEffect::none;
            }
            // The delete has to come before the scroll is limited, so the count is taken from the
            // new list. With 20 supported recipes the last position is 12; once 19 are left it is
            // 11, and a grid at its end moves back by one.
            panel.status = result_text(lighting::delete_recipe(
                actions.recipe_folder(), list, static_cast<std::size_t>(target.large)));
            // The grid shows the recipes this lamp supports, so the end is measured in those.
            page.recipe_scroll =
                std::min(page.recipe_scroll, floor_minus(supported_recipe_count(page), 8));
            return LightingEffect::repaint;
        case LightingTag::UndoRecipes:
            panel.status =
                result_text(lighting::restore_deleted_recipe(actions.recipe_folder(), list));
            return LightingEffect::repaint;
        default:
            return LightingEffect::none;
    }
}

}  // namespace

// lighting_click runs this ahead of nearly every action, so it must also work when no entry is
// under way: clearing is then harmless, and the keyboard goes back only if focus_held says the
// panel took it. Resetting that flag keeps a second call from returning focus twice.
void end_text_entry(QuickControlsPanel& panel, LightingActions& actions) {
    panel.text.clear();
    panel.show_password = false;
    panel.lighting.hex_active = false;
    if (panel.lighting.editor) {
        panel.lighting.editor->focus.reset();
    }
    if (panel.focus_held) {
        actions.return_keyboard_focus(panel.focus_return_window);
        panel.focus_held = false;
    }
}

LightingEffect lighting_click(QuickControlsPanel& panel, const PanelHitRegion& target,
                              LightingActions& actions) {
    // `kind` is only meaningful as a LightingTag for lighting regions, so this check must precede
    // the cast.
    if (!target.is_lighting()) {
        return LightingEffect::none;
    }
    const auto tag = static_cast<LightingTag>(target.kind);
    LightingPage& page = panel.lighting;
    // Handled before end_text_entry, which would wipe what has already been typed into the hex
    // field.
    if (tag == LightingTag::HexField) {
        page.hex_active = true;
        begin_text_entry(panel, actions);
        return LightingEffect::repaint;
    }
    end_text_entry(panel, actions);

    // A false result is not a failure: the same two tags appear in the switch below, where they
    // take the job path.
    if ((tag == LightingTag::Power || tag == LightingTag::SeatSensing) &&
        controller_click(panel, tag, target, actions)) {
        return LightingEffect::repaint;
    }

    switch (tag) {
        case LightingTag::Power:
            toggle_power(panel, actions);
            return LightingEffect::repaint;
        case LightingTag::SeatSensing:
            // The click is dropped while another job runs or when the page lacks a client or a
            // lamp. The status is set only once an argument exists, so a dropped click does not
            // leave a busy text behind.
            if (!panel.action.busy()) {
                if (auto argument = lamp_job_argument(page)) {
                    panel.status = std::string(kSeatSensingBusyText);
                    actions.start_seat_sensing(std::move(*argument), target.small != 0);
                }
            }
            return LightingEffect::repaint;
        case LightingTag::Tab:
            // Checked before the value is narrowed, so an out-of-range number cannot wrap into a
            // valid tab.
            if (target.small > static_cast<std::uint8_t>(LightingTab::Mine)) {
                return LightingEffect::none;
            }
            page.tab = static_cast<std::uint8_t>(target.small);
            // The scene and recipe grids share this one position, so it cannot carry over between
            // tabs.
            page.recipe_scroll = 0;
            page.editor.reset();
            // Recipes are read from the folder on the first visit to this tab and then kept; later
            // visits use the list in memory.
            if (page.tab == static_cast<std::uint8_t>(LightingTab::Mine) && !page.recipes) {
                page.recipes = lighting::load_recipe_list(actions.recipe_folder());
            }
            return LightingEffect::refit;
        case LightingTag::Swatch:
            // The pending value makes lamp_value_or_pending show the picked colour at once. It is
            // set before the change goes out because the controller path ends in take_lamp_read,
            // which clears it; on the job path it stays until the next read.
            page.pending.hue_remembered = false;
            page.pending.kind = PendingValue::kColor;
            page.pending.value = target.small;
            change_lamp_property(panel, "color", json::Value::number_u64(target.small), actions);
            return LightingEffect::repaint;
        case LightingTag::TemperaturePreset:
            change_lamp_property(panel, "color-temperature", json::Value::number_u64(target.small),
                                 actions);
            return LightingEffect::repaint;
        case LightingTag::BrightnessPreset:
            change_lamp_property(panel, "brightness", json::Value::number_u64(target.small),
                                 actions);
            return LightingEffect::repaint;
        case LightingTag::ScenePick:
            change_lamp_property(panel, "mode", json::Value::number_u64(target.small), actions);
            return LightingEffect::repaint;
        case LightingTag::Reconnect:
            actions.start_lamp_list_refresh();
            return LightingEffect::repaint;
        case LightingTag::BackToList:
            page.detail = false;
            page.editor.reset();
            // Each controller gets a forced refresh, since the list shows all lamps and not just
            // the one that was open. The returned number is kept in the entry.
            for (ControllerEntry& entry : page.controllers) {
                if (entry.controller) {
                    entry.counter = actions.refresh_controller(*entry.controller, true);
                }
            }
            // The pressed region belongs to the lamp view that is going away.
            panel.pressed.reset();
            panel.status.reset();
            return LightingEffect::refit;
        case LightingTag::RowOpen:
            return open_row(panel, target.large, actions);
        case LightingTag::RowPower:
        case LightingTag::RowColor:
        case LightingTag::RowSeatSensing:
            row_change(panel, tag, target);
            return LightingEffect::repaint;
        case LightingTag::QrLogin: {
            // The new login is started first, so if none can start, the current one carries on
            // undisturbed. The old one must be cancelled before the assignment below, because
            // cancel_qr_login acts on whatever page.login holds and would otherwise stop the new
            // one.
            auto login = actions.start_qr_login();
            if (!login) {
                return LightingEffect::none;
            }
            // A login still running would keep polling the account service unheard.
            cancel_qr_login(page);
            page.login = std::move(*login);
            panel.status.reset();
            return LightingEffect::refit;
        }
        case LightingTag::CancelLogin:
            cancel_qr_login(page);
            return LightingEffect::refit;
        case LightingTag::NewRecipe:
        case LightingTag::EditRecipe:
        case LightingTag::ApplyRecipe:
        case LightingTag::RemoveRecipe:
        case LightingTag::UndoRecipes:
            return recipe_click(panel, tag, target, actions);
        case LightingTag::StopEffect:
            if (page.lamp) {
                actions.cancel_recipe_run(page.lamp->device.id);
            }
            // The effect may have left the lamp at any colour or brightness, so its state is asked
            // for again.
            actions.start_lamp_refresh();
            return LightingEffect::repaint;
        case LightingTag::EditorField:
        case LightingTag::EditorEffect:
        case LightingTag::EditorWhite:
        case LightingTag::EditorColor:
        case LightingTag::EditorTemperature:
        case LightingTag::EditorFromLamp:
        case LightingTag::EditorSave:
        case LightingTag::EditorTry:
        case LightingTag::EditorBack:
            return editor_click(panel, tag, target, actions);
        default:
            // Sliders act on drags, not clicks.
            return LightingEffect::none;
    }
}

// Matches by device id, since page.lamp is a plain state with no controller key. While `detail` is
// off this returns null even if the page shows its only lamp, and changes then go through jobs.
LampControllerRef shown_lamp_controller(const QuickControlsPanel& panel) {
    const LightingPage& page = panel.lighting;
    if (panel.page != QuickPage::Lighting || !page.detail || !page.lamp) {
        return nullptr;
    }
    for (const ControllerEntry& entry : page.controllers) {
        if (entry.controller && entry.controller->device.id == page.lamp->device.id) {
            return entry.controller;
        }
    }
    return nullptr;
}

// False means nothing was queued. On success neither the page's lamp nor the status is updated
// here; change_lamp_property does that with a snapshot.
bool queue_shown_lamp_change(QuickControlsPanel& panel, std::string_view name,
                             std::uint32_t value) {
    const LampControllerRef controller = shown_lamp_controller(panel);
    const auto control = control_for_name(name);
    if (!controller || !control) {
        return false;
    }
    lighting::queue_lamp_change(*controller, LampChange::value(*control, value));
    return true;
}

void change_lamp_property(QuickControlsPanel& panel, std::string_view name,
                          const json::Value& value, LightingActions& actions) {
    // Only numbers that fit 32 bits can go to the controller; other values go straight to the job
    // path.
    if (const auto number = value.as_int<std::uint32_t>();
        number && queue_shown_lamp_change(panel, name, *number)) {
        // The second lookup cannot be null, because queuing succeeded only after the same lookup
        // found a controller.
        take_controller_snapshot(panel, *shown_lamp_controller(panel), actions.now());
        return;
    }
    // One job at a time: a change made while another runs is dropped.
    if (panel.action.busy()) {
        return;
    }
    auto argument = lamp_job_argument(panel.lighting);
    // A property the lamp lacks or marks read-only is dropped here, before a running recipe is
    // cancelled or the status changes.
    if (!argument || writable_property(argument->lamp, name) == nullptr) {
        return;
    }
    // A recipe still running would write its own values over this change.
    actions.cancel_recipe_run(argument->lamp.device.id);
    panel.status = std::string(kAdjustingText);
    actions.start_set_property(std::move(*argument), std::string(name), value);
}

// In the list view this gives none even though page.lamp still holds a lamp, because no single
// lamp is then on show.
std::optional<lighting::LampState> shown_lamp(const QuickControlsPanel& panel) {
    const LightingPage& page = panel.lighting;
    if (!page.lamp || in_list_view(page)) {
        return std::nullopt;
    }
    return page.lamp;
}

std::optional<lighting::LampState> lighting_page_snapshot(const QuickControlsPanel& panel) {
    auto lamp = shown_lamp(panel);
    if (!lamp) {
        return std::nullopt;
    }
    const PendingValue& pending = panel.lighting.pending;
    const auto name = pending_property_name(pending.kind);
    if (!name) {
        return lamp;
    }
    // `lamp` is a copy, so the overlay never reaches page.lamp. The result is the lamp as it will
    // look once the pending value has been applied.
    lamp->values[std::string(*name)] = json::Value::number_u64(pending.value);
    // The mode has to follow the value, or a picked colour would sit beside a lamp still in white
    // mode. A pending temperature of 4000 sets color-temperature to 4000 and the mode to 2; a
    // colour sets 1. Brightness leaves the mode alone, and a lamp that reports no mode does not
    // get one.
    if (pending.kind != PendingValue::kBrightness && lamp->values.contains("current-color-mode")) {
        const std::uint64_t mode = pending.kind == PendingValue::kTemperature ? 2 : 1;
        lamp->values["current-color-mode"] = json::Value::number_u64(mode);
    }
    return lamp;
}

bool scroll_lighting_page(QuickControlsPanel& panel, std::int32_t notches) {
    bool moved = false;
    LightingPage& page = panel.lighting;
    if (panel.page == QuickPage::Lighting) {
        const std::int64_t n = notches;
        if (in_list_view(page)) {
            // Two rows are visible. Five controllers in a narrow panel give 5 rows and a last
            // position of 3; in a wide one they pair up into 3 rows, the odd one alone, and the
            // last position is 1.
            std::uint64_t rows = page.controllers.size();
            if (panel.frame.width >= kTwoCardWidth) {
                rows = rows / 2 + rows % 2;
            }
            const std::uint64_t next = scrolled(page.list_scroll, n, floor_minus(rows, 2));
            moved = next != page.list_scroll;
            page.list_scroll = next;
        } else {
            // Stays empty when the tab has no grid or the editor covers it, and recipe_scroll is
            // then left as it is.
            std::optional<std::uint64_t> max;
            if (page.tab == static_cast<std::uint8_t>(LightingTab::Mine) && !page.editor) {
                max = floor_minus(supported_recipe_count(page), 8);
            } else if (page.tab == static_cast<std::uint8_t>(LightingTab::Scenes)) {
                const lighting::Property* mode =
                    page.lamp ? writable_property(*page.lamp, "mode") : nullptr;
                // Twelve scenes are visible, so 30 choices end at position 18. Without a writable
                // mode the end is 0, which brings the grid back to the top.
                max = floor_minus(mode ? mode->choices.size() : 0, 12);
            }
            if (max) {
                // The grid moves two positions a notch.
                const std::uint64_t next = scrolled(page.recipe_scroll, 2 * n, *max);
                moved = next != page.recipe_scroll;
                page.recipe_scroll = next;
            }
        }
    }
    // Runs on every page, so one wheel turn can move both the lighting content and the panel's
    // rows, of which five are visible.
    const std::uint64_t next =
        scrolled(panel.list_scroll, notches, floor_minus(panel.rows.size(), 5));
    if (next != panel.list_scroll) {
        panel.list_scroll = static_cast<std::size_t>(next);
        moved = true;
    }
    return moved;
}

std::optional<std::string> take_lamp_power_reply(QuickControlsPanel& panel, std::uint8_t finished,
                                                 const lighting::LampResult& result, Instant now) {
    auto status = take_lamp_read(panel.lighting, result, now);
    const std::uint8_t pending = panel.lamp_power_request;
    // The request settles only if it is still the one this job carried. If the job carried on and
    // the user has since clicked to off, off stays pending. A failed job clears its request too
    // but plans no read-back, so the next click starts from the lamp's last known power.
    if (pending == finished) {
        panel.lamp_power_request = kNoPowerRequest;
        panel.lamp_read_back = result ? std::optional<Instant>(now + kPowerReadBack) : std::nullopt;
    } else {
        // The user toggled again while this job ran: the newer choice stays pending and goes out
        // next, whatever the lamp reported for the older one, so a reversed click is never
        // undone by sending its opposite.
        panel.lamp_read_back.reset();
    }
    return status;
}

}  // namespace vellora::quick_controls
