#pragma once
// The dock's frame tick: every 16 ms (100 ms while the dock is off) the dock window's timer runs
// the animations, the non-blocking polls of worker replies, hiding, the periodic scans and the
// repaint, in a fixed order. The order, the cadences and the repaint choice are decided here over
// instants of a Clock; the steps themselves are carried out by a TickHost, which the Windows run
// implements over the dock state and tests implement with a recording fake.
//
// The dock repaints in full only when some step reported a change: an idle dock costs a few
// cheap checks per tick and no drawing.

#include <chrono>
#include <cstdint>
#include <optional>

#include "base/clock.hpp"
#include "base/error.hpp"
#include "dock/cadence.hpp"

namespace vellora::dock {

inline constexpr std::chrono::milliseconds kTickPeriodEnabled{16};
inline constexpr std::chrono::milliseconds kTickPeriodDisabled{100};

inline constexpr std::chrono::milliseconds kSlowStepPeriod{120};
inline constexpr std::chrono::milliseconds kTitleCheckPeriod{250};
inline constexpr std::chrono::milliseconds kMonitorCheckPeriod{500};
inline constexpr std::chrono::milliseconds kBackdropSamplePeriod{1200};
inline constexpr std::chrono::milliseconds kLaunchScanPeriod{200};
inline constexpr std::chrono::milliseconds kIdleScanPeriod{1000};
inline constexpr std::chrono::milliseconds kWaveStepPeriod{16};

// The step of the hover and hiding animations: the frame delta held to [1 ms, 50 ms], so a
// stalled frame does not make the springs jump.
inline constexpr double kMinAnimationStepSeconds = 0.001;
inline constexpr double kMaxAnimationStepSeconds = 0.05;

// What covers the dock's monitor in front of it.
enum class ForegroundMode : std::uint8_t { none = 0, maximized = 1, full_screen = 2 };

// Values that live as long as the loop. Every cadence counts from the loop's start, except the
// slow step and the backdrop sample, which run on the first tick.
struct FrameLoop {
    explicit FrameLoop(Instant start) noexcept
        : loop_start(start),
          last_tick(start),
          title_check(kTitleCheckPeriod, start),
          monitor_check(kMonitorCheckPeriod, start),
          window_scan(kIdleScanPeriod, start),
          wave_step(kWaveStepPeriod, start) {}

    Instant loop_start;
    Instant last_tick;
    Cadence slow_step{kSlowStepPeriod};
    Cadence title_check;
    Cadence monitor_check;
    Cadence backdrop_sample{kBackdropSamplePeriod};
    Cadence window_scan;  // the scans the tick starts itself; its period follows the launches
    Cadence wave_step;
    std::uint64_t full_repaints = 1;  // the start-up paint
    std::uint64_t wave_presents = 0;
};

struct TickOptions {
    std::optional<Duration> timed_run;  // "--seconds": the run ends on the first tick past it
    bool desktop_clock = true;          // false in a preview run without a data folder
};

struct SlideInStep {
    bool moved = false;
    bool ended = false;  // the dock has slid fully in on this tick
};

struct HidingStep {
    ForegroundMode mode = ForegroundMode::none;
    bool moved = false;
};

// What decides between following the cursor with magnification and letting it relax.
struct HoverFacts {
    bool right_press_target = false;
    bool hide_offset_small = false;  // the hide offset is below two pixels per DIP
    bool context_menu_open = false;
    bool quick_controls_open = false;
    bool status_panel_open = false;
    bool tray_overflow_open = false;
    bool start_menu_request_pending = false;
    bool start_menu_shown = false;
};

enum class HoverChoice : std::uint8_t { none, update, relax };
HoverChoice choose_hover(const HoverFacts& facts) noexcept;

// How the frame reaches the screen: the whole dock, only the spectrum strip, or neither (the
// seasonal overlay is kept in step in the last two cases).
enum class PaintChoice : std::uint8_t { overlay_only, wave_layer, full };
PaintChoice choose_paint(bool changed, bool wave_redraw) noexcept;

// Time since the previous tick; 0 when the clock went back.
Duration frame_delta(Instant last_tick, Instant now) noexcept;
double animation_step_seconds(Duration frame_delta) noexcept;

// Scans follow a pending launch closely; otherwise they wait while the user presses, drags or
// reads a context menu, which a changing item list would disturb.
struct ScanFacts {
    bool launch_pending = false;
    bool press_or_drag = false;
    bool context_menu_open = false;
};
bool cadence_scan_due(const Cadence& scan, const ScanFacts& facts, Instant now) noexcept;

// The steps of one tick, each carried out by the dock. Operations that can fail end the run with
// their error; a true result means the step changed what the dock shows.
class TickHost {
  public:
    virtual ~TickHost() = default;

