#include "appearance/settings_store.hpp"

#include <algorithm>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "appearance/app_rules.hpp"
#include "appearance/color.hpp"
#include "base/atomic_file.hpp"
#include "base/guid.hpp"
#include "base/unicode_case.hpp"
#include "base/utf.hpp"

namespace vellora::appearance {
namespace {

constexpr int kErrorNoUnicodeTranslation = 1113;  // ERROR_NO_UNICODE_TRANSLATION

Error filesystem_error(const std::error_code& ec, std::string_view what) {
    std::string message = std::string(what) + ": " + ec.message();
#ifdef _WIN32
    if (ec.category() == std::system_category()) {
        return Error(hresult_from_win32(ec.value()), std::move(message));
    }
#endif
    return Error(kEFail, std::move(message));
}

Result<void> create_folder(const std::filesystem::path& folder) {
    if (folder.empty()) {
        return {};  // the current folder
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        return filesystem_error(ec, "create folder");
    }
    return {};
}

bool blank(std::string_view text) {
    return trim_unicode_white_space(text).empty();
}

// Reads a record from a file; nothing when the file is missing, unreadable or not the record.
template <typename T>
std::optional<T> read_record_file(const std::filesystem::path& path,
                                  Result<T> (*from_text)(std::string_view)) {
    const SettingsFileRead read = read_settings_file(path);
    if (read.status != SettingsFileRead::Status::Ok) {
        return std::nullopt;
    }
    auto record = from_text(read.text);
    if (!record) {
        return std::nullopt;
    }
    return std::move(record).value();
}

Appearance effective_appearance(const SettingsStore& store) {
    Appearance a = store.base_appearance;
    if (store.live_controls) {
        a.set_controls(*store.live_controls);
    } else if (store.file_controls) {
        a.set_controls(*store.file_controls);
    }
    return a;
}

// The extension of a dropped file's name: text after its last ".", unless that dot opens the
// name (".profile") or there is no such text.
std::filesystem::path::string_type extension_of(const std::filesystem::path& source) {
    using string_type = std::filesystem::path::string_type;
    const string_type name = source.filename().native();
    const auto dot = name.rfind(static_cast<string_type::value_type>('.'));
    if (dot == string_type::npos || dot == 0 || dot + 1 == name.size()) {
        return {};
    }
    return name.substr(dot + 1);
}

}  // namespace

bool appearance_valid(const Appearance& a) {
    return a.height >= 40 && a.height <= 90 && a.cornerRadius >= 0 &&
           a.cornerRadius <= a.height * 0.5 && a.horizontalPadding >= 0 &&
           a.horizontalPadding <= 80 && parse_color(a.background).has_value() &&
           controls_valid(a.controls());
}

bool controls_valid(const Controls& c) {
    return c.iconSize >= 16 && c.iconSize <= 48 && c.hoverScale >= 1.0 && c.hoverScale <= 1.75 &&
           c.bottomGap >= 0 && c.bottomGap <= 48;
}

std::vector<App> default_pins() {
    return {
        new_app_record("Microsoft.Windows.Explorer", "文件资源管理器", "explorer.exe"),
        new_app_record("MSEdge", "Microsoft Edge", "shell:AppsFolder\\MSEdge"),
        new_app_record("Microsoft.WindowsNotepad_8wekyb3d8bbwe!App", "记事本", "notepad.exe"),
        new_app_record("Microsoft.WindowsCalculator_8wekyb3d8bbwe!App", "计算器", "calc.exe"),
    };
}

std::vector<App> clean_pins(std::span<const std::optional<App>> pins,
                            const ExecutablesMatch& executables_match) {
    const auto match = [&](const App& a, const App& b) {
        return executables_match ? executables_match(a, b) : false;
    };
    std::vector<App> kept;
    for (const auto& entry : pins) {
        if (!entry || blank(entry->Id) || blank(entry->Name) || blank(entry->LaunchItem)) {
            continue;
        }
        const auto same = std::find_if(kept.begin(), kept.end(),
                                       [&](const App& k) { return same_app(k, *entry, match); });
        if (same == kept.end()) {
            kept.push_back(*entry);
        } else if (is_tray_item(*entry)) {
            continue;
        } else if (is_tray_item(*same)) {
            kept.erase(same);
            kept.push_back(*entry);
        }
    }
    return kept;
}

std::vector<App> clean_pins(std::span<const App> pins, const ExecutablesMatch& executables_match) {
    std::vector<std::optional<App>> entries(pins.begin(), pins.end());
    return clean_pins(std::span<const std::optional<App>>(entries), executables_match);
}

SettingsFileRead read_settings_file(const std::filesystem::path& path) {
    SettingsFileRead out;
    auto bytes = read_whole_file(path);
    if (!bytes) {
        if (is_not_found(bytes.error())) {
            out.status = SettingsFileRead::Status::NotFound;
        } else {
            out.status = SettingsFileRead::Status::Failed;
        }
        out.error = std::move(bytes).error();
        return out;
    }
    // Text in another encoding is unreadable, not empty: a patch must not replace it.
    if (!is_valid_utf8(bytes.value())) {
        out.status = SettingsFileRead::Status::Failed;
        out.error = Error::from_win32(kErrorNoUnicodeTranslation,
                                      utf8_from_path(path.filename()) + " is not UTF-8 text");
        return out;
    }
    out.status = SettingsFileRead::Status::Ok;
    out.text = std::move(bytes).value();
    return out;
}

SettingsStore new_settings_store(std::filesystem::path data_folder,
                                 std::filesystem::path style_path,
                                 ExecutablesMatch executables_match) {
    SettingsStore store;
    store.data_folder = std::move(data_folder);
    store.style_path = std::move(style_path);
    store.base_appearance = default_appearance();
    store.appearance = store.base_appearance;
    store.pins = default_pins();
    store.executables_match = std::move(executables_match);
    (void)reload_settings(store);
    return store;
}

bool reload_settings(SettingsStore& store) {
    bool changed = false;

    if (auto style = read_record_file(store.style_path, appearance_from_text)) {
        if (appearance_valid(*style)) {
            store.base_appearance = std::move(*style);
        }
    }

    const SettingsFileRead controls_read =
        read_settings_file(store.data_folder / kDockSettingsFile);
    if (controls_read.status == SettingsFileRead::Status::NotFound) {
        store.file_controls.reset();
    } else if (controls_read.status == SettingsFileRead::Status::Ok) {
        auto controls = controls_from_text(controls_read.text);
        if (controls && controls_valid(controls.value())) {
            store.file_controls = controls.value();
        }
    }

    Appearance effective = effective_appearance(store);
    if (!(effective == store.appearance)) {
        changed = true;
    }
    store.appearance = std::move(effective);

    if (auto preferences =
            read_record_file(store.data_folder / kPreferencesFile, preferences_from_text)) {
        if (!(*preferences == store.preferences)) {
            changed = true;
        }
        store.preferences = *preferences;
    }

    if (auto pins_file = read_record_file(store.data_folder / kPinsFile, pins_from_text)) {
        std::vector<App> pins = clean_pins(*pins_file, store.executables_match);
        if (!pins_equal(pins, store.pins)) {
            changed = true;
        }
        store.pins = std::move(pins);
    }

    return changed;
}

Result<void> write_json_atomically(const SettingsStore& store, std::string_view file_name,
                                   const json::Value& value, json::KeyOrder order) {
    VELLORA_TRY(create_folder(store.data_folder));
    return write_file_atomically(store.data_folder, std::filesystem::path(std::string(file_name)),
                                 json::to_compact(value, order));
}

Result<void> save_dock_controls(SettingsStore& store, const Controls& controls) {
    if (!controls_valid(controls)) {
        return Error(kEInvalidArg, "invalid Dock controls");
    }
    const json::Value object = json::Value::object({
        {"bottomGap", json::Value::number_f64(controls.bottomGap)},
        {"hoverScale", json::Value::number_f64(controls.hoverScale)},
        {"iconSize", json::Value::number_f64(controls.iconSize)},
    });
    VELLORA_TRY(write_json_atomically(store, kDockSettingsFile, object, json::KeyOrder::Sorted));
    store.live_controls.reset();
    (void)reload_settings(store);
    return {};
}

Result<json::Value> patched_preferences(const SettingsFileRead& current, std::string_view key,
                                        json::Value value) {
    if (current.status == SettingsFileRead::Status::Failed) {
        return current.error.value_or(Error(kEFail, "preferences file unreadable"));
    }
    json::Value object = json::Value::object();
    if (current.status == SettingsFileRead::Status::Ok) {
        auto parsed = json::parse(current.text);
        if (parsed && parsed->is_object()) {
            object = std::move(parsed).value();
        }
    }
    // As a key-value map: a key given more than once keeps its last value, in the place of
    // that last occurrence. The keys are looked up by hash, as files may hold many.
    auto& members = object.members();
    std::vector<bool> keep(members.size(), false);
    {
        std::unordered_set<std::string_view> seen;
        seen.reserve(members.size());
        for (std::size_t i = members.size(); i-- > 0;) {
            const std::string& name = members[i].first;
            keep[i] = !equals_ignore_ascii_case(name, key) && seen.insert(name).second;
        }
    }
    std::vector<json::Member> unique;
    unique.reserve(members.size() + 1);
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (keep[i]) {
            unique.push_back(std::move(members[i]));
        }
    }
    unique.emplace_back(std::string(key), std::move(value));
    return json::Value::object(std::move(unique));
}

