#pragma once
// Mouse input on the dock window over a dock run: presses, drags and drops, clicks, the right
// press that opens a context menu, and file drops from the shell.

#include <windows.h>

#include <optional>

#include "base/clock.hpp"
#include "base/error.hpp"
#include "dock/pointer_input.hpp"

namespace vellora::dock {

struct DockRun;

// Handlers of the dock window's messages, in the loop's routing.
Result<void> on_left_press(DockRun& run, const MSG& msg);
Result<void> on_left_release(DockRun& run, const MSG& msg);
Result<void> on_dock_mouse_move(DockRun& run, const MSG& msg);
Result<void> on_middle_press(DockRun& run, const MSG& msg);
// A wheel turn over the quick-controls button steps the master volume.
bool wheel_over_volume_button(const DockRun& run, const MSG& msg);
Result<void> on_volume_wheel(DockRun& run, const MSG& msg);
Result<void> on_right_press(DockRun& run, const MSG& msg);
Result<void> on_right_release(DockRun& run, const MSG& msg);
Result<void> on_drop_files(DockRun& run, const MSG& msg);
Result<void> on_escape(DockRun& run);
Result<void> on_capture_changed(DockRun& run);

// The dock window's place and the bar's measures, as the dock lays them out now.
PointerGeometry pointer_geometry(const DockRun& run);
// The item under a screen point.
ItemHit item_hit_at(const DockRun& run, PixelPoint point);
// A mouse message's point on the screen; the cursor position recorded with the message when
// the client point cannot be converted.
PixelPoint lparam_to_screen_point(const MSG& msg);

// Every tick.
Result<bool> poll_dock_drag(DockRun& run, Instant now);
Result<bool> poll_tray_drag(DockRun& run);
bool drag_started(const DockRun& run);
// A left press is recorded and the button is up.
bool left_press_released(const DockRun& run);
void clear_left_press(DockRun& run);

// Where the dragged item would land, while a drag shows a valid slot (the painter's marker).
std::optional<DropSlot> current_drop_slot(const DockRun& run);

}  // namespace vellora::dock
