#pragma once
// The tray-overflow popup over a dock run: the dock opens it from the tray button, holds it in
// its popup set, routes the popup window's mouse messages to it, ticks it, and turns a release
// inside it into a tray click, an activation, the tray item menu or a pin moved back onto the
// dock.

#include <windows.h>

#include <optional>
#include <string>
#include <unordered_set>

#include "base/clock.hpp"
#include "base/error.hpp"
#include "base/geometry.hpp"
#include "dock/pointer_input.hpp"

namespace vellora::dock {

struct DockRun;

// The popup is open (a closing one no longer counts).
bool tray_overflow_open(const DockRun& run);
// The open popup's window; null without one.
HWND tray_overflow_handle(const DockRun& run);
// The point lies in the open popup's content, or the popup holds a press or a drag: the pointer
// is the popup's.
bool pointer_on_tray_overflow(const DockRun& run, PixelPoint screen);
// The point lies in the open popup's content (a dragged dock item dropped there goes into the
// tray).
bool tray_overflow_contains_point(const DockRun& run, PixelPoint screen);

// Builds the popup with its bottom-left corner at the anchor (screen pixels); an open one is
// dropped without its fade.
Result<void> open_tray_overflow_at(DockRun& run, PixelPoint anchor);
// A message for the popup's window.
Result<void> on_tray_overflow_message(DockRun& run, const MSG& msg);
// A button release inside the popup at a screen point.
Result<void> on_tray_overflow_click(DockRun& run, PixelPoint screen, bool right);

// Where an app dragged out of the popup would land on the bar (the painter's marker).
std::optional<DropSlot> tray_drag_drop_slot(const DockRun& run);

// The overlay tick's step for the open popup.
Result<void> tick_open_tray_overflow(DockRun& run, Instant now);
// The tray items changed while the popup is open: the dock is refreshed and the popup built
// again.
Result<void> rebuild_tray_overflow(DockRun& run);
// The tray apps with a notice, for the tray button's dot and the popup's marks.
std::unordered_set<std::string> tray_notice_ids_now(const DockRun& run);
// The painter's step: the open popup marks the tray apps with a notice, as the tray button's dot
// counts them.
Result<void> update_tray_overflow_marks(DockRun& run);

}  // namespace vellora::dock
