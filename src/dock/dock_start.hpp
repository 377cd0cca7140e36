#pragma once
// The order of a dock start, kept apart from the system calls so it can be checked: settings
// before the monitor, items and metrics before the windows are made, the renderer before the
// first paint, the first paint before any popup, and the frame timer last. Each step is carried
// out by the run; a step that fails ends the start with its error, named after the step, and the
// run then releases what exists.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "appearance/settings_records.hpp"
#include "base/error.hpp"

namespace vellora::dock {

struct DockStartPlan {
    bool application_run = false;
    bool interactive = false;
    bool settings_page = false;  // "--settings-page" (or the lighting page) was asked for
    bool popup = false;          // "--popup" was given
};

struct DockStartSteps {
    std::function<Result<void>()> load_settings;  // data folder, style file, seen notices, store
    std::function<Result<void>()> measure_monitor;
    std::function<void()> choose_theme;
    std::function<void()> collect_items;
    std::function<void()> compute_metrics;
    std::function<Result<void>()> create_windows;
    std::function<Result<void>()> create_window_preview;
    std::function<Result<void>()> build_renderer;
    std::function<Result<void>()> create_glass;  // a dock without glass runs on
    std::function<void()> spawn_pin_resolver;    // interactive runs only
    std::function<void()> prepare_frames;        // backdrop colours, status, springs
    std::function<void()> start_workers;
    std::function<Result<void>()> first_passes;  // hiding, showing, layout, placement
    std::function<void()> note_foreground_app;
    std::function<Result<void>()> create_runtime_window;  // application runs only
    std::function<void()> register_messages;
    std::function<Result<void>()> open_settings_page;
    std::function<Result<void>()> first_paint;
    std::function<Result<void>()> open_start_popup;
    std::function<Result<void>()> start_timer;
};

Result<void> start_dock(const DockStartPlan& plan, const DockStartSteps& steps);

// The data folder: the given one, else "%LOCALAPPDATA%\Vellora" (a relative "Vellora" without
// the variable).
std::filesystem::path dock_data_folder(const std::optional<std::filesystem::path>& data_dir,
                                       const std::optional<std::filesystem::path>& local_app_data);

// The style file: the given one, else "dock-style.json" beside the program.
std::filesystem::path dock_style_file(const std::optional<std::filesystem::path>& style_file,
                                      const std::optional<std::filesystem::path>& program_path);

// The notices already seen; a missing, unreadable or malformed file is an empty set.
appearance::NoticeKeySet read_seen_notices(const std::filesystem::path& data_folder);

// The real dock's windows carry the product's titles; every other run (a preview, or a dock on
// a folder of its own) the comparison titles, so tests and a running dock can tell them apart.
struct DockWindowTitles {
    std::u16string glass;
    std::u16string dock;
};
DockWindowTitles dock_window_titles(bool application_run, bool data_dir_given);

// The frame timer's period in milliseconds.
std::uint32_t frame_timer_period_ms(bool dock_enabled) noexcept;

}  // namespace vellora::dock
