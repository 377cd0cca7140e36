/*
 * Turns keys, pointer events, wheel notches, search text and dock syncs into changes of one
 * MainWindowState and, where the dock has to act, into an optional MainWindowAction for the
 * caller. Clicks and Return or Space meet in dispatch_main_window_target, which changes the state,
 * calls the host or builds an action from a copy of the current DockFacts. A press records the
 * target and may start a drag, moves update that drag, and the release finishes it. Hit tests and
 * drags read the targets and layout held in the state. The visible lists hold indices into the
 * full pin and catalogue lists, so refilter_app_lists has to run after either list, the category
 * or the search text changes.
 */
#include "app_window/main_window_input.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "base/unicode_case.hpp"
#include "shell/pin_catalog/catalog_rules.hpp"

namespace vellora::app_window {

namespace {

namespace act = main_window_action;

constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();
// The catalogue is a grid of three columns; its scroll counts whole rows of entries.
constexpr std::uint64_t kCatalogColumns = 3;
// How far one wheel notch moves a page.
constexpr float kPageWheelStep = 36.0F;
// Snapping radius around an anchor, and the wider radius that keeps the anchor already held so
// the clock does not flicker between snapped and free at the edge of the circle.
constexpr float kSnapRadius = 12.0F;
constexpr float kSnapHoldRadius = 16.0F;
// Smallest divisor axis_position uses, so an axis whose half has no length cannot cause a division
// by zero.
constexpr float kTinySpan = 1.1920929e-7F;
constexpr std::uint16_t kClockArrowStep = 10;
// Clock positions run from 0 to 1000 on both axes, with 500 at the preview's centre, independent
// of the preview's size on screen.
constexpr std::uint16_t kClockMax = 1000;
constexpr std::uint16_t kClockCentre = 500;

// Limits for the keyboard steps in step_slider. drag_dock_slider spells the same ranges as
// literals (32 + 16, 75 / 100 + 1, 48), so a change here has to be made there too.
constexpr double kIconSizeMin = 16;
constexpr double kIconSizeMax = 48;
constexpr double kHoverScaleMin = 1.0;
constexpr double kHoverScaleMax = 1.75;
constexpr double kBottomGapMin = 0;
constexpr double kBottomGapMax = 48;

// Clamps with NaN read as the low end, so a degenerate rectangle or span never yields NaN.
template <typename T>
T clamp_or_low(T v, T lo, T hi) noexcept {
    // The negated comparison is what catches NaN: v >= lo is false for NaN, whereas a plain v < lo
    // would let it through.
    if (!(v >= lo)) {
        return lo;
    }
    return v > hi ? hi : v;
}

// Half away from zero; negatives and NaN give 0; beyond the range saturates.
std::uint64_t round_to_u64(double v) noexcept {
    if (!(v > 0)) {
        return 0;
    }
    // Adding a half before the floor rounds 2.5 to 3 and 2.4 to 2.
    const double r = std::floor(v + 0.5);
    // The bound is 2^64, the first double that no longer fits. Converting such a value to an
    // integer would be undefined, so it is caught before the cast.
    if (r >= 18446744073709551616.0) {
        return kU64Max;
    }
    return static_cast<std::uint64_t>(r);
}

// Product that stops at the largest value instead of wrapping. The test divides rather than
// multiplies, so it cannot overflow itself, and a zero a is excluded first because it would be the
// divisor.
std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) noexcept {
    if (a != 0 && b > kU64Max / a) {
        return kU64Max;
    }
    return a * b;
}

// clamp(current − unit × notches, 0, high) without wrapping in either direction.
std::uint64_t scroll_by_notches(std::uint64_t current, std::uint64_t unit, std::int32_t notches,
                                std::uint64_t high) noexcept {
    std::uint64_t moved = 0;
    // Positive notches move towards the start and stop at 0. With current 6, unit 3 and 1 notch
    // the result is 3; with 3 notches, 9 exceeds 6 and the result is 0.
    if (notches >= 0) {
        const std::uint64_t back = saturating_mul(unit, static_cast<std::uint64_t>(notches));
        moved = current > back ? current - back : 0;
    } else {
        // Widening to 64 bits before negating matters for the smallest 32-bit value, whose
        // positive counterpart does not fit in 32 bits.
        const std::uint64_t forward =
            saturating_mul(unit, static_cast<std::uint64_t>(-static_cast<std::int64_t>(notches)));
        moved = forward > kU64Max - current ? kU64Max : current + forward;
    }
    // The limit is applied in both directions, so a current position left beyond a shrunken list
    // is also pulled back.
    return std::min(moved, high);
}

// Rounds an entry offset down to the first entry of its row: 7 becomes 6, and 6 stays 6.
std::uint64_t whole_catalog_rows(std::uint64_t scroll) noexcept {
    return scroll - scroll % kCatalogColumns;
}

// True only while the Pins section of the Dock page is showing. Filtering, list scrolling by wheel
// and icon prefetching all depend on it.
bool dock_pins_section(const MainWindowState& state) noexcept {
    return state.page == SettingsFeature::Dock && state.section == SettingsSection::Pins;
}

bool passes_category(const appearance::App& app, AppCategory category,
                     const shell::AppCatalog& catalog) {
    switch (category) {
        case AppCategory::All:
            return true;
        case AppCategory::UserInstalled:
            return !shell::is_system_app(catalog, app);
        case AppCategory::System:
            return shell::is_system_app(catalog, app);
    }
    // Reached only by a category value outside the enumerators; such a value filters nothing out.
    return true;
}

// A miss gives a default-constructed target, so callers can compare targets without handling an
// optional.
MainWindowTarget target_at(const MainWindowState& state, float x, float y) noexcept {
    const std::optional<TargetEntry> hit = hit_test_main_window(state.targets, x, y);
    return hit ? hit->target : MainWindowTarget{};
}

// Finds the first pin with exactly this id. The result indexes the full pins list, not the
// filtered one.
std::optional<std::size_t> pin_index_by_id(std::span<const appearance::App> pins,
                                           std::string_view id) {
    for (std::size_t i = 0; i < pins.size(); ++i) {
        if (pins[i].Id == id) {
            return i;
        }
    }
    return std::nullopt;
}

// Drops the selection only if it names this pin. Callers that pass an id out of a pins vector must
// do so before erasing that element, since the view points into it.
void clear_selection_if(MainWindowState& state, std::string_view id) {
    if (state.selected_pin && *state.selected_pin == id) {
        state.selected_pin.reset();
    }
}

MainWindowAction clock_action(appearance::ClockConfig clock) {
    return MainWindowAction{act::DesktopClock{clock}};
}

MainWindowAction pins_action(std::vector<appearance::App> pins) {
    return MainWindowAction{act::Pins{std::move(pins)}};
}

std::optional<MainWindowAction> show_section(MainWindowState& state, std::uint8_t section,
                                             const DockFacts& dock, MainWindowHost& host) {
    // The section arrives as a raw byte from a target, so it is checked against the last
    // enumerator before the cast.
    if (section > static_cast<std::uint8_t>(SettingsSection::Pins)) {
        return std::nullopt;
    }
    // Switching the page resets the section to General, so the requested section has to be set
    // after this call.
    if (state.page != SettingsFeature::Dock) {
        switch_main_window_page(state, SettingsFeature::Dock, host);
    }
    state.section = static_cast<SettingsSection>(section);
    state.focused = {};
    state.preview_hover_x = kNoPreviewHover;
    state.page_scroll = 0;
    // refilter_app_lists does nothing unless the state already shows the Pins section, so page and
    // section are in place by now. The catalogue is requested on each such visit while the dock is
    // enabled.
    if (state.section == SettingsSection::Pins && dock.sync.dock_enabled) {
        refilter_app_lists(state, dock.pins);
        host.start_app_catalogue(dock.pins);
    }
    return std::nullopt;
}

// Selecting the pin that is already selected clears the selection, and so does an index past the
// end of the list. The selection is kept as an id rather than an index, so it still names the same
// pin after a reorder.
std::optional<MainWindowAction> select_pin(MainWindowState& state, std::uint64_t index,
                                           const DockFacts& dock) {
    if (index >= dock.pins.size()) {
        state.selected_pin.reset();
        return std::nullopt;
    }
    const std::string& id = dock.pins[index].Id;
    if (state.selected_pin && *state.selected_pin == id) {
        state.selected_pin.reset();
    } else {
        state.selected_pin = id;
    }
    return std::nullopt;
}

std::optional<MainWindowAction> remove_pin(MainWindowState& state, std::uint64_t index,
                                           const DockFacts& dock) {
    if (index >= dock.pins.size()) {
        return std::nullopt;
    }
    // The edit is made on a copy, and the whole new list travels in the action. The dock's own
    // list stays as it is until the dock applies it.
    std::vector<appearance::App> pins(dock.pins.begin(), dock.pins.end());
    const auto at = pins.begin() + static_cast<std::ptrdiff_t>(index);
    // Must come before the erase, while the element holding the id still exists.
    clear_selection_if(state, at->Id);
    pins.erase(at);
    return pins_action(std::move(pins));
}

// Pins a catalogue entry that is not pinned yet, or unpins one that is. The index refers to the
// full catalogue, not to the filtered visible_catalog.
std::optional<MainWindowAction> toggle_catalog_app(MainWindowState& state, std::uint64_t index,
                                                   const DockFacts& dock) {
    if (index >= state.catalog.apps.size()) {
        return std::nullopt;
    }
    const appearance::App& entry = state.catalog.apps[index];
    std::vector<appearance::App> pins(dock.pins.begin(), dock.pins.end());
    // Ids are matched without regard to ASCII case here, so an entry whose id differs from its
    // pin's only in case unpins it instead of adding a second pin.
    const auto found = std::find_if(pins.begin(), pins.end(), [&](const appearance::App& pin) {
        return equals_ignore_ascii_case(pin.Id, entry.Id);
    });
    if (found != pins.end()) {
        clear_selection_if(state, found->Id);
        pins.erase(found);
    } else {
        pins.push_back(entry);
        // The new pin is selected before the dock has taken it over. Until its id appears in
        // dock.pins, edit_selected_pin finds no match and does nothing.
        state.selected_pin = entry.Id;
    }
    return pins_action(std::move(pins));
}

std::optional<MainWindowAction> choose_category(MainWindowState& state, std::uint8_t category,
                                                const DockFacts& dock) {
    if (category > static_cast<std::uint8_t>(AppCategory::System)) {
        return std::nullopt;
    }
    state.category = static_cast<AppCategory>(category);
    // Both lists get new contents, so old scroll offsets would point at unrelated entries, and the
    // selected pin might no longer be visible.
    state.pinned_scroll = 0;
    state.catalog_scroll = 0;
    state.selected_pin.reset();
    refilter_app_lists(state, dock.pins);
    return std::nullopt;
}

// Removes the selected pin, or moves it by step places among the visible pins. step is ignored
// when remove is set.
std::optional<MainWindowAction> edit_selected_pin(MainWindowState& state, bool remove,
                                                  std::int64_t step, const DockFacts& dock) {
    if (!state.selected_pin) {
        return std::nullopt;
    }
    // The selection can outlive its pin, so the id is looked up afresh and a missing pin ends the
    // edit without an action.
    const std::optional<std::size_t> s = pin_index_by_id(dock.pins, *state.selected_pin);
    if (!s) {
        return std::nullopt;
    }
    std::vector<appearance::App> pins(dock.pins.begin(), dock.pins.end());
    if (remove) {
        pins.erase(pins.begin() + static_cast<std::ptrdiff_t>(*s));
        state.selected_pin.reset();
        return pins_action(std::move(pins));
    }
    const auto& visible = state.visible_pins;
    // A move is counted in the filtered list, so a pin hidden by the current category has no place
    // to move from.
    const auto j = std::find(visible.begin(), visible.end(), *s);
    if (j == visible.end()) {
        return std::nullopt;
    }
    const std::int64_t from = j - visible.begin();
    const std::int64_t count = static_cast<std::int64_t>(visible.size());
    // The step comes from a target's number: keep the sum from overflowing before the check.
    if (step < -count || step > count) {
        return std::nullopt;
    }
    const std::int64_t p = from + step;
    // A move past either end is refused rather than wrapped round.
    if (p < 0 || p >= count) {
        return std::nullopt;
    }
    const std::size_t other = visible[static_cast<std::size_t>(p)];
    if (other >= pins.size()) {
        return std::nullopt;  // the visible list predates a shorter pins list
    }
    // The visible neighbours trade places in the full list, and hidden pins between them stay put.
    // With visible pins {0, 3, 5}, pin 3 selected and a step of -1, from is 1, p is 0, and pins[3]
    // swaps with pins[0].
    std::swap(pins[*s], pins[other]);
    return pins_action(std::move(pins));
}

// Clears only the active flag. The drag's x and y stay readable, which on_main_window_button_up
// relies on when it builds its action.
void end_clock_drag(MainWindowState& state) noexcept {
    state.clock_drag.active = false;
}

// The clock position one arrow step away, kept inside 0..1000.
std::uint16_t arrow_step(std::uint16_t v, int direction) noexcept {
    // A stored value above 1000 is brought into range first, so the first step from it already
    // moves. From 995 a step up gives 1005, which is clamped to 1000.
    const int moved = static_cast<int>(std::min(v, kClockMax)) + direction * kClockArrowStep;
    return static_cast<std::uint16_t>(std::clamp(moved, 0, static_cast<int>(kClockMax)));
}

// Moves one slider by a keyboard step: 1 for icon size and bottom gap, 0.01 for hover scale. Each
// key press is a finished change, so the action is always a commit; an unknown slider number gives
// no action.
std::optional<MainWindowAction> step_slider(std::uint64_t slider, int direction,
                                            const DockFacts& dock) {
    appearance::Controls c = dock.controls;
    switch (slider) {
        case 0:
            c.iconSize = clamp_or_low(c.iconSize + direction, kIconSizeMin, kIconSizeMax);
            break;
        case 1:
            c.hoverScale =
                clamp_or_low(c.hoverScale + direction * 0.01, kHoverScaleMin, kHoverScaleMax);
            break;
        case 2:
            c.bottomGap = clamp_or_low(c.bottomGap + direction, kBottomGapMin, kBottomGapMax);
            break;
        default:
            return std::nullopt;
    }
    return MainWindowAction{act::LiveControls{c, true}};
}

// Moves the focus to the next enabled target, or to the previous one while Shift is down, wrapping
// at both ends. The ring is rebuilt from the current targets on each call.
void move_focus(MainWindowState& state, MainWindowHost& host) {
    std::vector<MainWindowTarget> ring;
    for (const TargetEntry& entry : state.targets) {
        // The first empty target marks the end of the used entries.
        if (entry.target.none()) {
            break;
        }
        if (!entry.enabled) {
            continue;
        }
        // Neighbouring entries for the same target count as one stop. In a ring A, A, B the search
        // below would find the first A each time, and one step on would land on A again, so B
        // could not be reached.
        if (!ring.empty() && targets_equal(ring.back(), entry.target)) {
            continue;
        }
        ring.push_back(entry.target);
    }
    if (ring.empty()) {
        return;
    }
    const bool backwards = host.shift_down();
    const std::size_t n = ring.size();
    // Adding n - 1 modulo n is one step back without going below zero: with 4 stops, index 0 goes
    // to 3.
    const std::size_t step = backwards ? n - 1 : 1;
    const auto at = std::find_if(ring.begin(), ring.end(), [&](const MainWindowTarget& t) {
        return targets_equal(t, state.focused);
    });
    if (at != ring.end()) {
        const auto i = static_cast<std::size_t>(at - ring.begin());
        state.focused = ring[(i + step) % n];
    } else {
        // With no focus, or with a focused target that has left the ring, forward starts at the
        // first stop and backward at the last.
        state.focused = backwards ? ring[n - 1] : ring[0];
    }
}

// Maps 0..1000 to a coordinate in two straight pieces that meet at the centre, because the centre
// need not lie halfway. With lo 10, centre 50 and hi 110, 250 gives 30 and 750 gives 80. Values
// above 1000 give hi.
float axis_point(float lo, float centre, float hi, std::uint16_t v) noexcept {
    if (v <= kClockCentre) {
        return lo + (centre - lo) * static_cast<float>(v) / 500.0F;
    }
    return centre +
           (hi - centre) * static_cast<float>(std::min(v, kClockMax) - kClockCentre) / 500.0F;
}

// The inverse of axis_point, rounded to a whole position. With lo 10, centre 50 and hi 110, 30
// gives 250 and 80 gives 750. Coordinates outside lo..hi end at 0 or 1000.
std::uint16_t axis_position(float v, float lo, float centre, float hi) noexcept {
    float result = 0;
    if (v < centre) {
        const float fraction = (v - lo) / std::max(centre - lo, kTinySpan);
        result = clamp_or_low(fraction, 0.0F, 1.0F) * 500.0F;
    } else {
        const float fraction = (v - centre) / std::max(hi - centre, kTinySpan);
        result = 500.0F + clamp_or_low(fraction, 0.0F, 1.0F) * 500.0F;
    }
    return static_cast<std::uint16_t>(std::min<std::uint64_t>(round_to_u64(result), 65535));
}

std::optional<std::uint32_t> u32_value(const lighting::ValueMap& values, const char* key) {
    const auto it = values.find(key);
    if (it == values.end()) {
        return std::nullopt;
    }
    return it->second.as_int<std::uint32_t>();
}

}  // namespace

