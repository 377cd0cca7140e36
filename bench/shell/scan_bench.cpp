// The pure part of a window scan: the window filters for 200 windows and the assignment of 200
// app windows to 40 pins. The scan worker runs every 200 ms to 1 s, so this must stay a small
// fraction of a millisecond.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "shell/running_apps.hpp"
#include "shell/window_filters.hpp"

namespace {

using namespace vellora;

// Answers from constants, so the benchmark reads neither the real environment nor version data
// from disk. Each variable name gets the same folder, and no path has a display name.
class NoDisplayNames final : public shell::ExecutableFacts {
  public:
    std::optional<std::string> environment(const char*) const override {
        return std::string("C:\\Windows");
    }
    std::optional<shell::ExeDisplayName> display_name(const std::string&) override {
        return std::nullopt;
    }
};

// The ids are built from the same pattern as the image paths in make_facts, so pin 3 and program 3
// have identical text. Change both patterns together, or the windows no longer line up with the
// pins.
std::vector<appearance::App> make_pins() {
    std::vector<appearance::App> pins;
    for (int i = 0; i < 40; ++i) {
        appearance::App a;
        a.Id =
            "C:\\Program Files\\Vendor" + std::to_string(i) + "\\App" + std::to_string(i) + ".exe";
        a.Name = "App " + std::to_string(i);
        a.LaunchItem = a.Id;
        // Marks five of the 40 pins: 0, 8, 16, 24 and 32.
        a.Background = i % 8 == 0;
        pins.push_back(std::move(a));
    }
    return pins;
}

shell::RunningAppsFacts make_facts(const std::vector<appearance::App>& pins) {
    shell::RunningAppsFacts facts;
    for (int i = 0; i < 200; ++i) {
        shell::WindowEntry w;
        w.title = "Window " + std::to_string(i);
        w.window = static_cast<shell::WindowHandle>(0x1000 + i);
        w.process_id = static_cast<std::uint32_t>(100 + i % 70);
        // Half the windows belong to pinned programs, the rest to 35 unpinned ones.
        const int program = i % 2 == 0 ? (i / 2) % 40 : 40 + (i % 35);
        // Even windows cycle through the pins: windows 2 and 82 both give program 1, since 41 % 40
        // is 1. Pinned programs therefore get two or three windows each. Odd windows land on 40 to
        // 74, beyond the last pin.
        w.process_image_path = "C:\\Program Files\\Vendor" + std::to_string(program) + "\\App" +
                               std::to_string(program) + ".exe";
        // Gives 20 windows an app id. Their indexes are even, so their image paths all name pinned
        // programs, while the id text follows the window index and differs each time.
        if (i % 10 == 0) {
            w.app_id = "Vendor.App" + std::to_string(i) + "_h!App";
        }
        facts.windows.push_back(std::move(w));
    }
    // Window 0, of pinned program 0, is in front. The minimized ones are windows 1 and 3, of
    // unpinned programs 41 and 43.
    facts.foreground = 0x1000;
    facts.minimized = {0x1001, 0x1003};
    facts.pin_executables = shell::pin_executable_map(pins, [](const std::string& p) { return p; });
    return facts;
}

void BM_ClassifyWindows(benchmark::State& state) {
    // The traits repeat with different periods (3, 7, 5 and 4), so the filters meet them in
    // changing combinations instead of one fixed pattern. The windows are filled before the timed
    // loop.
    std::vector<shell::WindowBasics> windows(200);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        shell::WindowBasics& w = windows[i];
        w.visible = i % 3 != 0;
        w.class_name = i % 7 == 0 ? "#32770" : "Chrome_WidgetWin_1";
        w.style = shell::kWsOverlappedWindow;
        w.ex_style = i % 5 == 0 ? shell::kWsExToolWindow : 0;
        w.has_owner = i % 4 == 0;
        w.rect = PixelRect{0, 0, 800, 600};
        w.process_id = static_cast<std::uint32_t>(100 + i);
    }
    const shell::EnumerationOptions options{false, true};
    for (auto _ : state) {
        int accepted = 0;
        for (const shell::WindowBasics& w : windows) {
            // Adds 0 or 1 per window. The sum goes to DoNotOptimize, so the compiler cannot drop
            // the calls as unused.
            accepted += classify_window(w, options, 7) != shell::WindowRole::Skip;
        }
        benchmark::DoNotOptimize(accepted);
    }
}
BENCHMARK(BM_ClassifyWindows);

// Pins and facts are built once, outside the timed loop. The timing covers building the item list
// and destroying it at the end of each pass.
void BM_AssignWindowsToPins(benchmark::State& state) {
    const std::vector<appearance::App> pins = make_pins();
    const shell::RunningAppsFacts facts = make_facts(pins);
    NoDisplayNames names;
    for (auto _ : state) {
        auto items = shell::build_running_apps(pins, true, facts, names);
        benchmark::DoNotOptimize(items);
    }
}
BENCHMARK(BM_AssignWindowsToPins)->Unit(benchmark::kMicrosecond);

}  // namespace
