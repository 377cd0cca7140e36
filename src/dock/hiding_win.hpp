#pragma once
// Hiding over a dock run: the foreground window, the cursor and the open popups read through
// Win32 into the facts the portable decisions take, and the dock's windows moved, hidden or
// shown as those decisions say.

#include "base/clock.hpp"
#include "base/error.hpp"
#include "dock/frame_tick.hpp"
#include "dock/hiding.hpp"

namespace vellora::dock {

struct DockRun;

// What covers the dock's monitor now, and whether the foreground window meets the bar.
ForegroundOutcome foreground_covers_monitor(DockRun& run, Instant now);
// Records the mode and marks the dock window while a full-screen app hides it.
void set_hidden_for_foreground(DockRun& run, ForegroundMode mode);
// The foreground test run afresh (the cached probe forgotten) and its mode recorded: at start-up
// and when the dock is turned on.
void note_foreground_now(DockRun& run, Instant now);

// Starts the slide-in from below when the system animates client areas.
void start_show_animation(DockRun& run, Instant now);
void end_slide_in(DockRun& run);
bool slide_in_running(const DockRun& run);

// Moves the dock and glass windows to the current slide-in and hide offsets.
Result<void> apply_hide_offset(DockRun& run);

// Everything besides the pointer that keeps an auto-hidden dock revealed.
RevealHolds reveal_holds(const DockRun& run, Instant now);

// The tick's steps.
Result<SlideInStep> step_slide_in(DockRun& run, Instant now);
Result<HidingStep> step_hiding(DockRun& run, Instant now, double step_seconds);

}  // namespace vellora::dock