// --- Targets and actions ---

std::optional<MainWindowAction> dispatch_main_window_target(MainWindowState& state,
                                                            const MainWindowTarget& target,
                                                            const DockFacts& dock,
                                                            MainWindowHost& host) {
    switch (target.op) {
        case TargetOp::ShowPage:
            // The byte is checked against the last page before the cast; a larger one is ignored.
            if (target.byte <= static_cast<std::uint8_t>(SettingsFeature::Widgets)) {
                switch_main_window_page(state, static_cast<SettingsFeature>(target.byte), host);
            }
            return std::nullopt;
        case TargetOp::ShowSection:
            return show_section(state, target.byte, dock, host);
        case TargetOp::ToggleDock:
            return MainWindowAction{act::ToggleDock{}};
        case TargetOp::ToggleLighting:
            return MainWindowAction{act::ToggleLighting{}};
        case TargetOp::ToggleDesktopClock: {
            // Clock actions carry a whole config, so the current one is copied and a single field
            // changed; the rest of the dock's clock settings survive.
            appearance::ClockConfig clock = dock.clock;
            clock.Enabled = !clock.Enabled;
            return clock_action(clock);
        }
        case TargetOp::ClockSize: {
            appearance::ClockConfig clock = dock.clock;
            clock.Size = target.byte;
            return clock_action(clock);
        }
        case TargetOp::ClockAnchor: {
            appearance::ClockConfig clock = dock.clock;
            clock.X = target.x;
            clock.Y = target.y;
            return clock_action(clock);
        }
        case TargetOp::ToggleTaskbarHiding:
            return MainWindowAction{act::ToggleTaskbarHiding{}};
        case TargetOp::ToggleBell:
            return MainWindowAction{act::ToggleNotificationBell{}};
        case TargetOp::ToggleLaunchAtLogin:
            return MainWindowAction{act::ToggleLaunchAtLogin{}};
        case TargetOp::ChooseTheme:
            return MainWindowAction{act::Theme{target.byte}};
        case TargetOp::ChooseSeason:
            return MainWindowAction{act::Season{static_cast<appearance::SeasonKind>(target.byte)}};
        case TargetOp::ChooseWaveStyle:
            return MainWindowAction{act::WaveStyle{target.byte}};
        case TargetOp::ToggleCoverColors:
            return MainWindowAction{act::ToggleWaveColorFromCover{}};
        case TargetOp::QuitApp:
            return MainWindowAction{act::Quit{}};
        case TargetOp::CloseWindow:
            return MainWindowAction{act::CloseWindow{}};
        case TargetOp::MinimizeWindow:
            host.minimize();
            return std::nullopt;
        case TargetOp::MaximizeWindow:
            host.toggle_maximize();
            return std::nullopt;
        case TargetOp::RestoreDefaults:
            // Sent as a commit, like a finished slider change, with all controls replaced at once.
            return MainWindowAction{act::LiveControls{dock.defaults, true}};
        case TargetOp::SelectPin:
            return select_pin(state, target.number, dock);
        case TargetOp::RemovePin:
            return remove_pin(state, target.number, dock);
        case TargetOp::CatalogApp:
            return toggle_catalog_app(state, target.number, dock);
        case TargetOp::ChooseCategory:
            return choose_category(state, target.byte, dock);
        case TargetOp::RemoveSelectedPin:
            return edit_selected_pin(state, true, 0, dock);
        case TargetOp::MoveSelectedPin:
            return edit_selected_pin(state, false, target.signed_step(), dock);
        case TargetOp::ClearSearch:
            // The search text lives both in the host's search box and in the state, so both are
            // cleared before the lists are filtered again.
            host.clear_search_box();
            state.search_text.clear();
            refilter_app_lists(state, dock.pins);
            return std::nullopt;
        case TargetOp::RefreshLamps:
            host.refresh_hosted_lamps();
            return std::nullopt;
        // These targets work by pressing and dragging, and two of them also by arrow keys, so
        // activating them does nothing.
        case TargetOp::ClockPreview:
        case TargetOp::DockSlider:
        case TargetOp::ListScrollBar:
        case TargetOp::None:
            return std::nullopt;
    }
    return std::nullopt;
}

