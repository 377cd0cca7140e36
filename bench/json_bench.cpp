// Settings files and lighting replies go through the JSON layer on every load; keep it cheap.
#include <benchmark/benchmark.h>

#include <string>

#include "base/json.hpp"

namespace {

std::string sample_pins(int count) {
    std::string s = "[";
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            s += ",";
        }
        s +=
            R"({"Id":"Microsoft.WindowsTerminal_8wekyb3d8bbwe!App","Name":"终端","LaunchItem":"shell:AppsFolder\\Microsoft.WindowsTerminal_8wekyb3d8bbwe!App","ImagePath":null,"Background":false})";
    }
    return s + "]";
}

void BM_ParsePins(benchmark::State& state) {
    const std::string text = sample_pins(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto v = vellora::json::parse(text);
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParsePins)->Arg(8)->Arg(64);

void BM_WriteSorted(benchmark::State& state) {
    auto v = vellora::json::parse(sample_pins(64));
    for (auto _ : state) {
        auto s = vellora::json::to_compact(*v, vellora::json::KeyOrder::Sorted);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_WriteSorted);

void BM_FormatDouble(benchmark::State& state) {
    double d = 1.1;
    for (auto _ : state) {
        auto s = vellora::json::format_f64(d);
        benchmark::DoNotOptimize(s);
        d += 0.37;
    }
}
BENCHMARK(BM_FormatDouble);

}  // namespace
