#pragma once
// Hover intents over the dock's items: the hovered slot, the dwell that opens a hover popup,
// the grace period that closes it, and the window chooser's close mode.
//
// The step here is a pure decision over what the tick saw (the hit, the popups, the hovered
// item's facts) and the tick's instant. The run carries out what it returns: it opens a popup
// in the order of the returned plan, falling back to the next choice when one cannot open, and
// reports the outcome back with `finish_hover_intent`.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.hpp"
#include "base/geometry.hpp"
#include "dock/dock_metrics.hpp"
#include "dock/pointer_input.hpp"
#include "graphics/canvas.hpp"
#include "graphics/pixel_image.hpp"
#include "shell/dock_item.hpp"
#include "shell/window_entry.hpp"

namespace vellora::dock {

struct HoveredFrame {
    std::size_t slot = 0;
    Instant since{};
};

// The dock state's hover bookkeeping.
struct HoverState {
    std::optional<HoveredFrame> hovered_frame;
    std::optional<std::size_t> dismissed_frame;
    std::optional<std::size_t> preview_frame;
    std::optional<Instant> preview_grace_started;
    // The windows a close-windows command left for the window previews: clicking a preview
    // then closes that window instead of activating it.
    std::optional<std::vector<shell::WindowEntry>> close_mode_windows;
};

// How long the cursor rests on an item before its popup opens; shorter while a popup is up, so
// moving along the bar switches previews quickly.
inline constexpr Duration kHoverDwell = std::chrono::milliseconds(240);
inline constexpr Duration kHoverDwellWhileShown = std::chrono::milliseconds(110);
// How long a popup stays after the cursor left it and its item.
inline constexpr Duration kPreviewGrace = std::chrono::milliseconds(300);
// Opening a hover popup keeps the caption away this long.
inline constexpr Duration kHoverSuppression = std::chrono::milliseconds(180);
// The message preview and the media card sit this many DIPs above the anchor.
inline constexpr double kHoverPopupLiftDip = 8;

// The dock's record of the current media source.
struct MediaSource {
    bool known = false;                 // a music app is the media source
    std::optional<std::string> app_id;  // the source's app id or executable text
    std::string window_title;           // UTF-8
    std::uint32_t process_id = 0;       // the audio-capture target
};

// Whether the media source is this item.
bool item_is_media_source(const MediaSource& media, const shell::DockItem& item);

// Which hover popup is up.
enum class HoverPopupKind : std::uint8_t { none, message_preview, media_card, window_previews };

// What the hover step knows of the item at a slot.
struct SlotFacts {
    bool is_item = false;  // 1 <= slot <= item count
    bool settings_item = false;
    bool settings_window_visible = false;
    std::size_t window_count = 0;
    bool media_source = false;  // the media source is known and is this item
    bool chat_notice = false;   // the item has an unread chat notice
};

// The facts of the slot in the visible item list (slot 0 is the Start button).
SlotFacts slot_facts(std::span<const shell::DockItem> visible, std::size_t slot,
                     const MediaSource& media, bool settings_window_visible, bool chat_notice);

// The item has something to preview.
bool item_is_active(const SlotFacts& facts) noexcept;

// What the tick saw this time.
struct HoverStepFacts {
    // None when the hit test did not run: the live dock is covered by another window there.
    std::optional<ItemHit> hit;
    std::uint8_t system_button = 255;  // under the cursor; 255 when the hit test did not run
    HoverPopupKind shown = HoverPopupKind::none;
    bool cursor_over_popup = false;
    SlotFacts slot;  // of the hit slot
};

// The popups an elapsed dwell tries, in this order; the window chooser comes last and always.
struct IntentPlan {
    std::size_t slot = 0;
    bool close_message_preview = false;
    bool try_message_preview = false;
    bool try_media_card = false;
};

struct HoverStep {
    bool changed = false;
    std::optional<IntentPlan> open;
    bool close_previews = false;  // the grace period ran out
    // The cursor rests on an eligible item other than the popup's own while its dwell runs:
    // the bar may follow the cursor even though a popup is up.
    bool dwelling_on_other_item = false;
};

// One hover step. `hovered_system_button` is the dock state's record, updated here.
HoverStep step_hover_intents(HoverState& state, std::uint8_t& hovered_system_button,
                             const HoverStepFacts& facts, Instant now);

// What an intent opened: a popup of that kind, or nothing at all (the slot is then dismissed
// until the cursor leaves it). A message preview or a media card takes the preview slot here;
// the window chooser sets it itself.
void finish_hover_intent(HoverState& state, std::size_t slot, HoverPopupKind opened);

// Where a hover popup for a slot hangs (pixels): the top centre of the bar's content, or of the
// slot's grown frame when that reaches higher. Each rounding saturates; NaN counts as 0.
PixelPoint hover_popup_anchor(PixelPoint window, DipPoint content_origin, double scale,
                              const ItemFrame& frame) noexcept;
// The message preview and the media card hang this many pixels above the anchor.
std::int32_t hover_popup_lift(double scale) noexcept;

// What the chooser asks of a window: its current process (0 when gone) and whether it shows.
struct WindowLookup {
    std::function<std::uint32_t(shell::WindowHandle)> process_of;
    std::function<bool(shell::WindowHandle)> visible;
};

// The windows of the list that still belong to their recorded process and are visible.
std::vector<shell::WindowHandle> live_visible_windows(std::span<const shell::WindowEntry> entries,
                                                      const WindowLookup& lookup);

// The current track as the dock core knows it.
struct MediaTrack {
    std::string title;
    std::string artist;
};

// The media card's content.
struct MediaCardContent {
    bool icon_found = false;
    graphics::ImageRef icon;
    graphics::NativeIconHandle icon_handle = 0;
    std::string title;
    std::string artist;
    std::optional<MediaTrack> track;
    bool playing = false;
};

// The item's cached icon as the card shows it.
struct CardIcon {
    graphics::ImageRef bitmap;
    graphics::NativeIconHandle handle = 0;
};

MediaCardContent media_track_for_item(const shell::DockItem& item, std::optional<CardIcon> icon,
                                      std::string_view fallback,
                                      const std::optional<MediaTrack>& track, bool playing);

}  // namespace vellora::dock