void switch_main_window_page(MainWindowState& state, SettingsFeature page, MainWindowHost& host) {
    // Choosing the page already shown keeps its section, scroll position and focus.
    if (state.page == page) {
        return;
    }
    state.page = page;
    state.section = SettingsSection::General;
    end_clock_drag(state);
    // Hover, focus and press refer to targets of the page being left. Kept, they could match or
    // act on something that is no longer shown.
    state.hovered = {};
    state.focused = {};
    state.pressed = {};
    state.preview_hover_x = kNoPreviewHover;
    state.page_scroll = 0;
    // The hosted panel belongs to the Lighting page alone, so going to any other page drops it.
    if (page != SettingsFeature::Lighting) {
        host.drop_hosted_panel();
    }
    host.repaint();
}

// Returns ascending indices into pins rather than copies. edit_selected_pin needs them to
// translate a move among visible pins into a swap in the full list.
std::vector<std::size_t> filter_pins_by_category(std::span<const appearance::App> pins,
                                                 AppCategory category,
                                                 const shell::AppCatalog& catalog) {
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < pins.size(); ++i) {
        if (passes_category(pins[i], category, catalog)) {
            kept.push_back(i);
        }
    }
    return kept;
}

// Rebuilds both visible lists from the category, the search text and the given pins, then pulls
// the scroll offsets back into range. Outside the Pins section it returns at once, so entering
// that section has to call it again.
void refilter_app_lists(MainWindowState& state, std::span<const appearance::App> pins) {
    if (!dock_pins_section(state)) {
        return;
    }
    state.visible_pins = filter_pins_by_category(pins, state.category, state.catalog);
    // The search ignores surrounding white space and case. A text of white space only gives an
    // empty needle, which matches every name. The search narrows the catalogue but not the pins.
    const std::string needle = unicode_lower(trim_unicode_white_space(state.search_text));
    state.visible_catalog.clear();
    for (std::size_t i = 0; i < state.catalog.apps.size(); ++i) {
        const appearance::App& app = state.catalog.apps[i];
        if (!passes_category(app, state.category, state.catalog)) {
            continue;
        }
        if (!needle.empty() && unicode_lower(app.Name).find(needle) == std::string::npos) {
            continue;
        }
        state.visible_catalog.push_back(i);
    }
    // The offset is limited to the last entry and then rounded down to its row. With 8 entries
    // left and an old offset of 12, it becomes 7 and then 6.
    const std::uint64_t last_entry =
        state.visible_catalog.empty() ? 0 : state.visible_catalog.size() - 1;
    state.catalog_scroll = whole_catalog_rows(std::min(state.catalog_scroll, last_entry));
    const std::uint64_t last_pin = state.visible_pins.empty() ? 0 : state.visible_pins.size() - 1;
    state.pinned_scroll = std::min(state.pinned_scroll, last_pin);
}

