#pragma once
// The report a dock run returns when it ends normally: one compact JSON object with its keys in
// sorted byte order, the run's only diagnostics. The dock core gathers the counters and states
// into a RunReportInput after the loop ends and before anything is torn down.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"

namespace vellora::dock {

// The variant names the report writes for the panels' pages and the settings window's places;
// values beyond the last name give an empty text.
std::string_view quick_page_name(std::uint8_t page) noexcept;           // 0..7
std::string_view settings_feature_name(std::uint8_t feature) noexcept;  // 0..3
std::string_view settings_section_name(std::uint8_t section) noexcept;  // 0..2

// The quick-controls panel while it is open.
struct QuickPopupReport {
    std::uint8_t page = 0;
    std::array<bool, 3> known{};       // whether each of its three device states is known, in order
    std::optional<json::Value> state;  // what the panel reports of itself, if anything
};

// The settings window while it exists.
struct MainWindowReport {
    std::uint64_t catalog_count = 0;
    std::uint8_t feature = 0;
    std::uint8_t section = 0;
};

struct RunReportInput {
    std::uint64_t duration_ms = 0;
    bool glass = false;
    std::uint64_t configured_pins = 0;
    std::vector<std::string> tiles;  // names of the visible items, in dock order
    double dpi_scale = 1;
    // From the metrics: content width and bar height; the rest the effective style values.
    double width = 0;
    double height = 0;
    double icon_size = 0;
    double hover_scale = 0;
    double bottom_gap = 0;
    double corner_radius = 0;
    std::uint64_t full_paints = 0;
    std::uint64_t wave_paints = 0;
    std::uint64_t track_changes = 0;
    std::uint64_t music_failures = 0;
    std::uint64_t music_commands = 0;
    std::uint64_t music_tracks_followed = 0;
    // Commands carried out without a way to see their effect; not counted as successes.
    std::uint64_t music_unconfirmed = 0;
    std::optional<std::string> music_source;  // the session's key; none without a session
    bool music_playing = false;
    bool music_has_title = false;
    std::optional<std::string> taskbar_error;
    std::optional<std::string> settings_error;
    std::optional<std::vector<std::string>> menu;  // labels of the open context menu's rows
    std::optional<QuickPopupReport> quick;
    std::optional<MainWindowReport> window;
    bool dock_enabled = true;
    // The audio capture; all zero without one. The status code is reported once it finished.
    std::uint64_t audio_packets = 0;
    std::uint64_t voiced_frames = 0;
    std::optional<std::int64_t> audio_error;
    std::uint64_t private_working_set = 0;
    std::uint64_t private_commit = 0;
};

// The source text a media session without a key of its own is reported under.
inline constexpr std::string_view kKeylessMusicSource = "网易云音乐";

// The source key as the report shows it: a session without a key is the NetEase client's.
std::optional<std::string> report_music_source(bool session_reported, std::string_view key);

// A title trimmed of white space that is not empty.
bool report_has_title(std::optional<std::string_view> title);

json::Value report_quick_popup(const QuickPopupReport& quick);
json::Value report_main_window(bool dock_enabled, const MainWindowReport& window);

json::Value build_run_report(const RunReportInput& input);
// The compact, key-sorted text: the run's result.
std::string run_report_text(const RunReportInput& input);

}  // namespace vellora::dock
