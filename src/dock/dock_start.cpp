/*
 * Carries out a dock start as one fixed chain of steps handed in by the caller, stopping at the
 * first fallible step that reports an error. Beside it stand the small decisions a start needs:
 * the data folder, the style file, the notices already seen, the window titles and the timer
 * period. These helpers keep no state, and apart from the one that reads the notices file they
 * only compute from their arguments.
 */
#include "dock/dock_start.hpp"

#include <fstream>
#include <iterator>

#include "appearance/settings_json.hpp"
#include "appearance/settings_store.hpp"

namespace vellora::dock {
namespace {

// The step is called without a test for an empty function, which would throw
// std::bad_function_call, so each step the plan reaches has to be set. The name is added to the
// error only on failure.
Result<void> step(std::string_view name, const std::function<Result<void>()>& run) {
    auto done = run();
    if (!done.ok()) {
        return std::move(done).error().with_context(name);
    }
    return {};
}

}  // namespace

Result<void> start_dock(const DockStartPlan& plan, const DockStartSteps& steps) {
    VELLORA_TRY(step("loading the settings", steps.load_settings));
    VELLORA_TRY(step("measuring the monitor", steps.measure_monitor));
    steps.choose_theme();
    steps.collect_items();
    steps.compute_metrics();
    VELLORA_TRY(step("creating the dock windows", steps.create_windows));
    VELLORA_TRY(step("creating the window preview", steps.create_window_preview));
    VELLORA_TRY(step("building the render resources", steps.build_renderer));
    // Without composition (older systems, Wine) the bar is drawn without glass behind it.
    (void)steps.create_glass();
    if (plan.interactive) {
        steps.spawn_pin_resolver();
    }
    steps.prepare_frames();
    steps.start_workers();
    VELLORA_TRY(step("placing the dock", steps.first_passes));
    steps.note_foreground_app();
    if (plan.application_run) {
        VELLORA_TRY(step("creating the runtime window", steps.create_runtime_window));
    }
    steps.register_messages();
    if (plan.settings_page) {
        VELLORA_TRY(step("opening the settings window", steps.open_settings_page));
    }
    VELLORA_TRY(step("painting the dock", steps.first_paint));
    if (plan.popup) {
        VELLORA_TRY(step("opening the start-up popup", steps.open_start_popup));
    }
    return step("starting the frame timer", steps.start_timer);
}

std::filesystem::path dock_data_folder(const std::optional<std::filesystem::path>& data_dir,
                                       const std::optional<std::filesystem::path>& local_app_data) {
    if (data_dir) {
        return *data_dir;
    }
    if (local_app_data) {
        return *local_app_data / "Vellora";
    }
    // A relative path, so it resolves against the current directory of the process.
    return "Vellora";
}

std::filesystem::path dock_style_file(const std::optional<std::filesystem::path>& style_file,
                                      const std::optional<std::filesystem::path>& program_path) {
    if (style_file) {
        return *style_file;
    }
    // Only the folder of the program path is used: C:\Apps\dock.exe gives C:\Apps\dock-style.json.
    if (program_path) {
        return program_path->parent_path() / "dock-style.json";
    }
    return "dock-style.json";
}

appearance::NoticeKeySet read_seen_notices(const std::filesystem::path& data_folder) {
    const appearance::SettingsFileRead read =
        appearance::read_settings_file(data_folder / std::string(appearance::kNoticesSeenFile));
    if (read.status != appearance::SettingsFileRead::Status::Ok) {
        return {};
    }
    auto keys = appearance::notice_keys_from_text(read.text);
    return keys.ok() ? std::move(keys).value() : appearance::NoticeKeySet{};
}

DockWindowTitles dock_window_titles(bool application_run, bool data_dir_given) {
    if (application_run && !data_dir_given) {
        return {u"Vellora Dock Glass", u"Vellora Dock"};
    }
    return {u"Vellora Vesk Dock Comparison Glass", u"Vellora Vesk Dock Comparison"};
}

// An enabled dock ticks about 60 times a second for smooth animation; a disabled one still ticks,
// 10 times a second.
std::uint32_t frame_timer_period_ms(bool dock_enabled) noexcept {
    return dock_enabled ? 16 : 100;
}

}  // namespace vellora::dock