// --- Keyboard and pointer ---

std::optional<MainWindowAction> on_main_window_key(MainWindowState& state, std::uint32_t vk,
                                                   const DockFacts& dock, MainWindowHost& host) {
    std::optional<MainWindowAction> result;
    const bool arrow = vk == kVkLeft || vk == kVkUp || vk == kVkRight || vk == kVkDown;
    if (vk == kVkTab) {
        move_focus(state, host);
    } else if (vk == kVkReturn || vk == kVkSpace) {
        if (!state.focused.none()) {
            result = dispatch_main_window_target(state, state.focused, dock, host);
        }
    } else if (vk == kVkEscape) {
        result = MainWindowAction{act::CloseWindow{}};
    } else if (arrow && state.focused.op == TargetOp::ClockPreview) {
        appearance::ClockConfig clock = dock.clock;
        if (vk == kVkLeft || vk == kVkRight) {
            clock.X = arrow_step(clock.X, vk == kVkLeft ? -1 : 1);
        } else {
            clock.Y = arrow_step(clock.Y, vk == kVkUp ? -1 : 1);
        }
        result = clock_action(clock);
    } else if ((vk == kVkLeft || vk == kVkRight) && state.focused.op == TargetOp::DockSlider) {
        result = step_slider(state.focused.number, vk == kVkLeft ? -1 : 1, dock);
    }
    host.repaint();
    return result;
}

