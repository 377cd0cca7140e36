/*
 * Turns pin gestures into edits of a copied list that reaches the store through save_pins as the
 * last step, so an early return leaves the stored file unwritten. Pins are found in two ways: by
 * id with ASCII case ignored when reordering or pinning an item, and by shell::same_app when an
 * app record is at hand, for slots and the tray. set_item_in_tray finds the dock item and leaves
 * the edit to set_pin_in_tray, while unpinned_item_ids just filters the lists it is given.
 */
#include "pins/pin_edits.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "base/unicode_case.hpp"
#include "shell/executable_identity.hpp"

namespace vellora::pins {

using appearance::App;

namespace {

// The predicate holds a view, not a copy, so the caller's id text must outlive it.
auto has_id(std::string_view id) {
    return [id](const App& pin) { return equals_ignore_ascii_case(pin.Id, id); };
}

}  // namespace

Result<void> reorder_pin(appearance::SettingsStore& store, std::string_view id, bool background,
                         std::size_t index) {
    appearance::reload_settings(store);
    std::vector<App> ordinary;
    std::vector<App> resident;
    for (const App& pin : store.pins) {
        (pin.Background ? resident : ordinary).push_back(pin);
    }
    // A reference, so the move below changes the same vector that is joined into the saved list at
    // the end.
    std::vector<App>& section = background ? resident : ordinary;
    const auto found = std::find_if(section.begin(), section.end(), has_id(id));
    if (found == section.end()) {
        return {};
    }
    const auto from = static_cast<std::size_t>(found - section.begin());
    // With four pins, moving position 1 to index 3 ends at 2, while moving position 3 to index 1
    // ends at 1. The subtraction cannot wrap: when from < index, bounded is greater than from and
    // so at least 1.
    const std::size_t bounded = std::min(index, section.size());
    // The index counts the positions before the move: a pin moved down leaves a gap above it.
    const std::size_t to = from < index ? bounded - 1 : bounded;
    // Both the pin's own index and the one just after it mean "stay": from 1 with index 2 gives 2
    // - 1 = 1, and nothing is written.
    if (to == from) {
        return {};
    }
    // Taken out before the erase, which destroys the element and invalidates the iterator.
    App moved = std::move(*found);
    section.erase(found);
    section.insert(section.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
    ordinary.insert(ordinary.end(), std::make_move_iterator(resident.begin()),
                    std::make_move_iterator(resident.end()));
    return appearance::save_pins(store, ordinary);
}

Result<void> pin_at_slot(appearance::SettingsStore& store, App app, std::size_t slot) {
    appearance::reload_settings(store);
    std::vector<App> pins = store.pins;
    const auto same = std::find_if(pins.begin(), pins.end(),
                                   [&](const App& pin) { return shell::same_app(pin, app); });
    if (same != pins.end()) {
        // The slot counts ordinary pins with the moved one still in place. Moving A in A B C D to
        // slot 2 finds 0 ordinary pins before it, so the slot becomes 1 and the result is B A C D.
        const auto ordinary_before = static_cast<std::size_t>(
            std::count_if(pins.begin(), same, [](const App& pin) { return !pin.Background; }));
        if (!same->Background && ordinary_before < slot) {
            --slot;
        }
        app = std::move(*same);
        pins.erase(same);
    }
    // Cleared for a reused record too, so a background or tray pin becomes an ordinary one on the
    // dock.
    app.Background = false;
    app.InTray = false;

    // Background pins standing between ordinary ones keep their places.
    auto at = pins.end();
    // In the list O1, B, O2 with B in the background, slot 1 skips B and stops at O2, which gives
    // O1, B, new, O2.
    std::size_t ordinary_seen = 0;
    for (auto it = pins.begin(); it != pins.end(); ++it) {
        if (it->Background) {
            continue;
        }
        if (ordinary_seen == slot) {
            at = it;
            break;
        }
        ++ordinary_seen;
    }
    pins.insert(at, std::move(app));
    return appearance::save_pins(store, pins);
}

bool set_item_pinned(appearance::SettingsStore& store, bool interactive,
                     const std::optional<App>& item, std::string_view id, bool pin) {
    if (!interactive) {
        return false;
    }
    appearance::reload_settings(store);
    std::vector<App> pins = store.pins;
    if (pin) {
        if (std::none_of(pins.begin(), pins.end(), has_id(id))) {
            if (!item) {
                return false;  // nothing to pin: no record to add
            }
            pins.push_back(*item);
        }
    } else {
        // Removes duplicates of the id as well; an id that is not pinned still leads to a save.
        std::erase_if(pins, has_id(id));
    }
    return appearance::save_pins(store, pins).ok();
}

Result<void> set_pin_in_tray(appearance::SettingsStore& store, const App& app, bool in_tray) {
    appearance::reload_settings(store);
    std::vector<App> pins = store.pins;
    const auto same = std::find_if(pins.begin(), pins.end(),
                                   [&](const App& pin) { return shell::same_app(pin, app); });
    // An existing pin changes its flag in place and keeps its position; a new tray pin goes to the
    // end of the list.
    if (same != pins.end()) {
        same->InTray = in_tray;
    } else if (in_tray) {
        App added = app;
        added.InTray = true;
        pins.push_back(std::move(added));
    } else {
        return Error::message_only(std::string(kNoAppEntry));
    }
    return appearance::save_pins(store, pins);
}

bool set_item_in_tray(appearance::SettingsStore& store, bool interactive,
                      std::span<const shell::DockItem> items, std::string_view id, bool in_tray) {
    if (!interactive) {
        return false;
    }
    const auto item = std::find_if(items.begin(), items.end(),
                                   [&](const shell::DockItem& i) { return i.Id == id; });
    if (item == items.end()) {
        return false;
    }
    // When the app has no pin yet, this App part of the dock item is the record that gets added.
    return set_pin_in_tray(store, static_cast<const App&>(*item), in_tray).ok();
}

std::vector<std::string> unpinned_item_ids(std::span<const shell::DockItem> items,
                                           std::size_t start, std::span<const App> pins) {
    std::vector<std::string> ids;
    // A start at or past the end gives an empty result.
    for (std::size_t i = start; i < items.size(); ++i) {
        const shell::DockItem& item = items[i];
        if (item.Background || item.Id == shell::kRecycleBinItemId ||
            std::any_of(pins.begin(), pins.end(),
                        [&](const App& pin) { return pin.Id == item.Id; })) {
            continue;
        }
        ids.push_back(item.Id);
    }
    return ids;
}

}  // namespace vellora::pins
