// Taking over a window scan of 200 windows on the UI thread: ordering the running section,
// comparing with the current lists and fitting the row. This runs in the frame tick up to five
// times a second, so it must stay far below a frame's 16 ms.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "dock/scan_apply.hpp"

namespace {

using namespace vellora;
using namespace vellora::dock;

constexpr int kPins = 20;
constexpr int kRunning = 40;
constexpr int kWindows = 200;

std::vector<App> make_pins() {
    std::vector<App> pins;
    for (int i = 0; i < kPins; ++i) {
        App a;
        a.Id = "C:\\Program Files\\Vendor" + std::to_string(i) + "\\App" + std::to_string(i) +
               ".exe";
        a.Name = "App " + std::to_string(i);
        a.LaunchItem = a.Id;
        a.Background = i % 5 == 4;
        pins.push_back(std::move(a));
    }
    return pins;
}

WindowEntry make_window(int n, const std::string& image, int generation) {
    WindowEntry w;
    w.title = "Document " + std::to_string(n) + (generation % 2 ? " - edited" : "");
    w.window = static_cast<WindowHandle>(0x10000 + n * 4);
    w.process_id = static_cast<std::uint32_t>(1000 + n / 4);
    w.host_process_id = w.process_id;
    w.process_image_path = image;
    return w;
}

// The scan worker's list: settings, shown pins, running apps, resident pins, the recycle bin,
// with 200 windows spread over the pins and running apps. Odd generations retitle the windows.
ScanResult make_scan(const std::vector<App>& pins, int generation) {
    ScanResult scan;
    scan.pins = pins;
    scan.show_wallpaper_engine = true;
    scan.status = StatusSnapshot{"10:00:00", "5月1日 周三", "英", false, 1};
    DockItem settings;
    settings.Id = std::string(kSettingsItemId);
    scan.items.push_back(settings);
    std::vector<DockItem> resident;
    for (const App& p : pins) {
        DockItem item = dock_item_from_app(p);
        (p.Background ? resident : scan.items).push_back(std::move(item));
    }
    for (int i = 0; i < kRunning; ++i) {
        DockItem item;
        item.Id = "C:\\Tools\\Tool" + std::to_string(i) + ".exe";
        item.Name = "Tool " + std::to_string(i);
        item.LaunchItem = item.Id;
        item.ImagePath = item.Id;
        scan.items.push_back(std::move(item));
    }
    for (DockItem& r : resident) scan.items.push_back(std::move(r));
    DockItem bin;
    bin.Id = std::string(kRecycleBinItemId);
    scan.items.push_back(bin);

    const std::size_t first_app = 1;
    const std::size_t apps = scan.items.size() - 2;
    for (int n = 0; n < kWindows; ++n) {
        DockItem& item = scan.items[first_app + static_cast<std::size_t>(n) % apps];
        item.windows.push_back(make_window(n, item.LaunchItem, generation));
        item.state = n == 7 ? kStateForeground : kStateWindowOpen;
    }
    return scan;
}

class NoOpServices final : public RefreshServices {
  public:
    explicit NoOpServices(ItemModel& model) : model_(model) { pins_ = make_pins(); }
    bool reload_settings() override { return false; }
    const Preferences& preferences() const override { return prefs_; }
    std::span<const App> pins() const override { return pins_; }
    const Appearance& appearance() const override { return style_; }
    void close_quick_controls() override {}
    void cancel_all_recipe_runs() override {}
    void sync_main_window() override {}
    bool start_scan_worker(std::vector<App>, bool, Sender<ScanResult>) override { return false; }
    std::vector<DockItem> collect_running_apps(std::span<const App>, bool) override { return {}; }
    StatusSnapshot read_status_snapshot() override { return {}; }
    std::optional<SettingsWindowShow> settings_window_show() override { return std::nullopt; }
    bool interaction_busy() const override { return false; }
    void match_pending_launches(const ScanResult&) override {}
    bool hover_intent_pending() const override { return false; }
    void drop_hover_intent() override {}
    void hide_window_preview() override {}
    void clear_menu_anchor() override {}
    void close_previews() override {}
    bool note_foreground_app() override { return false; }
    std::optional<std::uint32_t> apps_use_light_theme() override { return 0; }
    void sample_backdrop_colors() override {}
    void refresh_icons() override {}
    Result<void> relayout(bool) override {
        build_dock_items(model_.items, style_, 1920, 271,
                         UrgencyFacts{model_.flashing_windows, model_.unread_badge});
        return {};
    }
    double placement_width_dip() const override { return 1920; }

  private:
    ItemModel& model_;
    Preferences prefs_;
    Appearance style_;
    std::vector<App> pins_;
};

// Every scan differs from the one before (window titles changed): the full path with the row
// refitted. The scans are prepared outside the timing, as the worker prepares them.
void BM_ApplyChangedScan200Windows(benchmark::State& state) {
    ItemModel model;
    NoOpServices services(model);
    const std::vector<App> pins = make_pins();
    model.running_order = {{"C:\\Tools\\Tool5.exe", 0}, {"C:\\Tools\\Tool9.exe", 1}};
    model.flashing_windows = {0x10000 + 150 * 4};
    (void)refresh_dock_state(model, services, false, make_scan(pins, 0));
    const ScanResult scans[2] = {make_scan(pins, 1), make_scan(pins, 0)};
    int generation = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ScanResult scan = scans[generation++ % 2];
        state.ResumeTiming();
        auto changed = refresh_dock_state(model, services, false, std::move(scan));
        benchmark::DoNotOptimize(changed);
    }
}
BENCHMARK(BM_ApplyChangedScan200Windows);

// The common case: nothing changed since the last scan.
void BM_ApplyUnchangedScan200Windows(benchmark::State& state) {
    ItemModel model;
    NoOpServices services(model);
    const std::vector<App> pins = make_pins();
    (void)refresh_dock_state(model, services, false, make_scan(pins, 0));
    const ScanResult scan = make_scan(pins, 0);
    for (auto _ : state) {
        state.PauseTiming();
        ScanResult copy = scan;
        state.ResumeTiming();
        auto changed = refresh_dock_state(model, services, false, std::move(copy));
        benchmark::DoNotOptimize(changed);
    }
}
BENCHMARK(BM_ApplyUnchangedScan200Windows);

// Fitting a crowded row (63 items) into a 1280 DIP monitor with urgent items out of place.
void BM_BuildDockItemsCrowded(benchmark::State& state) {
    DockItemLists lists;
    lists.all = make_scan(make_pins(), 0).items;
    const FlashingWindows flashing{0x10000 + 150 * 4, 0x10000 + 190 * 4};
    const UnreadBadge badge{true, 1040, UnreadBadge::kUnread};
    const Appearance style;
    for (auto _ : state) {
        build_dock_items(lists, style, 1280, 271, UrgencyFacts{flashing, badge});
        benchmark::DoNotOptimize(lists.visible.data());
    }
}
BENCHMARK(BM_BuildDockItemsCrowded);

}  // namespace