// Advances whichever drag is running, then updates the hover. Only a slider drag can yield an
// action here, and it is an uncommitted one; clock and list drags change only the window's state.
std::optional<MainWindowAction> on_main_window_mouse_move(MainWindowState& state, float x, float y,
                                                          MainWindowHost& host) {
    std::optional<MainWindowAction> result;
    if (state.clock_drag.active) {
        drag_clock_preview(state, x, y, host);
    }
    if (state.list_drag.active) {
        drag_list_scroll(state, y, host);
    }
    if (state.slider_drag) {
        result = drag_dock_slider(state, x, false, host);
    }
    const MainWindowTarget hovered = target_at(state, x, y);
    const float preview_x = state.layout.preview_strip && state.layout.preview_strip->contains(x, y)
                                ? x
                                : kNoPreviewHover;
    // Repaints only when the hovered target or the preview position has changed, so plain movement
    // within one target costs nothing.
    if (!targets_equal(hovered, state.hovered) || preview_x != state.preview_hover_x) {
        state.hovered = hovered;
        state.preview_hover_x = preview_x;
        host.repaint();
    }
    return result;
}

std::optional<MainWindowAction> on_main_window_button_down(MainWindowState& state, float x, float y,
                                                           const DockFacts& dock,
                                                           MainWindowHost& host) {
    // A press only remembers its target; the click itself is carried out by
    // on_main_window_button_up.
    const std::optional<TargetEntry> hit = hit_test_main_window(state.targets, x, y);
    state.pressed = hit ? hit->target : MainWindowTarget{};

    if (state.pressed.op == TargetOp::ClockPreview && state.layout.clock_preview) {
        const ClockPreviewGeometry& g = *state.layout.clock_preview;
        const std::uint16_t cx = std::min(dock.clock.X, kClockMax);
        const std::uint16_t cy = std::min(dock.clock.Y, kClockMax);
        ClockDrag drag;
        drag.active = true;
        drag.x = cx;
        drag.y = cy;
        // Pressing on the clock keeps the distance between pointer and clock, so it does not jump
        // under the hand. A press elsewhere leaves that distance at its initial value, and the
        // clock is brought to the pointer.
        if (clock_position_rect(g, cx, cy).contains(x, y)) {
            const graphics::PointF at = clock_position_point(g, cx, cy);
            drag.dx = x - at.x;
            drag.dy = y - at.y;
        }
        state.clock_drag = drag;
        host.capture_mouse();
        drag_clock_preview(state, x, y, host);
    }

    if (state.pressed.op == TargetOp::ListScrollBar && state.layout.scroll_bar) {
        const CatalogScrollBar& bar = *state.layout.scroll_bar;
        const bool on_thumb = bar.thumb_top <= y && y <= bar.thumb_top + bar.thumb_height;
        // On the thumb, the grabbed spot stays under the pointer. Elsewhere on the bar half the
        // thumb's height is used, which centres the thumb on the pointer.
        state.list_drag = ListScrollDrag{true, on_thumb ? y - bar.thumb_top : bar.thumb_height / 2};
        host.capture_mouse();
        drag_list_scroll(state, y, host);
        host.repaint();
    }

    if (hit && hit->target.op == TargetOp::DockSlider) {
        // All three values are copied, not just the dragged one, because each action carries a
        // full set of controls and later moves come without DockFacts.
        state.slider_drag = SliderDrag{hit->target.number, dock.controls.iconSize,
                                       dock.controls.hoverScale, dock.controls.bottomGap};
        host.capture_mouse();
        // Applies the pressed position at once, so a click on the track moves the slider without
        // any further movement. The action is not a commit; that follows on release.
        return drag_dock_slider(state, x, false, host);
    }
    return std::nullopt;
}

