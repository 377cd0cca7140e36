#include "appearance/settings_records.hpp"

#include "appearance/settings_json.hpp"

namespace vellora::appearance {

SeasonKind effective_season(const Preferences& preferences) {
    if (preferences.DockSeason) {
        return *preferences.DockSeason;
    }
    if (preferences.ChristmasDecorations == false) {
        return SeasonKind::Off;
    }
    return SeasonKind::Auto;
}

const char* default_appearance_text() {
    return "{\n"
           "  \"height\": 54,\n"
           "  \"cornerRadius\": 17,\n"
           "  \"horizontalPadding\": 12,\n"
           "  \"background\": \"#C41A1C20\",\n"
           "  \"iconSize\": 32,\n"
           "  \"hoverScale\": 1.10,\n"
           "  \"bottomGap\": 10\n"
           "}";
}

Appearance default_appearance() {
    auto parsed = appearance_from_text(default_appearance_text());
    if (parsed) {
        return parsed.value();
    }
    return Appearance{};  // the same values, should the built-in text ever fail to read
}

App new_app_record(std::string id, std::string name, std::string launch_item) {
    App app;
    app.Id = std::move(id);
    app.Name = std::move(name);
    app.LaunchItem = std::move(launch_item);
    return app;
}

bool pins_equal(std::span<const App> a, std::span<const App> b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace vellora::appearance
