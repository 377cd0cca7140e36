#pragma once
// The lighting page's clicks, property changes, wheel scroll and the panel-level lamp queries.
// Everything that blocks or leaves the UI thread goes through LightingActions, which the dock
// binds to the panel's job starters, its keyboard focus and the recipe store's folder; tests
// bind fakes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.hpp"
#include "base/json.hpp"
#include "lighting/recipes/recipe_store.hpp"
#include "quick_controls/lighting_page_model.hpp"
#include "quick_controls/panel_model.hpp"
#include "quick_controls/panel_regions.hpp"

namespace vellora::quick_controls {

class LightingActions {
  public:
    virtual ~LightingActions() = default;
    virtual Instant now() = 0;

    // Job starters; each decides for itself whether its slot lets it start.
    virtual void start_lamp_power() = 0;
    virtual void start_seat_sensing(LampJobArgument argument, bool on) = 0;
    virtual void start_apply_recipe(lighting::Recipe recipe) = 0;
    virtual void start_lamp_refresh() = 0;
    virtual void start_lamp_list_refresh() = 0;
    virtual void start_set_property(LampJobArgument argument, std::string name,
                                    json::Value value) = 0;
    // A QR login on its own worker; none when the lighting folder is unknown or no worker ran.
    virtual std::optional<lighting::QrLoginHandle> start_qr_login() = 0;

    // Keyboard focus: taken for text entry (true when the panel holds it afterwards) and given
    // back to the window that had it.
    virtual bool take_keyboard_focus() = 0;
    virtual void return_keyboard_focus(std::uintptr_t window) = 0;

    // The lighting folder the recipe store writes to.
    virtual std::optional<std::filesystem::path> recipe_folder() = 0;
    virtual void cancel_recipe_run(std::string_view lamp_id) = 0;
    virtual std::uint64_t refresh_controller(lighting::LampController& controller, bool force) = 0;
};

// What the panel does after a page action.
enum class LightingEffect : std::uint8_t { none, repaint, refit };

LightingEffect lighting_click(QuickControlsPanel& panel, const PanelHitRegion& target,
                              LightingActions& actions);

void change_lamp_property(QuickControlsPanel& panel, std::string_view name,
                          const json::Value& value, LightingActions& actions);
bool queue_shown_lamp_change(QuickControlsPanel& panel, std::string_view name, std::uint32_t value);
LampControllerRef shown_lamp_controller(const QuickControlsPanel& panel);
std::optional<lighting::LampState> shown_lamp(const QuickControlsPanel& panel);
std::optional<lighting::LampState> lighting_page_snapshot(const QuickControlsPanel& panel);

// A wheel turn no slider took (positive notches scroll up): the lighting page's list or recipe
// grid, then the panel's own rows. True when anything moved (repaint).
bool scroll_lighting_page(QuickControlsPanel& panel, std::int32_t notches);

// Ends text entry: wipes the shared text buffer, hides the password, unfocuses the editor's
// field and gives the keyboard back when entry had taken it.
void end_text_entry(QuickControlsPanel& panel, LightingActions& actions);

// Takes the power job's reply: the lamp result goes to the page, and the power request settles.
// `finished` is the request the job carried.
std::optional<std::string> take_lamp_power_reply(QuickControlsPanel& panel, std::uint8_t finished,
                                                 const lighting::LampResult& result, Instant now);

}  // namespace vellora::quick_controls