std::optional<MainWindowAction> on_main_window_button_up(MainWindowState& state, float x, float y,
                                                         const DockFacts& dock,
                                                         MainWindowHost& host) {
    std::optional<MainWindowAction> result;
    if (state.clock_drag.active) {
        // The release point counts as the last move. It has to be applied before the drag ends,
        // because drag_clock_preview ignores an inactive drag.
        drag_clock_preview(state, x, y, host);
        end_clock_drag(state);
        appearance::ClockConfig clock = dock.clock;
        clock.X = state.clock_drag.x;
        clock.Y = state.clock_drag.y;
        result = clock_action(clock);
        // In each branch the drag is cleared before the capture is given up, so if the release
        // leads to on_main_window_capture_lost, that finds no drag to finish a second time.
        host.release_capture();
    } else if (state.list_drag.active) {
        drag_list_scroll(state, y, host);
        state.list_drag = {};
        host.release_capture();
    } else if (state.slider_drag) {
        // The commit flag makes this return an action even if the value did not change since the
        // last move, as long as the slider's target is still there.
        result = drag_dock_slider(state, x, true, host);
        state.slider_drag.reset();
        host.release_capture();
    } else if (const std::optional<TargetEntry> hit = hit_test_main_window(state.targets, x, y)) {
        // Pressing one target and releasing over a different one does nothing, so a click can be
        // called off by sliding away.
        if (state.pressed.none() || targets_equal(state.pressed, hit->target)) {
            state.focused = {};
            result = dispatch_main_window_target(state, hit->target, dock, host);
        }
    }
    state.pressed = {};
    host.repaint();
    return result;
}

void on_main_window_wheel(MainWindowState& state, float /*x*/, float y, std::int32_t notches,
                          MainWindowHost& host) {
    if (!dock_pins_section(state)) {
        const float max =
            clamp_or_low(state.layout.page_max_scroll, 0.0F, std::numeric_limits<float>::max());
        // The stored offset is brought into range first. Otherwise, after the page became shorter,
        // the first notches would only use up the excess and nothing would seem to move.
        const float from = clamp_or_low(state.page_scroll, 0.0F, max);
        state.page_scroll =
            clamp_or_low(from - kPageWheelStep * static_cast<float>(notches), 0.0F, max);
        host.repaint();
        return;
    }
    const std::uint64_t visible_pins = state.visible_pins.size();
    const std::optional<PinsBoundary>& boundary = state.layout.pins_boundary;
    // Above the boundary the wheel scrolls the pinned list, below it the catalogue.
    if (boundary && y < boundary->y) {
        const std::uint64_t per_row = boundary->per_row;
        const std::uint64_t two_rows = saturating_mul(per_row, 2);
        // Two rows of pins are shown at once. With 12 visible pins and 4 per row the offset may go
        // up to 4. If the pins fit into two rows there is nothing to scroll, and the wheel falls
        // through to the catalogue.
        if (visible_pins > two_rows) {
            state.pinned_scroll =
                scroll_by_notches(state.pinned_scroll, per_row, notches, visible_pins - two_rows);
            host.repaint();
            return;
        }
    }
    // Rounds up so a partly filled row counts: 7 entries make 3 rows. Without a scroll bar in the
    // layout, the last row, here 2, becomes the limit.
    const std::uint64_t rows =
        (state.visible_catalog.size() + kCatalogColumns - 1) / kCatalogColumns;
    std::uint64_t max_row =
        state.layout.scroll_bar ? state.layout.scroll_bar->max_row : (rows == 0 ? 0 : rows - 1);
    // Keeps the multiplication by the column count below from overflowing.
    max_row = std::min(max_row, kU64Max / kCatalogColumns);
    const std::uint64_t row =
        scroll_by_notches(state.catalog_scroll / kCatalogColumns, 1, notches, max_row);
    state.catalog_scroll = row * kCatalogColumns;
    host.repaint();
}

// Ends the running drag when the mouse capture goes elsewhere. A clock drag is abandoned without
// an action, while a slider drag commits its last values, which moves have already sent as
// uncommitted ones.
std::optional<MainWindowAction> on_main_window_capture_lost(MainWindowState& state,
                                                            MainWindowHost& host) {
    std::optional<MainWindowAction> result;
    bool ended = false;
    if (state.clock_drag.active) {
        end_clock_drag(state);
        ended = true;
    }
    if (state.list_drag.active) {
        state.list_drag = {};
        ended = true;
    }
    if (state.slider_drag) {
        const SliderDrag& drag = *state.slider_drag;
        // Built before the reset, because drag refers to the object that the reset destroys.
        result = MainWindowAction{
            act::LiveControls{{drag.icon_size, drag.hover_scale, drag.bottom_gap}, true}};
        state.slider_drag.reset();
        ended = true;
    }
    if (ended) {
        state.pressed = {};
        host.repaint();
    }
    return result;
}

