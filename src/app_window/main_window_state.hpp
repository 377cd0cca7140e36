#pragma once
// The settings window's own state: what the views read and the input handlers change. The
// window handles, the drawing resources, the hosted lighting panel and the worker channels sit
// beside it in the Windows window record; everything here is portable.

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app_window/targets.hpp"
#include "shell/pin_catalog/app_catalog.hpp"

namespace vellora::app_window {

struct RectDip {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    bool empty() const noexcept { return !(left < right && top < bottom); }
    bool contains(float x, float y) const noexcept {
        return left <= x && x < right && top <= y && y < bottom;
    }
    friend bool operator==(const RectDip&, const RectDip&) = default;
};

// The Widgets page's miniature monitor, in client DIPs.
struct ClockPreviewGeometry {
    float unit = 0;
    float min_x = 0;
    float centre_x = 0;
    float max_x = 0;
    float min_y = 0;
    float centre_y = 0;
    float max_y = 0;
};

struct CatalogScrollBar {
    float track_top = 0;
    float thumb_top = 0;
    float thumb_height = 0;
    float track_span = 0;  // how far the thumb can travel
    std::uint64_t max_row = 0;
};

struct PinsBoundary {
    float y = 0;  // the pinned list lies above it
    std::uint64_t per_row = 1;
};

// What the views leave for input handling on every paint; reset with the drawing resources.
struct MainWindowLayout {
    std::optional<ClockPreviewGeometry> clock_preview;
    std::optional<CatalogScrollBar> scroll_bar;
    std::optional<PinsBoundary> pins_boundary;
    std::optional<RectDip> preview_strip;
    float page_max_scroll = 0;
    std::optional<RectDip> applied_edit;  // the search box's rectangle as last placed
};

// An app whose icon is not cached yet.
struct IconRequest {
    std::string key;
    std::string launch_item;
    std::optional<std::string> image_path;
    friend bool operator==(const IconRequest&, const IconRequest&) = default;
};

// The lamp the hosted lighting panel showed at the last tick.
struct LampSummary {
    std::uint8_t power = 2;  // 0 off, 1 on, 2 not reported
    std::optional<std::uint32_t> brightness;
    std::optional<std::uint32_t> color;
    std::optional<std::uint32_t> color_temperature;
    std::string text;
    friend bool operator==(const LampSummary&, const LampSummary&) = default;
};

struct SliderDrag {
    std::uint64_t slider = 0;  // 0 icon size, 1 hover scale, 2 bottom gap
    double icon_size = 0;
    double hover_scale = 0;
    double bottom_gap = 0;
};

struct ClockDrag {
    bool active = false;
    float dx = 0;
    float dy = 0;
    std::uint16_t x = 500;  // 0..1000
    std::uint16_t y = 500;
};

struct ListScrollDrag {
    bool active = false;
    float grab = 0;  // DIPs below the thumb's top
};

inline constexpr float kNoPreviewHover = std::numeric_limits<float>::infinity();

struct MainWindowState {
    std::vector<TargetEntry> targets;  // recorded by the last paint, in recording order
    std::optional<SliderDrag> slider_drag;
    std::string search_text;                   // the search box's text, UTF-8
    std::vector<std::size_t> visible_pins;     // indices into the dock's pins
    std::vector<std::size_t> visible_catalog;  // indices into catalog.apps
    shell::AppCatalog catalog;                 // empty until the first catalogue reply
    std::optional<std::string> selected_pin;   // an app id
    ClockDrag clock_drag;
    ListScrollDrag list_drag;
    MainWindowTarget hovered;
    MainWindowTarget focused;
    MainWindowTarget pressed;
    std::uint64_t pinned_scroll = 0;   // entries scrolled past
    std::uint64_t catalog_scroll = 0;  // entries scrolled past; whole rows of three
    float preview_hover_x = kNoPreviewHover;
    float page_scroll = 0;
    SettingsFeature page = SettingsFeature::Home;
    SettingsSection section = SettingsSection::General;
    AppCategory category = AppCategory::All;
    std::optional<std::uint16_t> clock_minute;  // minute of the day last shown on Widgets
    std::optional<LampSummary> lamp_summary;
    MainWindowLayout layout;
    bool paint_pending = false;
};

}  // namespace vellora::app_window
