// The music client's playing list (up to 8 MiB) is parsed again whenever the client rewrites
// it, on the query worker; the analyser runs on the capture thread for every packet. Both must
// stay far below their budgets: a query every 125 ms, a packet about every 10 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "media_control/netease_rules.hpp"
#include "spectrum/spectrum_analyzer.hpp"

namespace {

// About 1 KiB per entry, shaped like the client's own entries.
std::string playing_list(int entries) {
    std::string s = R"({"list":[)";
    for (int i = 0; i < entries; ++i) {
        if (i > 0) {
            s += ",";
        }
        s += R"({"id":)";
        s += std::to_string(i);
        s += R"(,"track":{"id":)";
        s += std::to_string(100000 + i);
        s += R"(,"name":"第)";
        s += std::to_string(i);
        s += R"(首歌","artists":[{"id":1,"name":"歌手甲"},{"id":2,"name":"歌手乙"}],)";
        s += R"("album":{"id":7,"name":"专辑","picUrl":"https://p1.music.126.net/a/1.jpg"},)";
        s += R"("duration":215000,"privilege":{"fee":8,"payed":0,"maxbr":999000,"flag":260}},)";
        s += R"("fromInfo":{"originType":"playlist","sourceData":{"name":"每日推荐","pad":")";
        s.append(540, 'x');
        s += R"("}}})";
    }
    s += "]}";
    return s;
}

void BM_PlayingListParseAndFind(benchmark::State& state) {
    const std::string text = playing_list(static_cast<int>(state.range(0)));
    const std::uint64_t last = 100000 + static_cast<std::uint64_t>(state.range(0)) - 1;
    for (auto _ : state) {
        auto root = vellora::json::parse(text);
        auto track = vellora::media_control::find_playing_list_track(
            *root, last, vellora::media_control::PlaybackState::playing);
        benchmark::DoNotOptimize(track);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["list_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_PlayingListParseAndFind)->Arg(500)->Arg(8000)->Unit(benchmark::kMillisecond);

// One 10 ms packet (441 frames) of a two-tone signal.
void BM_AnalysePacket(benchmark::State& state) {
    auto analyzer = std::make_unique<vellora::spectrum::SpectrumAnalyzer>();
    std::vector<std::int16_t> samples(441 * 2);
    for (std::size_t i = 0; i < 441; ++i) {
        const double t = static_cast<double>(i) / 44100.0;
        const auto v = static_cast<std::int16_t>(8000 * std::sin(2 * 3.14159265 * 440 * t) +
                                                 4000 * std::sin(2 * 3.14159265 * 3000 * t));
        samples[2 * i] = v;
        samples[2 * i + 1] = v;
    }
    for (auto _ : state) {
        auto r = vellora::spectrum::analyze_spectrum(*analyzer, samples.data(), 441);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_AnalysePacket)->Unit(benchmark::kMicrosecond);

}  // namespace
