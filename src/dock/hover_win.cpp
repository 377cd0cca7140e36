/*
 * Once a tick, update_hover reads the cursor, gathers what lies under it and which popup is up,
 * and passes these facts to step_hover_intents. It then closes or opens popups as the returned
 * step says and moves the magnification springs. Opening tries the message preview, then the media
 * card, then the window chooser, and reports the outcome to finish_hover_intent. The popups share
 * the run's state: the hover record, the preview slot and a pause that holds the caption back. The
 * caption is updated separately after a present and gives way while a popup or panel is open.
 */
#include "dock/hover_win.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include "dock/chat_notices_win.hpp"
#include "dock/dock_window_win.hpp"
#include "dock/hover_caption.hpp"
#include "dock/hover_intents.hpp"
#include "dock/magnification.hpp"
#include "dock/pointer_input_win.hpp"
#include "dock/popup_lifecycle_win.hpp"
#include "dock/system_area_win.hpp"
#include "dock/tray_overflow_dock_win.hpp"

namespace vellora::dock {
namespace {

// Null until the dock window exists; dock_window_position then has no value, and update_hover
// skips the hit test.
HWND dock_hwnd(const DockRun& run) {
    return run.state.dock_window ? run.state.dock_window->get() : nullptr;
}

// The dock window's current top left on the screen.
std::optional<PixelPoint> dock_window_position(const DockRun& run) {
    RECT r{};
    const HWND dock = dock_hwnd(run);
    if (dock == nullptr || !GetWindowRect(dock, &r)) {
        return std::nullopt;
    }
    return PixelPoint{r.left, r.top};
}

DipPoint content_origin(const DockState& s) {
    return DipPoint{s.rectangle.content_x_dip, s.rectangle.bar_top_dip};
}

// --- Facts ------------------------------------------------------------------------------------

HWND settings_window(const DockRun& run) {
    return reinterpret_cast<HWND>(run.state.services.settings_window->window_handle());
}

bool settings_window_visible(const DockRun& run) {
    const HWND window = settings_window(run);
    return window != nullptr && IsWindowVisible(window);
}

// An item with a notice opens the message preview first.
bool item_has_chat_notice(const DockRun& run, std::size_t slot) {
    // Slot 0 is the Start button, so the item at slot n is visible[n - 1]: slot 1 reads
    // visible[0], and with three items slot 4 is already out of range.
    const auto& visible = run.state.items.items.visible;
    if (slot == 0 || slot > visible.size()) {
        return false;
    }
    return item_notice(run, visible[slot - 1]).kind != NoticeState::Kind::None;
}

SlotFacts facts_of_slot(const DockRun& run, std::size_t slot, const MediaSource& media) {
    return slot_facts(run.state.items.items.visible, slot, media, settings_window_visible(run),
                      item_has_chat_notice(run, slot));
}

// The window previews count as up while they show windows and are not closing.
bool previews_showing(const DockState& s) {
    return s.window_preview && window_preview_shown(*s.window_preview) &&
           s.window_preview->animation.state != shell::PreviewAnimation::State::Closing;
}

// When more than one popup exists, the message preview wins over the media card, and both win over
// the window previews. update_hover tracks the cursor over the one named here and no other.
HoverPopupKind popup_shown(const DockRun& run) {
    if (run.message_preview) {
        return HoverPopupKind::message_preview;
    }
    if (run.media_card) {
        return HoverPopupKind::media_card;
    }
    return previews_showing(run.state) ? HoverPopupKind::window_previews : HoverPopupKind::none;
}

// The slot is kept twice, for the hover step and for the item list. Both copies have to change
// together, so set or clear the preview slot through here.
void set_preview_frame(DockState& s, std::optional<std::size_t> slot) {
    s.hover.preview_frame = slot;
    s.items.previewed_item = slot;
}

// Null when there is no cache yet or the item has no entry. The pointer leads into the cache and
// must not be kept across a refresh, which may erase or replace the entry.
const DockIconEntry* cached_icon(const DockState& s, std::string_view id) {
    if (!s.icons) {
        return nullptr;
    }
    const auto found = s.icons->find(id);
    return found == s.icons->end() ? nullptr : &found->second;
}

// Hides the open media card and keeps it for the next hover.
void park_media_card(DockRun& run) {
    if (run.media_card) {
        hide_media_card(*run.media_card);
        run.parked_media_card = std::move(run.media_card);
        // Moving out of an optional leaves it engaged with a moved-from card. Without this reset
        // popup_shown would go on reporting a media card.
        run.media_card.reset();
    }
}

// The media card's content for the media source's item.
MediaCardInput media_card_input(const DockRun& run, HICON icon) {
    const DockState& s = run.state;
    const MediaService& media = *s.services.media;
    MediaCardInput input;
    input.icon = icon;
    input.title = media.title().value_or("");
    input.artist = media.artist().value_or("");
    input.cover = media.cover_image();
    input.playing = media_playing_now(run, system_clock().now());
    return input;
}

// The handle still belongs to the cache entry, so callers must not destroy it.
HICON item_icon(const DockState& s, std::string_view id) {
    const DockIconEntry* entry = cached_icon(s, id);
    return entry ? reinterpret_cast<HICON>(entry->icon.get()) : nullptr;
}

// Opens the media card over the item at the slot; false when it cannot be made, so the hover
// offers the next popup instead.
bool open_media_card(DockRun& run, std::size_t slot) {
    DockState& s = run.state;
    close_message_preview(run);
    const auto& visible = s.items.items.visible;
    const std::optional<PixelPoint> window = dock_window_position(run);
    // The frames are indexed by slot with Start included, while the items start at slot 1, so the
    // two lists need their own bounds checks. A stale slot or a missing dock window makes the open
    // fail and lets the chooser take over.
    if (slot == 0 || slot > visible.size() || slot >= s.frames.size() || !window) {
        return false;
    }
    park_media_card(run);
    const shell::DockItem& item = visible[slot - 1];
    PixelPoint anchor = hover_popup_anchor(*window, content_origin(s), s.scale, s.frames[slot]);
    // Screen y grows downwards, so subtracting the lift raises the card above the anchor.
    anchor.y -= hover_popup_lift(s.scale);
    // The parked card is handed over along with the new content. That is why any open card has to
    // be parked before this call.
    auto card =
        create_media_card(anchor, s.monitor.work, s.scale, s.items.light_theme,
                          media_card_input(run, item_icon(s, item.Id)), run.parked_media_card);
    if (!card.ok()) {
        return false;
    }
    run.media_card.emplace(std::move(card.value()));
    return true;
}

// Window previews are not opened here and give false; carry_out_intent calls open_window_chooser
// for them.
bool open_hover_card(DockRun& run, HoverPopupKind kind, std::size_t slot) {
    if (kind == HoverPopupKind::message_preview) {
        return open_message_preview(run, slot);
    }
    if (kind == HoverPopupKind::media_card) {
        return open_media_card(run, slot);
    }
    return false;
}

// Opens the first popup of the plan that can be made. For example, with slot 3 and both tries set,
// a failed message preview leads to the media card; if that opens, slot 3 becomes the preview slot
// and the caption is paused until 180 ms after now. If both fail, the chooser opens instead. The
// result is true even when nothing opened, since the popups open before may have been hidden.
bool carry_out_intent(DockRun& run, const IntentPlan& plan, Instant now) {
    DockState& s = run.state;
    HoverPopupKind opened = HoverPopupKind::none;
    park_media_card(run);
    if (plan.close_message_preview) {
        close_message_preview(run);
    }
    if (plan.try_message_preview &&
        open_hover_card(run, HoverPopupKind::message_preview, plan.slot)) {
        opened = HoverPopupKind::message_preview;
    } else if (plan.try_media_card && open_hover_card(run, HoverPopupKind::media_card, plan.slot)) {
        opened = HoverPopupKind::media_card;
    }
    if (opened != HoverPopupKind::none) {
        hide_caption(run);
        s.hover_pause = now + kHoverSuppression;
        if (s.window_preview) {
            shell::hide_window_preview(*s.window_preview);
        }
        // finish_hover_intent receives only the hover record, so the item list's copy of the slot
        // has to be written here.
        set_preview_frame(s, plan.slot);
    } else {
        // The chooser hides the caption, sets the pause and records the preview slot itself, so
        // this branch repeats none of that. It returns nothing, so success is read from whether
        // previews are showing afterwards.
        open_window_chooser(run, plan.slot);
        opened = previews_showing(s) ? HoverPopupKind::window_previews : HoverPopupKind::none;
    }
    finish_hover_intent(s.hover, plan.slot, opened);
    return true;
}

bool all_windows_minimized(const shell::DockItem& item) {
    for (const shell::WindowEntry& w : item.windows) {
        if (!IsIconic(reinterpret_cast<HWND>(w.window))) {
            return false;
        }
    }
    // An item without windows does not count as minimized, although the loop found no window to
    // object.
    return !item.windows.empty();
}

}  // namespace

// Without a session only the defaults are returned: not known, no app id, an empty title and
// process 0.
MediaSource media_source(const DockRun& run) {
    const MediaService& media = *run.state.services.media;
    MediaSource source;
    source.known = media.has_session();
    if (source.known) {
        source.app_id = media.source_key();
        source.window_title = media.source_window_title();
        source.process_id = media.source_process_id();
    }
    return source;
}

bool update_hover(DockRun& run, Instant now, double step_seconds) {
    DockState& s = run.state;
    POINT cursor{};
    // Without a cursor position the tick ends here: no dwell or grace period is judged and the
    // springs stay as they are.
    if (!GetCursorPos(&cursor)) {
        return false;
    }
    const MediaSource media = media_source(run);
    const std::optional<PixelPoint> window = dock_window_position(run);

    HoverStepFacts facts;
    const HWND dock = dock_hwnd(run);
    // The dock counts as covered only in an application run while the taskbar guard is not
    // running. GA_ROOT climbs from a child window to its top-level window, so a child of the dock
    // still compares equal to the dock. When covered, the hit stays empty and the system button
    // keeps 255.
    const bool covered = s.run.application_run && !s.services.taskbar_guard->running() &&
                         GetAncestor(WindowFromPoint(cursor), GA_ROOT) != dock;
    if (window && !covered) {
        facts.hit = item_hit_at(run, PixelPoint{cursor.x, cursor.y});
        facts.system_button = hit_test_system_area(run, PixelPoint{cursor.x, cursor.y});
        if (facts.hit->found) {
            facts.slot = facts_of_slot(run, facts.hit->slot, media);
        }
    }
    facts.shown = popup_shown(run);
    if (facts.shown == HoverPopupKind::message_preview) {
        // A card that cannot be redrawn this time counts as not under the cursor.
        const Result<bool> over = track_message_preview(run, cursor);
        facts.cursor_over_popup = over.ok() && over.value();
    } else if (facts.shown == HoverPopupKind::media_card) {
        const Result<bool> over =
            media_card_mouse_move(*run.media_card, PixelPoint{cursor.x, cursor.y});
        facts.cursor_over_popup = over.ok() && over.value();
    } else if (facts.shown == HoverPopupKind::window_previews) {
        (void)update_preview_hover(*s.window_preview, cursor, false);
        facts.cursor_over_popup = preview_contains(*s.window_preview, cursor);
    }

    // The step updates the hover record and the hovered system button in place, so the facts have
    // to be complete before it runs.
    const HoverStep step = step_hover_intents(s.hover, s.pointer.hovered_system_button, facts, now);
    bool changed = step.changed;
    if (step.close_previews) {
        close_previews(run);
    }
    if (step.open) {
        // The |= operator does not short-circuit, so the intent is carried out even when changed
        // is already true; with || it would be skipped.
        changed |= carry_out_intent(run, *step.open, now);
    }

    // The hit's x is used even when no item was found there. Only a hit test that did not run
    // leaves the springs without an anchor.
    const double anchor = facts.hit ? facts.hit->x : kNoAnchor;
    // Whether previews show is asked again rather than taken from facts.shown, because the step
    // above may have just opened or closed them.
    if (hover_springs_may_step(previews_showing(s), step.dwelling_on_other_item)) {
        changed |=
            step_magnification(s.metrics, anchor, step_seconds, changed, s.springs, s.frames);
    }
    return changed;
}

void open_window_chooser(DockRun& run, std::size_t slot) {
    DockState& s = run.state;
    const Instant now = system_clock().now();
    hide_caption(run);
    close_message_preview(run);
    park_media_card(run);
    s.hover_pause = now + kHoverSuppression;
    // Opening the chooser ends a close mode left by an earlier command, so a click on a preview
    // activates its window again. This comes before the early return so that a failed open ends it
    // too.
    s.hover.close_mode_windows.reset();

    const auto& visible = s.items.items.visible;
    const std::optional<PixelPoint> window = dock_window_position(run);
    if (slot == 0 || slot > visible.size() || slot >= s.frames.size() || !window ||
        !s.window_preview) {
        set_preview_frame(s, std::nullopt);
        return;
    }
    const shell::DockItem& item = visible[slot - 1];

    std::vector<HWND> windows;
    // The settings item takes its window from the settings service instead of the item's own
    // window list, and only while that window is visible.
    if (item.Id == shell::kSettingsItemId) {
        if (settings_window_visible(run)) {
            windows.push_back(settings_window(run));
        }
    } else {
        WindowLookup lookup;
        lookup.process_of = [](shell::WindowHandle w) {
            // The id stays 0 when the window no longer exists, which is what WindowLookup expects
            // for a window that is gone. Comparing processes matters because Windows can reuse a
            // window handle for another program.
            DWORD pid = 0;
            GetWindowThreadProcessId(reinterpret_cast<HWND>(w), &pid);
            return static_cast<std::uint32_t>(pid);
        };
        lookup.visible = [](shell::WindowHandle w) {
            return IsWindowVisible(reinterpret_cast<HWND>(w)) != FALSE;
        };
        for (const shell::WindowHandle w : live_visible_windows(item.windows, lookup)) {
            windows.push_back(reinterpret_cast<HWND>(w));
        }
    }

    HICON icon = nullptr;
    if (const DockIconEntry* entry = cached_icon(s, item.Id)) {
        icon = reinterpret_cast<HICON>(entry->icon.get());
    }
    const PixelPoint anchor =
        hover_popup_anchor(*window, content_origin(s), s.scale, s.frames[slot]);
    const RECT bounds{s.monitor.work.left, s.monitor.work.top, s.monitor.work.right,
                      s.monitor.work.bottom};
    shell::WindowPreview& preview = *s.window_preview;
    preview.light = s.items.light_theme;
    const std::size_t cells = shell::open_window_preview(preview, windows, anchor.x, anchor.y,
                                                         bounds, s.scale, icon, item.Name);
    // With no cells there is nothing to preview, so the slot is cleared and no item is marked as
    // previewed.
    set_preview_frame(s, cells > 0 ? std::optional(slot) : std::nullopt);
}

// The preview slot and the grace period are cleared at once, without waiting for the closing
// animation. Previews already closing no longer count as showing, so a second call does not start
// their animation again.
void close_previews(DockRun& run) {
    DockState& s = run.state;
    close_message_preview(run);
    park_media_card(run);
    if (previews_showing(s)) {
        shell::begin_preview_close(*s.window_preview, system_clock().now());
    }
    set_preview_frame(s, std::nullopt);
    s.hover.preview_grace_started.reset();
}

HWND media_card_window(const DockRun& run) {
    return run.media_card ? run.media_card->popup.content_window() : nullptr;
}

Result<void> refresh_media_card(DockRun& run) {
    if (!run.media_card) {
        return {};
    }
    // No slot is known here, so the card's own icon handle is passed back in, while title, artist,
    // cover and playing state are read anew from the media service.
    return update_media_card(*run.media_card, media_card_input(run, run.media_card->icon_handle));
}

// An error from the card returns before any command is sent, and a message that clicked no button
// leaves the dock unpainted.
Result<void> on_media_card_message(DockRun& run, const MSG& msg) {
    if (!run.media_card) {
        return {};
    }
    const PixelPoint point = lparam_to_screen_point(msg);
    VELLORA_ASSIGN_OR_RETURN(const std::uint8_t clicked,
                             on_media_card_message(*run.media_card, msg.message, point));
    if (clicked == kCardNoButton) {
        return {};
    }
    send_media_card_command(run, clicked, media_source(run));
    return paint_dock(run);
}

Result<void> update_caption(DockRun& run, PixelPoint window_position) {
    DockState& s = run.state;
    HoverCaption& caption = run.caption;
    const Instant now = system_clock().now();
    if (caption.window && caption.record.scale != s.scale) {
        // The dock was laid out at another scale: the caption is made again when next needed.
        caption = HoverCaption{};
    }

    const std::optional<std::size_t> slot =
        s.hover.hovered_frame ? std::optional(s.hover.hovered_frame->slot) : std::nullopt;
    CaptionConditions c;
    c.busy = context_menu_open(run) || s.services.quick_controls->state().has_value() ||
             s.services.panels->status_panel_open() || tray_overflow_open(run) ||
             previews_showing(s) || run.message_preview.has_value() || run.media_card.has_value();
    c.hovered_slot = slot;
    c.right_press = s.pointer.right_press.has_value();
    c.slide_in_running = s.slide_in_offset != 0;
    // Only the presence of a pause is passed on; its instant is not compared with now here. The
    // caption counts as suppressed until hover_pause is cleared elsewhere.
    c.hover_suppressed = s.hover_pause.has_value();
    // An active item is about to open a popup. The Start button has none, and a dismissed slot
    // already had its try, so neither is a candidate.
    if (slot && *slot != 0 && s.hover.dismissed_frame != slot) {
        c.hover_candidate = item_is_active(facts_of_slot(run, *slot, media_source(run)));
    }
    std::optional<std::string> text;
    if (slot && *slot < s.frames.size()) {
        const auto& visible = s.items.items.visible;
        bool minimized = false;
        std::optional<std::string_view> recycle_count;
        if (*slot >= 1 && *slot <= visible.size()) {
            const shell::DockItem& item = visible[*slot - 1];
            minimized = all_windows_minimized(item);
            if (item.Id == shell::kRecycleBinItemId) {
                if (const DockIconEntry* entry = cached_icon(s, item.Id)) {
                    // The recycle bin's cache signature is its item count as decimal text, so the
                    // caption needs no new query of the bin. The view borrows the entry's text and
                    // must not outlive it.
                    recycle_count = entry->signature;
                }
            }
        }
        text = slot_caption(visible, *slot, minimized, recycle_count);
    }
    CaptionChoice choice = choose_caption(c);
    if (choice == CaptionChoice::show && !text) {
        choice = CaptionChoice::fade_out;  // a stale slot after the items changed
    }
    switch (choice) {
        case CaptionChoice::hide_now:
            hide_caption_now(caption);
            return {};
        case CaptionChoice::fade_out:
            fade_out_caption(caption, now);
            return {};
        case CaptionChoice::show:
            break;
    }

    // Only show with a text gets here, and a text is made only for a slot below frames.size(). The
    // dereferences of slot and text and the frame lookup below rely on that.
    CaptionPlacement placement;
    placement.window = window_position;
    placement.content_origin = content_origin(s);
    placement.scale = s.scale;
    placement.frame = s.frames[*slot];
    placement.work_area = s.monitor.work;
    return show_caption_text(caption, run.instance, *text, s.items.light_theme, placement, now);
}

bool caption_shown(const DockRun& run) {
    return caption_visible(run.caption);
}

void hide_caption(DockRun& run) {
    hide_caption_now(run.caption);
}

Result<bool> step_caption_fades(DockRun& run, Instant now) {
    return step_caption(run.caption, now);
}

}  // namespace vellora::dock
