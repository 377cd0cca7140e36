// The dock's per-tick work that needs no system call: the cursor-monitor cadence, the choice of
// magnification step, the spring step and the frame layout for 30 items (31 frames with the
// Start button). The tick runs every 16 ms on the UI thread; the goal is under 20 us a tick.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "dock/item_layout.hpp"
#include "dock/magnification.hpp"
#include "dock/placement.hpp"

namespace {

using namespace vellora;
using namespace vellora::dock;

constexpr std::size_t kItems = 30;

DockMetrics thirty_items() {
    Appearance style;
    style.hoverScale = 1.6;
    return compute_dock_metrics(style, kItems + 1, 1920, system_area_width(true, false));
}

// One frame tick's pure decisions; the cursor sweeps across the bar when `moving`, so the
// springs never settle and every tick lays the frames out again.
void run_ticks(benchmark::State& state, bool moving) {
    const DockMetrics metrics = thirty_items();
    std::vector<ZoomSpring> springs(kItems + 1);
    std::vector<ItemFrame> frames;
    layout_item_frames(metrics, springs, frames);
    Instant now{};
    Instant last_tick = now;
    CursorMonitorCadence cadence(now);
    const MagnificationGate gate{};
    double cursor = metrics.items_width / 3;
    std::size_t relayouts = 0;
    std::size_t monitor_checks = 0;
    for (auto _ : state) {
        now += std::chrono::milliseconds(16);
        monitor_checks += cadence.take(now) ? 1 : 0;
        const double dt = spring_time_step(last_tick, now);
        last_tick = now;
        if (moving) {
            cursor += 7;
            if (cursor > metrics.items_width) {
                cursor = 0;
            }
        }
        if (magnification_step(gate) == MagnificationStep::Hover) {
            const double anchor = hover_anchor(HoverAnchorFacts{
                .cursor_x = cursor, .live_dock = true, .dock_window_under_cursor = true});
            relayouts += step_magnification(metrics, anchor, dt, false, springs, frames) ? 1 : 0;
        }
        benchmark::DoNotOptimize(frames.data());
    }
    state.counters["relayouts"] = static_cast<double>(relayouts);
    state.counters["monitor_checks"] = static_cast<double>(monitor_checks);
}

void BM_DockTick30ItemsCursorMoving(benchmark::State& state) {
    run_ticks(state, true);
}
BENCHMARK(BM_DockTick30ItemsCursorMoving);

void BM_DockTick30ItemsSettled(benchmark::State& state) {
    run_ticks(state, false);
}
BENCHMARK(BM_DockTick30ItemsSettled);

void BM_LayoutItemFrames30Items(benchmark::State& state) {
    const DockMetrics metrics = thirty_items();
    std::vector<ZoomSpring> springs =
        magnification_targets(metrics, metrics.items_width / 2, 0, kItems + 1);
    std::vector<ItemFrame> frames;
    for (auto _ : state) {
        layout_item_frames(metrics, springs, frames);
        benchmark::DoNotOptimize(frames.data());
    }
}
BENCHMARK(BM_LayoutItemFrames30Items);

// A relayout's pure part: metrics, window rectangle and rest frames.
void BM_DockRelayout30Items(benchmark::State& state) {
    Appearance style;
    const PixelRect placement{0, 0, 2560, 1440};
    std::vector<ItemFrame> rest;
    for (auto _ : state) {
        const DockMetrics metrics = compute_dock_metrics(
            style, kItems + 1, placement_width_dip(placement, 1.5), system_area_width(true, true));
        const DockRectangle rect =
            dock_rectangle(metrics, placement, 1.5, style.bottomGap, std::nullopt);
        layout_rest_frames(metrics, kItems + 1, rest);
        benchmark::DoNotOptimize(rect);
        benchmark::DoNotOptimize(rest.data());
    }
}
BENCHMARK(BM_DockRelayout30Items);

}  // namespace
