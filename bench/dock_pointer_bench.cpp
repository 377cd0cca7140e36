// The per-tick decisions under the cursor: the item hit test (every tick and every mouse
// message), the drop slot (every mouse move of a drag), the hover-intent step (every tick while
// the cursor is on the dock) and the spectrum strip's step (every 16 ms while music plays),
// over a dock of 30 items.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "appearance/settings_records.hpp"
#include "dock/dock_metrics.hpp"
#include "dock/hover_intents.hpp"
#include "dock/item_layout.hpp"
#include "dock/pointer_input.hpp"
#include "dock/spectrum_strip.hpp"
#include "shell/dock_item.hpp"

namespace {

using namespace vellora;
using namespace vellora::dock;

constexpr std::size_t kItems = 30;

struct BenchDock {
    BenchDock() {
        const appearance::Appearance style;
        metrics = compute_dock_metrics(style, kItems + 1, 3840, 271);
        layout_rest_frames(metrics, kItems + 1, rest);
        live = rest;
        for (std::size_t i = 0; i < kItems; ++i) {
            shell::DockItem item;
            item.Id = "C:\\Apps\\app" + std::to_string(i) + ".exe";
            item.Name = "App " + std::to_string(i);
            visible.push_back(item);
            if (i < kItems / 2) {
                pins.push_back(static_cast<const appearance::App&>(item));
            }
        }
        geometry.window = PixelPoint{0, 900};
        geometry.scale = 1.5;
        geometry.content_x = 20;
        geometry.content_y = 74;
        geometry.items_width = metrics.items_width;
        geometry.bar_height = metrics.bar_height;
        geometry.horizontal_padding = style.horizontalPadding;
    }
    PixelPoint point_over(std::size_t slot) const {
        const ItemFrame& f = rest[slot];
        return PixelPoint{
            static_cast<std::int32_t>(geometry.window.x +
                                      (geometry.content_x + f.x + f.width / 2) * geometry.scale),
            static_cast<std::int32_t>(geometry.window.y +
                                      (geometry.content_y + 20) * geometry.scale)};
    }

    DockMetrics metrics;
    std::vector<ItemFrame> rest;
    std::vector<ItemFrame> live;
    std::vector<shell::DockItem> visible;
    std::vector<appearance::App> pins;
    PointerGeometry geometry;
};

void BM_HitTestItem(benchmark::State& state) {
    const BenchDock dock;
    std::size_t slot = 0;
    for (auto _ : state) {
        const ItemHit hit =
            hit_test_item(dock.geometry, dock.live, dock.rest, dock.point_over(slot % kItems));
        benchmark::DoNotOptimize(hit);
        ++slot;
    }
}
BENCHMARK(BM_HitTestItem);

void BM_DropInsertIndex(benchmark::State& state) {
    const BenchDock dock;
    std::size_t slot = 0;
    for (auto _ : state) {
        const DropSlot drop =
            drop_insert_index(dock.geometry, dock.live, dock.visible, dock.pins,
                              dock.point_over(1 + slot % (kItems / 2)), DragGroup::pinned);
        benchmark::DoNotOptimize(drop);
        ++slot;
    }
}
BENCHMARK(BM_DropInsertIndex);

void BM_HoverIntentStep(benchmark::State& state) {
    HoverState hover;
    std::uint8_t button = 255;
    HoverStepFacts facts;
    facts.hit = ItemHit{true, 5, 200};
    facts.slot.is_item = true;
    facts.slot.window_count = 2;
    Instant now{};
    for (auto _ : state) {
        now += std::chrono::milliseconds(16);
        const HoverStep step = step_hover_intents(hover, button, facts, now);
        benchmark::DoNotOptimize(step);
    }
}
BENCHMARK(BM_HoverIntentStep);

void BM_SpectrumStep(benchmark::State& state) {
    WaveState wave;
    WaveBands input{};
    std::size_t tick = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < input.size(); ++i) {
            input[i] = static_cast<float>((tick + i * 7) % 97) / 96.0f;
        }
        benchmark::DoNotOptimize(step_wave(wave, input, WaveStyle::bars));
        ++tick;
    }
}
BENCHMARK(BM_SpectrumStep);

}  // namespace