void on_main_window_mouse_leave(MainWindowState& state, MainWindowHost& host) {
    state.hovered = {};
    state.preview_hover_x = kNoPreviewHover;
    host.repaint();
}

// Filters the catalogue by the new text, starting again from its top. The text is stored even when
// another section is showing, where the filtering itself is skipped.
void on_search_text(MainWindowState& state, std::string text, std::span<const appearance::App> pins,
                    MainWindowHost& host) {
    state.search_text = std::move(text);
    state.catalog_scroll = 0;
    refilter_app_lists(state, pins);
    host.repaint();
}

// --- Drags ---

graphics::PointF clock_position_point(const ClockPreviewGeometry& g, std::uint16_t x,
                                      std::uint16_t y) noexcept {
    return {axis_point(g.min_x, g.centre_x, g.max_x, x),
            axis_point(g.min_y, g.centre_y, g.max_y, y)};
}

// The clock's outline in the preview, 29 by 16 units and centred on its position.
// on_main_window_button_down uses it to tell a grab from a press beside the clock.
RectDip clock_position_rect(const ClockPreviewGeometry& g, std::uint16_t x,
                            std::uint16_t y) noexcept {
    const graphics::PointF p = clock_position_point(g, x, y);
    return {p.x - 14.5F * g.unit, p.y - 8.0F * g.unit, p.x + 14.5F * g.unit, p.y + 8.0F * g.unit};
}

std::pair<std::uint16_t, std::uint16_t> snap_clock_position(const ClockPreviewGeometry& g, float x,
                                                            float y, std::uint16_t current_x,
                                                            std::uint16_t current_y) noexcept {
    // The point is clamped before distances are measured, so a pointer well outside the preview
    // can still snap to an anchor on the edge.
    const float cx = clamp_or_low(x, g.min_x, g.max_x);
    const float cy = clamp_or_low(y, g.min_y, g.max_y);
    static constexpr std::array<std::pair<std::uint16_t, std::uint16_t>, 9> kAnchors{{
        {0, 0},
        {500, 0},
        {1000, 0},
        {0, 500},
        {500, 500},
        {1000, 500},
        {0, 1000},
        {500, 1000},
        {1000, 1000},
    }};
    for (const auto& anchor : kAnchors) {
        const graphics::PointF p = clock_position_point(g, anchor.first, anchor.second);
        const bool held = anchor.first == current_x && anchor.second == current_y;
        // The first anchor in the table whose circle covers the point wins. At a distance of 14 a
        // free clock stays free, but one already resting exactly on that anchor stays there until
        // the distance exceeds 16.
        if (std::hypot(cx - p.x, cy - p.y) <= (held ? kSnapHoldRadius : kSnapRadius)) {
            return anchor;
        }
    }
    return {axis_position(cx, g.min_x, g.centre_x, g.max_x),
            axis_position(cy, g.min_y, g.centre_y, g.max_y)};
}

// Moves only the preview; the dock hears of the new position when the button is released. The
// drag's current position goes into the snapping so that a held anchor gets its wider radius.
void drag_clock_preview(MainWindowState& state, float x, float y, MainWindowHost& host) {
    if (!state.clock_drag.active || !state.layout.clock_preview) {
        return;
    }
    ClockDrag& drag = state.clock_drag;
    const auto [nx, ny] =
        snap_clock_position(*state.layout.clock_preview, x - drag.dx, y - drag.dy, drag.x, drag.y);
    if (nx != drag.x || ny != drag.y) {
        drag.x = nx;
        drag.y = ny;
        host.repaint();
    }
}

// Turns the thumb's place on the track into a whole row. With track_top 100, track_span 200, grab
// 5 and max_row 10, y 205 gives a fraction of 0.5, row 5 and entry offset 15. A track without
// length is caught by the clamp.
void drag_list_scroll(MainWindowState& state, float y, MainWindowHost& host) {
    if (!state.list_drag.active || !state.layout.scroll_bar) {
        return;
    }
    const CatalogScrollBar& bar = *state.layout.scroll_bar;
    const float fraction =
        clamp_or_low((y - state.list_drag.grab - bar.track_top) / bar.track_span, 0.0F, 1.0F);
    const std::uint64_t row =
        std::min(round_to_u64(static_cast<double>(fraction) * static_cast<double>(bar.max_row)),
                 kU64Max / kCatalogColumns);
    const std::uint64_t scroll = row * kCatalogColumns;
    if (scroll != state.catalog_scroll) {
        state.catalog_scroll = scroll;
        host.repaint();
    }
}