Result<void> patch_preferences(SettingsStore& store, std::string_view key, json::Value value) {
    const SettingsFileRead current = read_settings_file(store.data_folder / kPreferencesFile);
    auto object = patched_preferences(current, key, std::move(value));
    if (!object) {
        return std::move(object).error();
    }
    VELLORA_TRY(
        write_json_atomically(store, kPreferencesFile, object.value(), json::KeyOrder::Sorted));
    (void)reload_settings(store);
    return {};
}

Result<void> save_pins(SettingsStore& store, std::span<const App> pins) {
    std::vector<App> cleaned = clean_pins(pins, store.executables_match);
    VELLORA_TRY(write_json_atomically(store, kPinsFile, pins_to_json(cleaned)));
    store.pins = std::move(cleaned);
    return {};
}

Result<std::filesystem::path> import_shortcut(SettingsStore& store,
                                              const std::filesystem::path& source) {
    const std::filesystem::path folder = store.data_folder / kShortcutsFolder;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        return filesystem_error(ec, "create folder");
    }
    auto guid = new_guid();
    if (!guid) {
        return std::move(guid).error();
    }
    std::filesystem::path name(guid_to_hex32(guid.value()));
    if (const auto ext = extension_of(source); !ext.empty()) {
        name += std::filesystem::path::string_type(1, '.');
        name += ext;
    }
    const std::filesystem::path destination = folder / name;
    std::filesystem::copy_file(source, destination,
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(destination, ignored);
        return filesystem_error(ec, "copy file");
    }
    return destination;
}

}  // namespace vellora::appearance
