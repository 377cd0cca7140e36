// The decisions of the dock's frame tick and message loop. The tick runs every 16 ms and most
// messages of the thread pass the routing table, so both must stay a tiny part of a frame
// (goal: well under 20 us per tick). The host answers from plain fields and does no work, so
// the figures are the decisions' own cost; a dock of 30 items is modelled where the host
// hands out per-item facts (the hover step walks its springs).

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "dock/frame_tick.hpp"
#include "dock/message_routing.hpp"
#include "dock/shell_hook.hpp"

namespace {

using namespace vellora;
using namespace vellora::dock;
using namespace std::chrono_literals;

constexpr std::size_t kItems = 30;

class BenchHost final : public TickHost {
  public:
    bool busy = false;  // a launch pending, the spectrum shown, the cursor on the dock
    std::array<double, kItems + 1> springs{};

    bool quit_requested() override { return false; }
    void set_frame_time(Instant) override {}
    void update_desktop_clock(Instant) override {}
    void watch_start_menu(Instant) override {}
    void retry_tray_icon(Instant) override {}
    Result<void> tick_main_window(Instant) override { return ok_result(); }
    Result<void> track_appearance_editing() override { return ok_result(); }
    bool slider_drag_active() override { return false; }
    Result<void> save_appearance_if_dirty() override { return ok_result(); }
    bool dock_enabled() override { return true; }
    void forget_media_session() override {}
    Result<SlideInStep> step_slide_in(Instant) override { return SlideInStep{}; }
    Result<HidingStep> step_hiding(Instant, double) override { return HidingStep{}; }
    Result<bool> follow_cursor_monitor() override { return false; }
    bool sample_backdrop_colors() override { return false; }
    bool collect_launch_results() override { return false; }
    void show_launch_failed_notice() override {}
    bool left_press_released() override { return false; }
    void clear_left_press() override {}
    bool slide_in_running() override { return false; }
    bool drag_started() override { return false; }
    HoverFacts hover_facts() override { return HoverFacts{.hide_offset_small = true}; }
    bool update_hover(Instant, double step) override {
        bool moved = false;
        for (double& zoom : springs) {
            const double target = busy ? 0.5 : 0.0;
            const double next = zoom + (target - zoom) * step * 10;
            moved |= next != zoom;
            zoom = next;
        }
        return moved;
    }
    bool relax_magnification(double) override { return false; }
    Result<bool> poll_dock_drag(Instant) override { return false; }
    Result<bool> poll_tray_drag() override { return false; }
    Result<bool> tick_overlays(Instant, bool) override { return false; }
    bool take_refresh_request() override { return false; }
    bool tray_overflow_open() override { return false; }
    Result<void> refresh_tray_overflow() override { return ok_result(); }
    bool any_popup_open() override { return false; }
    std::optional<Instant> hover_pause() override { return std::nullopt; }
    void clear_hover_pause() override {}
    bool caption_shown() override { return false; }
    void hide_caption() override {}
    bool check_media_title() override { return false; }
    Result<bool> track_media(Instant, bool) override { return false; }
    Result<bool> poll_pin_resolver() override { return false; }
    Result<bool> apply_window_scan() override { return false; }
    void sync_main_window() override {}
    bool match_launches_to_windows(Instant) override { return false; }
    ScanFacts scan_facts() override { return ScanFacts{.launch_pending = busy}; }
    void spawn_window_scan() override {}
    bool media_area_shown() override { return busy; }
    bool step_wave() override { return busy; }
    void update_seasonal_overlay(Instant) override {}
    Result<void> present_wave_layer() override { return ok_result(); }
    Result<void> paint_dock() override { return ok_result(); }
};

void run_ticks(benchmark::State& state, bool busy) {
    ManualClock clock;
    FrameLoop loop(clock.now());
    BenchHost host;
    host.busy = busy;
    for (auto _ : state) {
        clock.advance(16ms);
        auto result = run_frame_tick(loop, TickOptions{}, host, clock.now());
        benchmark::DoNotOptimize(result);
    }
    state.counters["full_repaints"] = static_cast<double>(loop.full_repaints);
}

void BM_FrameTickIdle(benchmark::State& state) {
    run_ticks(state, false);
}
BENCHMARK(BM_FrameTickIdle);

void BM_FrameTickBusy(benchmark::State& state) {
    run_ticks(state, true);
}
BENCHMARK(BM_FrameTickBusy);

// The messages of a typical frame: the timer, cursor moves over the dock and a popup, and the
// odd message of another window.
void BM_RouteMessages(benchmark::State& state) {
    const RegisteredMessages registered{.shell_hook = 0xC0F1,
                                        .activation = 0xC0F2,
                                        .taskbar_created = 0xC0F3,
                                        .appbar_callback = 0xC0F4};
    const std::vector<LoopMessage> messages = {
        {WindowRole::dock, win_message::kTimer, 1, 0},
        {WindowRole::dock, win_message::kMouseMove, 0, 0},
        {WindowRole::quick_controls, win_message::kMouseMove, 0, 0},
        {WindowRole::other, win_message::kPaint, 0, 0},
        {WindowRole::runtime, win_message::kTrayCallback, 0, win_message::kLeftButtonUp},
        {WindowRole::dock, registered.shell_hook, kShellWindowCreated, 0x1234},
        {WindowRole::window_preview, win_message::kLeftButtonUp, 0, 0},
        {WindowRole::dock, win_message::kKeyDown, win_message::kEscapeKey, 0},
    };
    std::size_t i = 0;
    for (auto _ : state) {
        const Route r = route(messages[i], registered, RouteFacts{});
        benchmark::DoNotOptimize(r);
        i = (i + 1) % messages.size();
    }
}
BENCHMARK(BM_RouteMessages);

}  // namespace