// Turns the pointer's place on the slider's target into a value and returns the full set of
// controls. An unchanged value gives no action unless commit is set.
std::optional<MainWindowAction> drag_dock_slider(MainWindowState& state, float x, bool commit,
                                                 MainWindowHost& host) {
    if (!state.slider_drag) {
        return std::nullopt;
    }
    SliderDrag& drag = *state.slider_drag;
    // The slider's extent is looked up in the current targets on each call, so a layout change
    // during the drag is followed. If the slider is no longer among them, there is no action, not
    // even for a commit.
    const auto entry = std::find_if(state.targets.begin(), state.targets.end(), [&](const auto& e) {
        return e.target.op == TargetOp::DockSlider && e.target.number == drag.slider;
    });
    if (entry == state.targets.end()) {
        return std::nullopt;
    }
    // Left of the slider counts as 0 and right of it as 1. A target without width gives NaN or
    // infinity, which the clamp also brings into range.
    const double fraction = clamp_or_low(
        static_cast<double>(x - entry->left) / static_cast<double>(entry->right - entry->left), 0.0,
        1.0);
    SliderDrag next = drag;
    // Each range is cut into whole steps. At a fraction of 0.5 the icon size is 16 + 16 = 32, the
    // hover scale is round(37.5) / 100 + 1 = 1.38, and the gap is 24.
    switch (drag.slider) {
        case 0:
            next.icon_size = std::round(fraction * 32) + 16;
            break;
        case 1:
            next.hover_scale = std::round(fraction * 75) / 100 + 1;
            break;
        case 2:
            next.bottom_gap = std::round(fraction * 48);
            break;
        default:
            break;
    }
    const bool changed = next.icon_size != drag.icon_size || next.hover_scale != drag.hover_scale ||
                         next.bottom_gap != drag.bottom_gap;
    if (!changed && !commit) {
        return std::nullopt;
    }
    drag = next;
    host.repaint();
    return MainWindowAction{
        act::LiveControls{{drag.icon_size, drag.hover_scale, drag.bottom_gap}, commit}};
}

// --- Tick and sync ---

void end_drags_without_capture(MainWindowState& state, MainWindowHost& host) {
    if (state.clock_drag.active && !host.has_capture()) {
        end_clock_drag(state);
        host.repaint();
    }
    if (state.slider_drag && !host.has_capture()) {
        state.slider_drag.reset();
        host.repaint();
    }
}

// Gathers a lamp's values for display. A value that is absent stays unset rather than becoming
// zero, and power keeps its initial value if "on" is missing or not a boolean, so unknown is not
// shown as off.
LampSummary summarize_lamp(const lighting::LampState& lamp, std::string text) {
    LampSummary summary;
    const auto on = lamp.values.find("on");
    if (on != lamp.values.end()) {
        if (const std::optional<bool> b = on->second.as_bool()) {
            summary.power = *b ? 1 : 0;
        }
    }
    summary.brightness = u32_value(lamp.values, "brightness");
    summary.color = u32_value(lamp.values, "color");
    summary.color_temperature = u32_value(lamp.values, "color-temperature");
    summary.text = std::move(text);
    return summary;
}

// Picks the next few catalogue icons to load, in catalogue order and regardless of category or
// search. Nothing is requested while earlier requests are outstanding, so icons arrive batch by
// batch.
std::vector<IconRequest> next_catalog_icon_requests(
    const MainWindowState& state, const std::function<bool(std::string_view key)>& cached,
    std::size_t cached_count, bool requests_outstanding) {
    std::vector<IconRequest> requests;
    if (!dock_pins_section(state) || requests_outstanding || cached_count >= kIconPrefetchLimit) {
        return requests;
    }
    // The early return above guarantees that cached_count is below the limit, so the subtraction
    // cannot wrap. Near the limit the batch shrinks: with 3 places left it is 3 rather than 8.
    const std::size_t batch = std::min<std::size_t>(8, kIconPrefetchLimit - cached_count);
    for (const appearance::App& app : state.catalog.apps) {
        if (requests.size() == batch) {
            break;
        }
        // The cache key is the app's entry in icon_sources if there is one, otherwise its launch
        // item. The cached callback is asked with that same key.
        const auto source = state.catalog.icon_sources.find(app.Id);
        const std::string& key =
            source != state.catalog.icon_sources.end() ? source->second : app.LaunchItem;
        if (cached(key)) {
            continue;
        }
        requests.push_back(IconRequest{key, app.LaunchItem, app.ImagePath});
    }
    return requests;
}

// Brings the window in line with new facts from the dock. The page is settled first, because both
// the catalogue request and the filtering depend on which page is showing.
void apply_main_window_sync(MainWindowState& state, const DockFacts& dock, MainWindowHost& host) {
    if (state.page == SettingsFeature::Lighting && !dock.lighting_enabled) {
        switch_main_window_page(state, SettingsFeature::Home, host);
    }
    // Asks for the catalogue while it is still empty, for instance when the dock is enabled with
    // the Pins section already open. Once it has entries, a sync does not request it again.
    if (dock.sync.dock_enabled && dock_pins_section(state) && state.catalog.apps.empty()) {
        host.start_app_catalogue(dock.pins);
    }
    refilter_app_lists(state, dock.pins);
    host.repaint();
}

// Tells which part of the window frame a point belongs to. Borders are tested before the caption,
// so the top 6 units resize rather than move; a maximised window has no resize borders.
FrameHit main_window_frame_hit(float x, float y, float width, float height,
                               bool maximised) noexcept {
    constexpr float kResizeBorder = 6;
    constexpr float kCaptionHeight = 48;
    constexpr float kCaptionButtons = 140;
    if (!maximised) {
        const bool top = y < kResizeBorder;
        const bool bottom = y >= height - kResizeBorder;
        // The side edges are checked first because they also decide the corners: x 3, y 3 is the
        // top left corner, while x 20, y 3 is the top edge.
        if (x < kResizeBorder) {
            return top ? FrameHit::TopLeft : (bottom ? FrameHit::BottomLeft : FrameHit::Left);
        }
        if (x >= width - kResizeBorder) {
            return top ? FrameHit::TopRight : (bottom ? FrameHit::BottomRight : FrameHit::Right);
        }
        if (top) {
            return FrameHit::Top;
        }
        if (bottom) {
            return FrameHit::Bottom;
        }
    }
    // The rightmost 140 units of the caption strip stay client area, so clicks there reach the
    // window's own targets. At a width of 800, x 300, y 20 is caption and x 700, y 20 is client.
    return x < width - kCaptionButtons && y < kCaptionHeight ? FrameHit::Caption : FrameHit::Client;
}

}  // namespace vellora::app_window