    virtual bool quit_requested() = 0;
    virtual void set_frame_time(Instant now) = 0;

    // The slow step.
    virtual void update_desktop_clock(Instant now) = 0;
    virtual void watch_start_menu(Instant now) = 0;
    virtual void retry_tray_icon(Instant now) = 0;
    virtual Result<void> tick_main_window(Instant now) = 0;
    virtual Result<void> track_appearance_editing() = 0;
    virtual bool slider_drag_active() = 0;
    virtual Result<void> save_appearance_if_dirty() = 0;

    virtual bool dock_enabled() = 0;
    virtual void forget_media_session() = 0;

    virtual Result<SlideInStep> step_slide_in(Instant now) = 0;
    virtual Result<HidingStep> step_hiding(Instant now, double step_seconds) = 0;
    virtual Result<bool> follow_cursor_monitor() = 0;
    virtual bool sample_backdrop_colors() = 0;
    // True when a launch failed since the last call.
    virtual bool collect_launch_results() = 0;
    virtual void show_launch_failed_notice() = 0;
    virtual bool left_press_released() = 0;  // a left press is recorded and the button is up
    virtual void clear_left_press() = 0;

    virtual bool slide_in_running() = 0;
    virtual bool drag_started() = 0;
    virtual HoverFacts hover_facts() = 0;
    virtual bool update_hover(Instant now, double step_seconds) = 0;
    virtual bool relax_magnification(double step_seconds) = 0;

    virtual Result<bool> poll_dock_drag(Instant now) = 0;
    virtual Result<bool> poll_tray_drag() = 0;
    virtual Result<bool> tick_overlays(Instant now, bool timed_run) = 0;
    // True when an item was moved into the tray since the last call (the request is cleared).
    virtual bool take_refresh_request() = 0;
    virtual bool tray_overflow_open() = 0;
    virtual Result<void> refresh_tray_overflow() = 0;

    virtual bool any_popup_open() = 0;
    virtual std::optional<Instant> hover_pause() = 0;
    virtual void clear_hover_pause() = 0;
    virtual bool caption_shown() = 0;
    virtual void hide_caption() = 0;

    virtual bool check_media_title() = 0;  // true when the watched title changed
    virtual Result<bool> track_media(Instant now, bool title_changed) = 0;
    virtual Result<bool> poll_pin_resolver() = 0;
    virtual Result<bool> apply_window_scan() = 0;
    virtual void sync_main_window() = 0;
    virtual bool match_launches_to_windows(Instant now) = 0;
    virtual ScanFacts scan_facts() = 0;
    virtual void spawn_window_scan() = 0;

    virtual bool media_area_shown() = 0;
    virtual bool step_wave() = 0;  // true when the strip needs a redraw

    virtual void update_seasonal_overlay(Instant now) = 0;
    virtual Result<void> present_wave_layer() = 0;
    virtual Result<void> paint_dock() = 0;
};

enum class TickEnd : std::uint8_t { go_on, end_loop };

// One tick at `now`. An error from a step ends the run with that error.
Result<TickEnd> run_frame_tick(FrameLoop& loop, const TickOptions& options, TickHost& host,
                               Instant now);

}  // namespace vellora::dock
