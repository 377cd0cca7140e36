// One picture of the seasonal particles at the most particles a picture holds: a dock wide
// enough at scale 1.5 for 87 flakes in winter and 38 sprites in the other seasons, redrawn every
// 30 ms while the overlay shows.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "seasonal/particles.hpp"

namespace {

using vellora::seasonal::SeasonKind;

constexpr float kScale = 1.5f;
constexpr std::int32_t kWidth = 2880;  // 30 columns of 64 DIP, more than 52 of 32 DIP
constexpr std::int32_t kHeight = 57;   // 38 DIP

void BM_SeasonalPicture(benchmark::State& state) {
    const auto season = static_cast<SeasonKind>(state.range(0));
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    double seconds = 10;
    state.counters["particles"] = static_cast<double>(
        vellora::seasonal::seasonal_particles(kWidth, kHeight, kScale, season, {}, seconds).count);
    for (auto _ : state) {
        vellora::seasonal::render_seasonal_particles(pixels, kWidth, kHeight, kScale, season, {},
                                                     seconds);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
        seconds += 0.03;
    }
}
BENCHMARK(BM_SeasonalPicture)
    ->ArgName("season")
    ->Arg(static_cast<int>(SeasonKind::Spring))
    ->Arg(static_cast<int>(SeasonKind::Summer))
    ->Arg(static_cast<int>(SeasonKind::Autumn))
    ->Arg(static_cast<int>(SeasonKind::Winter));

}  // namespace
