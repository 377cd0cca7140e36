#pragma once
// The system area over a dock run: its hit test and hover at the cursor, what the frame hands
// its painter, the clicks on its buttons, the Start button's action and the media transport
// command shared by the dock's media buttons and the media card.

#include <windows.h>

#include "base/clock.hpp"
#include "base/error.hpp"
#include "base/geometry.hpp"
#include "dock/hover_intents.hpp"
#include "dock/system_area.hpp"

namespace vellora::dock {

struct DockRun;

// The button under a screen point, as the dock lays its area out now.
SystemButton hit_test_system_area(const DockRun& run, PixelPoint point);

// The hovered button refreshed from the cursor (the overlay tick, while hover intents rest);
// true when it changed.
bool update_hovered_system_button(DockRun& run);

// What the area's painter draws from, read from the run now.
SystemAreaPaintInput system_area_paint_input(const DockRun& run, const MediaSource& media);

// A left release on the dock window. True when a button of the area (tray overflow onwards)
// took it; the media buttons and the empty parts are left to the item click. The panel openers'
// errors are returned.
Result<bool> on_system_area_click(DockRun& run, PixelPoint point);

// The Start button's click. The fallbacks are tried in order; the last one's failure is ignored.
void open_start_menu(DockRun& run);
// The slow step's Start-menu watch: follows whether the Start menu shows.
void watch_start_menu(DockRun& run, Instant now);

// Whether music counts as playing now: the pending play state, the player's report, or the
// sound of the media source.
bool media_playing_now(const DockRun& run, Instant now);

// Previous (0), play/pause (1) or next (2) to the playing media, when there is some.
void send_media_card_command(DockRun& run, SystemButton button, const MediaSource& media);

}  // namespace vellora::dock
