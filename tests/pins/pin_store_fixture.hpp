#pragma once
// A data folder with a "pins.json" for the pin edits: pins are written pretty-printed, so a
// test sees whether an edit wrote the file (the store writes compact JSON) and what it wrote.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "appearance/settings_json.hpp"
#include "appearance/settings_store.hpp"
#include "base/json.hpp"
#include "testing/temp_dir.hpp"

namespace vellora::pins::testing {

// "a" an ordinary pin, "bg:a" a background pin, "tray:a" a pin in the tray; the launch item
// and name follow from the id.
inline appearance::App pin(std::string_view spec) {
    appearance::App app;
    std::string id(spec);
    if (id.starts_with("bg:")) {
        app.Background = true;
        id.erase(0, 3);
    } else if (id.starts_with("tray:")) {
        app.InTray = true;
        id.erase(0, 5);
    }
    app.Id = id;
    app.Name = "Name " + id;
    app.LaunchItem = "C:\\Apps\\" + id + ".exe";
    return app;
}

inline std::vector<appearance::App> pins(std::initializer_list<std::string_view> specs) {
    std::vector<appearance::App> out;
    for (std::string_view s : specs) {
        out.push_back(pin(s));
    }
    return out;
}

// The specs back: the id with "bg:" or "tray:" in front.
inline std::vector<std::string> specs(const std::vector<appearance::App>& list) {
    std::vector<std::string> out;
    for (const appearance::App& a : list) {
        out.push_back((a.Background ? "bg:" : a.InTray ? "tray:" : "") + a.Id);
    }
    return out;
}

class PinStore : public ::testing::Test {
  protected:
    vellora::testing::TempDir dir;

    std::filesystem::path data() const { return dir / "data"; }

    void store_pins(const std::vector<appearance::App>& list) {
        dir.write("data/pins.json", json::to_pretty(appearance::pins_to_json(list)));
    }
    // A store opened before the file changes again, as the dock's is.
    appearance::SettingsStore open() const {
        return appearance::new_settings_store(data(), dir / "style.json");
    }
    // What "pins.json" holds now.
    std::vector<appearance::App> stored() const { return open().pins; }
    std::string file_text() const { return dir.read("data/pins.json"); }
    // The file was written by the store (compact) rather than left as the test wrote it.
    bool rewritten() const { return file_text().find('\n') == std::string::npos; }
};

}  // namespace vellora::pins::testing
