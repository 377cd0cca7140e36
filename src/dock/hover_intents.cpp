/*
 * Turns the slot under the cursor and the passing time into decisions about hover popups: which to
 * open, and when to close the one shown. step_hover_intents advances HoverState and returns a plan
 * without opening anything; the outcome has to come back through finish_hover_intent, which marks
 * a slot as shown or dismissed. slot_facts and item_is_active decide beforehand whether a slot has
 * anything to show. The remaining helpers place the popup, filter its windows and fill the media
 * card.
 */
#include "dock/hover_intents.hpp"

#include <algorithm>

#include "dock/item_identity.hpp"

namespace vellora::dock {
namespace {

// a + b in pixels, saturated to the int32 range.
std::int32_t add_saturated(std::int32_t a, std::int32_t b) noexcept {
    return saturate_i32(static_cast<double>(std::int64_t{a} + b));
}

}  // namespace

bool item_is_media_source(const MediaSource& media, const shell::DockItem& item) {
    // The `known` test comes first so that an unset media key is never matched against an item.
    return media.known && item_matches_app_key(AppKey{media.app_id, media.process_id}, item);
}

SlotFacts slot_facts(std::span<const shell::DockItem> visible, std::size_t slot,
                     const MediaSource& media, bool settings_window_visible, bool chat_notice) {
    SlotFacts facts;
    // Slot 0 is no item and items count from 1, so both 0 and a slot past the list return the
    // defaults.
    if (slot == 0 || slot > visible.size()) {
        return facts;
    }
    const shell::DockItem& item = visible[slot - 1];
    facts.is_item = true;
    facts.settings_item = item.Id == shell::kSettingsItemId;
    facts.settings_window_visible = settings_window_visible;
    facts.window_count = item.windows.size();
    facts.media_source = item_is_media_source(media, item);
    facts.chat_notice = chat_notice;
    return facts;
}

bool item_is_active(const SlotFacts& facts) noexcept {
    if (!facts.is_item) {
        return false;
    }
    // For the settings item only its window's visibility counts; its window list, media and chat
    // notices are not consulted.
    if (facts.settings_item) {
        return facts.settings_window_visible;
    }
    return facts.window_count > 0 || facts.media_source || facts.chat_notice;
}

HoverStep step_hover_intents(HoverState& state, std::uint8_t& hovered_system_button,
                             const HoverStepFacts& facts, Instant now) {
    HoverStep out;
    const std::optional<std::size_t> slot =
        facts.hit && facts.hit->found ? std::optional(facts.hit->slot) : std::nullopt;

    // A dismissal lasts while the cursor stays on that slot. Moving to another slot, or off all of
    // them, lifts it, and the slot may open again on return.
    if (state.dismissed_frame && state.dismissed_frame != slot) {
        state.dismissed_frame.reset();
    }

    if (slot) {
        // `since` is set only on entering a slot, so the dwell time runs from entry and is not
        // restarted by each step.
        if (!state.hovered_frame || state.hovered_frame->slot != *slot) {
            state.hovered_frame = HoveredFrame{*slot, now};
            out.changed = true;
        }
    } else if (state.hovered_frame) {
        state.hovered_frame.reset();
        out.changed = true;
    }

    // 255 stands for no system button when there is no hit.
    const std::uint8_t button = facts.hit ? facts.system_button : 255;
    if (button != hovered_system_button) {
        hovered_system_button = button;
        out.changed = true;
    }

    const bool shown = facts.shown != HoverPopupKind::none;
    if (!shown) {
        // A grace period belongs to the popup it was started for; one closed by other means
        // must not shorten the next popup's.
        state.preview_grace_started.reset();
    }

    std::optional<std::size_t> candidate;
    if (slot && *slot != 0 && state.dismissed_frame != slot && item_is_active(facts.slot)) {
        candidate = slot;
    }

    // Returns before the candidate is considered, so an item lying beneath the popup can't replace
    // it while the cursor is on the popup.
    if (shown && facts.cursor_over_popup) {
        state.preview_grace_started.reset();
        return out;
    }

    if (candidate) {
        state.preview_grace_started.reset();
        const Duration dwell = shown ? kHoverDwellWhileShown : kHoverDwell;
        const bool preview_open = facts.shown == HoverPopupKind::message_preview;
        // The slot alone is not enough: if a chat notice arrives while another popup is up for the
        // same slot, the two flags differ and a new plan follows.
        if (state.preview_frame == candidate && facts.slot.chat_notice == preview_open) {
            return out;  // the right popup is already up
        }
        if (now - state.hovered_frame->since >= dwell) {
            IntentPlan plan;
            plan.slot = *candidate;
            plan.close_message_preview = preview_open;
            plan.try_message_preview = facts.slot.chat_notice;
            // With two or more windows the media card is not tried, even for the item that is
            // playing.
            plan.try_media_card = facts.slot.media_source && facts.slot.window_count <= 1;
            // The plan does not mark the slot as handled. Until finish_hover_intent does, later
            // steps with the same facts return it again.
            out.open = plan;
            out.changed = true;
        } else {
            out.dwelling_on_other_item = state.preview_frame != candidate;
        }
        return out;
    }

    if (shown) {
        // The slot whose popup is up keeps it open even when it is no longer a candidate, for
        // instance after its last window closed.
        if (slot && slot == state.preview_frame) {
            state.preview_grace_started.reset();
        } else {
            // The grace period starts on the first step away from the slot and popup, and
            // returning to either resets it.
            if (!state.preview_grace_started) {
                state.preview_grace_started = now;
            }
            if (now - *state.preview_grace_started >= kPreviewGrace) {
                state.preview_grace_started.reset();
                out.close_previews = true;
                out.changed = true;
            }
        }
    }
    return out;
}

void finish_hover_intent(HoverState& state, std::size_t slot, HoverPopupKind opened) {
    switch (opened) {
        case HoverPopupKind::none:
            // Nothing could be opened, so the slot is dismissed; otherwise each step would try it
            // again.
            state.dismissed_frame = slot;
            break;
        case HoverPopupKind::message_preview:
        case HoverPopupKind::media_card:
            state.close_mode_windows.reset();
            state.preview_frame = slot;
            break;
        case HoverPopupKind::window_previews:
            break;
    }
}

PixelPoint hover_popup_anchor(PixelPoint window, DipPoint content_origin, double scale,
                              const ItemFrame& frame) noexcept {
    const std::int32_t left = round_saturate_i32((frame.x + content_origin.x) * scale);
    const std::int32_t half = round_saturate_i32(frame.width * scale * 0.5);
    // A frame that reaches above the content's top lifts the anchor with it: y = -10 with a pad of
    // 4 gives -14. A lower frame counts as 0.
    const std::int32_t top =
        round_saturate_i32((std::min(frame.y - frame.pad, 0.0) + content_origin.y) * scale);
    // With x = 100, an origin of 20, width 48 and scale 1.5, left is 180 and half is 36, so a
    // window at 200 puts the anchor at 416.
    return PixelPoint{add_saturated(add_saturated(window.x, left), half),
                      add_saturated(window.y, top)};
}

std::int32_t hover_popup_lift(double scale) noexcept {
    return round_saturate_i32(kHoverPopupLiftDip * scale);
}

std::vector<shell::WindowHandle> live_visible_windows(std::span<const shell::WindowEntry> entries,
                                                      const WindowLookup& lookup) {
    std::vector<shell::WindowHandle> out;
    for (const shell::WindowEntry& entry : entries) {
        // Windows can reuse a closed window's handle, so the owner must still be the recorded
        // process; visibility alone could let in another program's window.
        if (lookup.process_of(entry.window) == entry.process_id && lookup.visible(entry.window)) {
            out.push_back(entry.window);
        }
    }
    return out;
}

MediaCardContent media_track_for_item(const shell::DockItem& item, std::optional<CardIcon> icon,
                                      std::string_view fallback,
                                      const std::optional<MediaTrack>& track, bool playing) {
    MediaCardContent content;
    if (icon) {
        content.icon_found = true;
        content.icon = icon->bitmap;
        content.icon_handle = icon->handle;
    }
    // An empty track title falls through to the fallback and then to the item's name, while the
    // artist is still taken from the track.
    if (track && !track->title.empty()) {
        content.title = track->title;
    } else if (!fallback.empty()) {
        content.title = fallback;
    } else {
        content.title = item.Name;
    }
    if (track) {
        content.artist = track->artist;
    }
    content.track = track;
    content.playing = playing;
    return content;
}

}  // namespace vellora::dock
