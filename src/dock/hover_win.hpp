#pragma once
// Hover intents, the hover caption and the window chooser over a dock run.

#include <windows.h>

#include <cstddef>

#include "base/clock.hpp"
#include "base/error.hpp"
#include "base/geometry.hpp"
#include "dock/hover_intents.hpp"

namespace vellora::dock {

struct DockRun;

// The dock's record of the media source, as the media service reports it now.
MediaSource media_source(const DockRun& run);
// The hover step of the tick; true when anything changed.
bool update_hover(DockRun& run, Instant now, double step_seconds);
// Opens the window previews for the item at the slot (slot >= 1).
void open_window_chooser(DockRun& run, std::size_t slot);
// Closes every hover popup (message preview, window previews, media card); the media card is
// parked hidden for the next hover.
void close_previews(DockRun& run);

// The open media card's window; null without one.
HWND media_card_window(const DockRun& run);
// Keeps the open media card's content current (each dock repaint).
Result<void> refresh_media_card(DockRun& run);
// A message for the open media card: a clicked button is sent to the player and the dock
// repainted.
Result<void> on_media_card_message(DockRun& run, const MSG& msg);
// After every present of the dock at `window_position`.
Result<void> update_caption(DockRun& run, PixelPoint window_position);
bool caption_shown(const DockRun& run);
void hide_caption(DockRun& run);
// The caption's fades, from the overlay tick; true when the caption moved or faded.
Result<bool> step_caption_fades(DockRun& run, Instant now);

}  // namespace vellora::dock
