#pragma once
// A recording stand-in for the settings window's host, and a dock with a few pins and a small
// catalogue, for the input and dispatch tests.

#include <string>
#include <vector>

#include "app_window/main_window_input.hpp"

namespace vellora::app_window::testing {

class RecordingHost : public MainWindowHost {
  public:
    void repaint() override { ++repaints; }
    void capture_mouse() override { capture = true; }
    void release_capture() override { capture = false; }
    bool has_capture() const override { return capture; }
    bool shift_down() const override { return shift; }
    void minimize() override { calls.push_back("minimize"); }
    void toggle_maximize() override { calls.push_back("toggle_maximize"); }
    void clear_search_box() override { calls.push_back("clear_search_box"); }
    void start_app_catalogue(std::span<const appearance::App> pins) override {
        calls.push_back("start_app_catalogue");
        catalogue_pins.assign(pins.begin(), pins.end());
    }
    void drop_hosted_panel() override { calls.push_back("drop_hosted_panel"); }
    void refresh_hosted_lamps() override { calls.push_back("refresh_hosted_lamps"); }

    int repaints = 0;
    bool capture = false;
    bool shift = false;
    std::vector<std::string> calls;
    std::vector<appearance::App> catalogue_pins;
};

inline appearance::App app(std::string id, std::string name = {}) {
    appearance::App a;
    a.Name = name.empty() ? id : std::move(name);
    a.LaunchItem = "shell:AppsFolder\\" + id;
    a.Id = std::move(id);
    return a;
}

inline std::vector<std::string> ids(std::span<const appearance::App> apps) {
    std::vector<std::string> out;
    for (const appearance::App& a : apps) {
        out.push_back(a.Id);
    }
    return out;
}

// The dock's facts over pins the test owns.
struct Dock {
    std::vector<appearance::App> pins;
    DockFacts facts;

    explicit Dock(std::vector<appearance::App> p = {}) : pins(std::move(p)) {
        facts.controls = {40, 1.3, 8};
        facts.defaults = {32, 1.5, 6};
        facts.clock = {true, 1, 500, 500};
        facts.lighting_enabled = true;
        refresh();
    }
    Dock(const Dock&) = delete;
    Dock& operator=(const Dock&) = delete;
    // Re-points the facts at the pins after the test changed them.
    void refresh() { facts.pins = pins; }
};

// The Dock page's Pins section, shown.
inline MainWindowState pins_section() {
    MainWindowState s;
    s.page = SettingsFeature::Dock;
    s.section = SettingsSection::Pins;
    return s;
}

inline TargetEntry entry(MainWindowTarget t, float left, float top, float right, float bottom,
                         bool enabled = true) {
    return TargetEntry{t, left, top, right, bottom, enabled};
}

}  // namespace vellora::app_window::testing
