/*
 * Turns the counters and states gathered from a finished run into one JSON object, and that object
 * into text. build_run_report writes the same set of keys for each run, with null for whatever is
 * absent, and leaves the nested popup and window parts to two smaller builders. Page, feature and
 * section numbers pass through the name tables on the way. Nothing here keeps state: each function
 * works from its arguments alone, and run_report_text is the last step, which fixes the key order.
 */
#include "dock/run_report.hpp"

#include <utility>

#include "base/unicode_case.hpp"

namespace vellora::dock {

namespace {

// The position in the table is the number being named, so 2 gives "Wifi" and 7 gives "Dock".
// Inserting or reordering entries changes what existing numbers are reported as.
constexpr std::array<std::string_view, 8> kQuickPages = {
    "Overview", "Editor", "Wifi", "Bluetooth", "Audio", "Background", "Lighting", "Dock"};
constexpr std::array<std::string_view, 4> kSettingsFeatures = {"Home", "Dock", "Lighting",
                                                               "Widgets"};
constexpr std::array<std::string_view, 3> kSettingsSections = {"General", "Appearance", "Pins"};

// N is taken from the table, so the bound follows when a table grows. With kSettingsSections, 2
// gives "Pins" and 3 an empty view. The views point at string literals and stay valid after the
// return.
template <std::size_t N>
std::string_view name_of(const std::array<std::string_view, N>& names, std::uint8_t value) {
    return value < N ? names[value] : std::string_view{};
}

// Absent text becomes null while present but empty text becomes "", so a reader can tell the two
// apart.
json::Value optional_text(const std::optional<std::string>& text) {
    return text ? json::Value::string(*text) : json::Value::null();
}

json::Value text_array(const std::vector<std::string>& texts) {
    std::vector<json::Value> items;
    items.reserve(texts.size());
    for (const auto& t : texts) {
        items.push_back(json::Value::string(t));
    }
    return json::Value::array(std::move(items));
}

}  // namespace

std::string_view quick_page_name(std::uint8_t page) noexcept {
    return name_of(kQuickPages, page);
}
std::string_view settings_feature_name(std::uint8_t feature) noexcept {
    return name_of(kSettingsFeatures, feature);
}
std::string_view settings_section_name(std::uint8_t section) noexcept {
    return name_of(kSettingsSections, section);
}

// The key is ignored when no session was reported. An empty key with a session takes the fallback
// text, so an absent result means only that there was no session.
std::optional<std::string> report_music_source(bool session_reported, std::string_view key) {
    if (!session_reported) {
        return std::nullopt;
    }
    return std::string(key.empty() ? kKeylessMusicSource : key);
}

// The title is read only if there is one; an absent title, "" and a title of spaces alone all give
// false.
bool report_has_title(std::optional<std::string_view> title) {
    return title && !trim_unicode_white_space(*title).empty();
}

// The result is positional, not keyed: page 2 with known states true, false, true gives
// ["Wifi",[true,false,true]]. The panel's own state is not included; build_run_report writes it
// under "quick_state".
json::Value report_quick_popup(const QuickPopupReport& quick) {
    std::vector<json::Value> known;
    for (bool k : quick.known) {
        known.push_back(json::Value::boolean(k));
    }
    return json::Value::array({json::Value::string(std::string(quick_page_name(quick.page))),
                               json::Value::array(std::move(known))});
}

// The dock switch comes from the run, not from the window, yet it reaches the report only while a
// window exists.
json::Value report_main_window(bool dock_enabled, const MainWindowReport& window) {
    return json::Value::object({
        {"catalog_count", json::Value::number_u64(window.catalog_count)},
        {"dock_enabled", json::Value::boolean(dock_enabled)},
        {"feature", json::Value::string(std::string(settings_feature_name(window.feature)))},
        {"section", json::Value::string(std::string(settings_section_name(window.section)))},
    });
}

json::Value build_run_report(const RunReportInput& in) {
    using json::Value;
    Value report = Value::object();
    report.set("duration_ms", Value::number_u64(in.duration_ms));
    report.set("glass", Value::boolean(in.glass));
    report.set("configured_pins", Value::number_u64(in.configured_pins));
    report.set("tiles", text_array(in.tiles));
    report.set("dpi_scale", Value::number_f64(in.dpi_scale));
    report.set("appearance", Value::object({
                                 {"width", Value::number_f64(in.width)},
                                 {"height", Value::number_f64(in.height)},
                                 {"icon_size", Value::number_f64(in.icon_size)},
                                 {"hover_scale", Value::number_f64(in.hover_scale)},
                                 {"bottom_gap", Value::number_f64(in.bottom_gap)},
                                 {"corner_radius", Value::number_f64(in.corner_radius)},
                             }));
    report.set("full_paints", Value::number_u64(in.full_paints));
    report.set("wave_paints", Value::number_u64(in.wave_paints));
    report.set("track_changes", Value::number_u64(in.track_changes));
    report.set("music_failures", Value::number_u64(in.music_failures));
    report.set("music_commands", Value::number_u64(in.music_commands));
    report.set("music_tracks_followed", Value::number_u64(in.music_tracks_followed));
    report.set("music_unconfirmed", Value::number_u64(in.music_unconfirmed));
    report.set("music_source", optional_text(in.music_source));
    report.set("music_playing", Value::boolean(in.music_playing));
    report.set("music_has_title", Value::boolean(in.music_has_title));
    report.set("taskbar_error", optional_text(in.taskbar_error));
    report.set("settings_error", optional_text(in.settings_error));
    // An open menu without rows gives an empty array, a closed one null.
    report.set("menu", in.menu ? text_array(*in.menu) : Value::null());
    report.set("quick", in.quick ? report_quick_popup(*in.quick) : Value::null());
    // Null both when the panel is closed and when it reports nothing of itself; the "quick" key
    // tells these cases apart.
    report.set("quick_state", in.quick && in.quick->state ? *in.quick->state : Value::null());
    report.set("window",
               in.window ? report_main_window(in.dock_enabled, *in.window) : Value::null());
    report.set("audio_packets", Value::number_u64(in.audio_packets));
    report.set("voiced_frames", Value::number_u64(in.voiced_frames));
    // Tests whether a code is present, not its value, so a code of 0 is written as 0 and not as
    // null.
    report.set("audio_error", in.audio_error ? Value::number_i64(*in.audio_error) : Value::null());
    report.set("private_working_set", Value::number_u64(in.private_working_set));
    report.set("private_commit", Value::number_u64(in.private_commit));
    return report;
}

// Sorting here makes the text independent of the order of the set calls above.
std::string run_report_text(const RunReportInput& input) {
    return json::to_compact(build_run_report(input), json::KeyOrder::Sorted);
}

}  // namespace vellora::dock
