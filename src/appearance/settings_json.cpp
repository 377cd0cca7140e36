#include "appearance/settings_json.hpp"

#include <array>
#include <cstddef>
#include <string>

#include "base/json_fields.hpp"

namespace vellora::appearance {
namespace {

// ERROR_INVALID_DATA as an HRESULT: the text is JSON but not the record expected.
constexpr HResult kInvalidData = static_cast<HResult>(0x8007000Du);

Error read_error(std::string message) {
    return Error(kInvalidData, std::move(message));
}

std::string expected_value(FieldKind kind, std::size_t bits) {
    switch (kind) {
        case FieldKind::Flag:
            return "a boolean";
        case FieldKind::Text:
            return "a string";
        case FieldKind::Unsigned:
            return "an integer within " + std::to_string(bits) + " unsigned bits";
        case FieldKind::Number:
            return "a finite number";
        case FieldKind::Array:
            return "a sequence";
        default:
            return "a map";
    }
}

// The settings files' texts name the field and the record as the type declares them.
constexpr FieldWording kSettingsWording{
    .not_a_record =
        [](std::string_view record) {
            return read_error("invalid type, expected " + std::string(record));
        },
    .wrong_kind =
        [](std::string_view, std::string_view key, FieldKind kind, std::size_t bits) {
            return read_error("invalid value for `" + std::string(key) + "`, expected " +
                              expected_value(kind, bits));
        },
    .given_twice =
        [](std::string_view record, std::string_view key) {
            return read_error("duplicate field `" + std::string(key) + "` in " +
                              std::string(record));
        },
    .missing =
        [](std::string_view record, std::string_view key) {
            return read_error("missing field `" + std::string(key) + "` in " + std::string(record));
        },
    .wrong_length =
        [](std::string_view record, std::size_t count, std::size_t fields) {
            return read_error("invalid length " + std::to_string(count) + ", expected " +
                              std::string(record) + " with " +
                              (count > fields ? std::to_string(fields) : std::string("more")) +
                              " elements");
        },
};

template <typename T>
Result<T> from_text(std::string_view text, Result<T> (*reader)(const json::Value&)) {
    // A raw NUL is never valid JSON, but the grammar parser takes it for the end of the input,
    // which would accept a file with a NUL-padded tail (as a crash can leave behind).
    if (text.find('\0') != std::string_view::npos) {
        return read_error("NUL byte in JSON text");
    }
    auto parsed = json::parse(text);
    if (!parsed) {
        return std::move(parsed).error();
    }
    return reader(parsed.value());
}

// --- ClockConfig -----------------------------------------------------------------------------

constexpr std::array<FieldKey, 4> kClockFields{{{"Enabled"}, {"Size"}, {"X"}, {"Y"}}};

Result<void> read_clock_field(const FieldReader& f, std::size_t i, const json::Value& v,
                              ClockConfig& c) {
    switch (i) {
        case 0:
            return f.read(v, "Enabled", c.Enabled);
        case 1:
            return f.read(v, "Size", c.Size);
        case 2:
            return f.read(v, "X", c.X);
        default:
            return f.read(v, "Y", c.Y);
    }
}

constexpr RecordLayout<ClockConfig> kClockLayout{
    .wording = &kSettingsWording,
    .name = "struct ClockConfig",
    .fields = kClockFields,
    .required_in_object = 0,
    .required_in_array = 0,
    .array_form = true,
    .read_field = read_clock_field,
};

// --- Preferences -----------------------------------------------------------------------------

constexpr std::array<FieldKey, 15> kPreferenceFields{{
    {"DesktopClock"},
    {"DockEnabled", "dockEnabled"},
    {"LightingEnabled", "lightingEnabled"},
    {"ShowWallpaperEngine", "showWallpaperEngine"},
    {"ShowNotificationBell", "showNotificationBell"},
    {"Theme", "theme"},
    {"DockSeason", "dockSeason"},
    {"ChristmasDecorations", "christmasDecorations"},
    {"HideWindowsTaskbar", "hideWindowsTaskbar"},
    {"AutoHideDock", "autoHideDock"},
    {"SmartHideDock", "smartHideDock"},
    {"FollowCursorMonitor", "followCursorMonitor"},
    {"QuickControls", "quickControls"},
    {"WaveStyle", "waveStyle"},
    {"WaveColorFromCover", "waveColorFromCover"},
}};

Result<void> read_preference_field(const FieldReader& f, std::size_t i, const json::Value& v,
                                   Preferences& p) {
    const std::string_view key = kPreferenceFields[i].key;
    switch (i) {
        case 0: {
            auto clock = clock_config_from_json(v);
            if (!clock) {
                return std::move(clock).error();
            }
            p.DesktopClock = clock.value();
            return {};
        }
        case 1:
            return f.read(v, key, p.DockEnabled);
        case 2:
            return f.read(v, key, p.LightingEnabled);
        case 3:
            return f.read(v, key, p.ShowWallpaperEngine);
        case 4:
            return f.read(v, key, p.ShowNotificationBell);
        case 5:
            return f.read(v, key, p.Theme);
        case 6: {
            if (v.is_null()) {
                p.DockSeason.reset();
                return {};
            }
            auto season = season_from_json(v);
            if (!season) {
                return std::move(season).error();
            }
            p.DockSeason = season.value();
            return {};
        }
        case 7:
            return f.read(v, key, p.ChristmasDecorations);
        case 8:
            return f.read(v, key, p.HideWindowsTaskbar);
        case 9:
            return f.read(v, key, p.AutoHideDock);
        case 10:
            return f.read(v, key, p.SmartHideDock);
        case 11:
            return f.read(v, key, p.FollowCursorMonitor);
        case 12:
            return f.read(v, key, p.QuickControls);
        case 13:
            return f.read(v, key, p.WaveStyle);
        default:
            return f.read(v, key, p.WaveColorFromCover);
    }
}

constexpr RecordLayout<Preferences> kPreferenceLayout{
    .wording = &kSettingsWording,
    .name = "struct Preferences",
    .fields = kPreferenceFields,
    .required_in_object = 0,
    .required_in_array = 0,
    .array_form = true,
    .read_field = read_preference_field,
};

// --- Appearance (the three Controls keys share the flat style object) ------------------------

constexpr std::array<FieldKey, 7> kAppearanceFields{{
    {"height"},
    {"cornerRadius"},
    {"horizontalPadding"},
    {"background"},
    {"iconSize"},
    {"hoverScale"},
    {"bottomGap"},
}};

Result<void> read_appearance_field(const FieldReader& f, std::size_t i, const json::Value& v,
                                   Appearance& a) {
    const std::string_view key = kAppearanceFields[i].key;
    switch (i) {
        case 0:
            return f.read(v, key, a.height);
        case 1:
            return f.read(v, key, a.cornerRadius);
        case 2:
            return f.read(v, key, a.horizontalPadding);
        case 3:
            return f.read(v, key, a.background);
        case 4:
            return f.read(v, key, a.iconSize);
        case 5:
            return f.read(v, key, a.hoverScale);
        default:
            return f.read(v, key, a.bottomGap);
    }
}

constexpr RecordLayout<Appearance> kAppearanceLayout{
    .wording = &kSettingsWording,
    .name = "struct Appearance",
    .fields = kAppearanceFields,
    .required_in_object = 0b111'0000,
    .required_in_array = 0b111'0000,
    .array_form = false,
    .read_field = read_appearance_field,
};

// --- Controls --------------------------------------------------------------------------------

constexpr std::array<FieldKey, 3> kControlsFields{{{"iconSize"}, {"hoverScale"}, {"bottomGap"}}};

Result<void> read_controls_field(const FieldReader& f, std::size_t i, const json::Value& v,
                                 Controls& c) {
    switch (i) {
        case 0:
            return f.read(v, "iconSize", c.iconSize);
        case 1:
            return f.read(v, "hoverScale", c.hoverScale);
        default:
            return f.read(v, "bottomGap", c.bottomGap);
    }
}

constexpr RecordLayout<Controls> kControlsLayout{
    .wording = &kSettingsWording,
    .name = "struct Controls",
    .fields = kControlsFields,
    .required_in_object = 0b111,
    .required_in_array = 0b111,
    .array_form = true,
    .read_field = read_controls_field,
};

// --- App -------------------------------------------------------------------------------------

constexpr std::array<FieldKey, 6> kAppFields{
    {{"Id"}, {"Name"}, {"LaunchItem"}, {"ImagePath"}, {"Background"}, {"InTray"}}};

Result<void> read_app_field(const FieldReader& f, std::size_t i, const json::Value& v, App& a) {
    switch (i) {
        case 0:
            return f.read(v, "Id", a.Id);
        case 1:
            return f.read(v, "Name", a.Name);
        case 2:
            return f.read(v, "LaunchItem", a.LaunchItem);
        case 3:
            return f.read(v, "ImagePath", a.ImagePath);
        case 4:
            return f.read(v, "Background", a.Background);
        default:
            return f.read(v, "InTray", a.InTray);
    }
}

// In the object form a missing ImagePath is simply absent; in the array form its slot (which
// may hold null) must be there.
constexpr RecordLayout<App> kAppLayout{
    .wording = &kSettingsWording,
    .name = "struct App",
    .fields = kAppFields,
    .required_in_object = 0b0111,
    .required_in_array = 0b1111,
    .array_form = true,
    .read_field = read_app_field,
};

// --- NoticeKey -------------------------------------------------------------------------------

constexpr std::array<FieldKey, 2> kNoticeFields{{{"id"}, {"created"}}};

Result<void> read_notice_field(const FieldReader& f, std::size_t i, const json::Value& v,
                               NoticeKey& k) {
    if (i == 0) {
        return f.read(v, "id", k.id);
    }
    return f.read(v, "created", k.created);
}

constexpr RecordLayout<NoticeKey> kNoticeLayout{
    .wording = &kSettingsWording,
    .name = "struct NoticeKey",
    .fields = kNoticeFields,
    .required_in_object = 0b11,
    .required_in_array = 0b11,
    .array_form = true,
    .read_field = read_notice_field,
};

std::optional<SeasonKind> season_from_name(std::string_view name) {
    if (name == "auto") return SeasonKind::Auto;
    if (name == "spring") return SeasonKind::Spring;
    if (name == "summer") return SeasonKind::Summer;
    if (name == "autumn") return SeasonKind::Autumn;
    if (name == "winter") return SeasonKind::Winter;
    return std::nullopt;
}

}  // namespace

Result<ClockConfig> clock_config_from_json(const json::Value& v) {
    return read_record(v, kClockLayout);
}

Result<SeasonKind> season_from_json(const json::Value& v) {
    // Any other text, "off" included, means off. The one-key object {"name": null} is the
    // generic spelling of a named value and reads the same way.
    const std::string* name = v.as_string();
    if (!name && v.is_object() && v.members().size() == 1 && v.members()[0].second.is_null()) {
        name = &v.members()[0].first;
    }
    if (!name) {
        return read_error("invalid type, expected enum SeasonKind");
    }
    return season_from_name(*name).value_or(SeasonKind::Off);
}

Result<Preferences> preferences_from_json(const json::Value& v) {
    return read_record(v, kPreferenceLayout);
}

Result<Appearance> appearance_from_json(const json::Value& v) {
    return read_record(v, kAppearanceLayout);
}

Result<Controls> controls_from_json(const json::Value& v) {
    return read_record(v, kControlsLayout);
}

Result<App> app_from_json(const json::Value& v) {
    return read_record(v, kAppLayout);
}

Result<PinsFile> pins_from_json(const json::Value& v) {
    if (!v.is_array()) {
        return read_error("invalid type, expected a sequence of App");
    }
    PinsFile pins;
    pins.reserve(v.items().size());
    for (const json::Value& item : v.items()) {
        if (item.is_null()) {
            pins.emplace_back(std::nullopt);
            continue;
        }
        auto app = app_from_json(item);
        if (!app) {
            return std::move(app).error();
        }
        pins.emplace_back(std::move(app).value());
    }
    return pins;
}

Result<NoticeKey> notice_key_from_json(const json::Value& v) {
    return read_record(v, kNoticeLayout);
}

Result<NoticeKeySet> notice_keys_from_json(const json::Value& v) {
    if (!v.is_array()) {
        return read_error("invalid type, expected a sequence of NoticeKey");
    }
    NoticeKeySet keys;
    for (const json::Value& item : v.items()) {
        auto key = notice_key_from_json(item);
        if (!key) {
            return std::move(key).error();
        }
        keys.insert(key.value());
    }
    return keys;
}

Result<Preferences> preferences_from_text(std::string_view text) {
    return from_text(text, preferences_from_json);
}

Result<Appearance> appearance_from_text(std::string_view text) {
    return from_text(text, appearance_from_json);
}

Result<Controls> controls_from_text(std::string_view text) {
    return from_text(text, controls_from_json);
}

Result<PinsFile> pins_from_text(std::string_view text) {
    return from_text(text, pins_from_json);
}

Result<NoticeKeySet> notice_keys_from_text(std::string_view text) {
    return from_text(text, notice_keys_from_json);
}

json::Value clock_config_to_json(const ClockConfig& clock) {
    return json::Value::object({
        {"Enabled", json::Value::boolean(clock.Enabled)},
        {"Size", json::Value::number_u64(clock.Size)},
        {"X", json::Value::number_u64(clock.X)},
        {"Y", json::Value::number_u64(clock.Y)},
    });
}

json::Value season_to_json(SeasonKind season) {
    switch (season) {
        case SeasonKind::Spring:
            return json::Value::string("spring");
        case SeasonKind::Summer:
            return json::Value::string("summer");
        case SeasonKind::Autumn:
            return json::Value::string("autumn");
        case SeasonKind::Winter:
            return json::Value::string("winter");
        case SeasonKind::Off:
            return json::Value::string("off");
        default:
            return json::Value::string("auto");
    }
}

json::Value app_to_json(const App& app) {
    std::vector<json::Member> members{
        {"Id", json::Value::string(app.Id)},
        {"Name", json::Value::string(app.Name)},
        {"LaunchItem", json::Value::string(app.LaunchItem)},
        {"ImagePath", app.ImagePath ? json::Value::string(*app.ImagePath) : json::Value::null()},
        {"Background", json::Value::boolean(app.Background)},
    };
    if (app.InTray) {
        members.emplace_back("InTray", json::Value::boolean(true));
    }
    return json::Value::object(std::move(members));
}

json::Value pins_to_json(std::span<const App> pins) {
    std::vector<json::Value> items;
    items.reserve(pins.size());
    for (const App& app : pins) {
        items.push_back(app_to_json(app));
    }
    return json::Value::array(std::move(items));
}

json::Value notice_key_to_json(const NoticeKey& key) {
    return json::Value::object({
        {"id", json::Value::number_u64(key.id)},
        {"created", json::Value::number_u64(key.created)},
    });
}

json::Value notice_keys_to_json(const NoticeKeySet& keys) {
    std::vector<json::Value> items;
    items.reserve(keys.size());
    for (const NoticeKey& key : keys) {
        items.push_back(notice_key_to_json(key));
    }
    return json::Value::array(std::move(items));
}

}  // namespace vellora::appearance
