// A preference patch rewrites the whole preferences file on the UI thread; its cost must grow
// only linearly with the number of keys the file holds, known or not.
#include <benchmark/benchmark.h>

#include <string>

#include "appearance/settings_store.hpp"

namespace {

vellora::appearance::SettingsFileRead preferences_with_keys(int count) {
    vellora::appearance::SettingsFileRead read;
    read.status = vellora::appearance::SettingsFileRead::Status::Ok;
    read.text = R"({"DockEnabled":true,"Theme":1)";
    for (int i = 0; i < count; ++i) {
        read.text += ",\"Extension" + std::to_string(i) + "\":" + std::to_string(i);
    }
    read.text += "}";
    return read;
}

void BM_PatchedPreferences(benchmark::State& state) {
    const vellora::appearance::SettingsFileRead read =
        preferences_with_keys(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto patched = vellora::appearance::patched_preferences(
            read, "DockEnabled", vellora::json::Value::boolean(false));
        benchmark::DoNotOptimize(patched);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PatchedPreferences)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
