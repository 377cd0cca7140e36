#pragma once
// The settings the dock reads from its files, validated, with the paths they came from. Files
// that cannot be read, parsed or validated leave the values loaded before in force; every write
// replaces its file atomically.

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "appearance/settings_json.hpp"
#include "appearance/settings_records.hpp"
#include "base/error.hpp"
#include "base/json.hpp"

namespace vellora::appearance {

inline constexpr std::string_view kPreferencesFile = "preferences.json";
inline constexpr std::string_view kDockSettingsFile = "dock-settings.json";
inline constexpr std::string_view kPinsFile = "pins.json";
inline constexpr std::string_view kNoticesSeenFile = "dock-notices-seen.json";
inline constexpr std::string_view kShortcutsFolder = "Shortcuts";

// Whether two pins start the same program (both have an executable and it is the same one).
// The shell layer supplies it; without it, pins with different ids are never merged.
using ExecutablesMatch = std::function<bool(const App&, const App&)>;

struct SettingsStore {
    std::filesystem::path data_folder;
    std::filesystem::path style_path;
    std::optional<Controls> file_controls;  // absent when "dock-settings.json" does not exist
    std::optional<Controls> live_controls;  // set by the dock while a size slider is dragged
    Appearance base_appearance;             // the last valid style file
    Appearance appearance;                  // base_appearance with the overrides applied
    std::vector<App> pins;
    Preferences preferences;
    ExecutablesMatch executables_match;
};

// Starts from the built-in defaults and the four default pins, then loads the files once.
// Empty paths are allowed (names are then relative to the current folder).
SettingsStore new_settings_store(std::filesystem::path data_folder,
                                 std::filesystem::path style_path,
                                 ExecutablesMatch executables_match = {});

// Reloads every file; true when the effective style, the preferences or the pins changed.
bool reload_settings(SettingsStore& store);

// Validates, writes "dock-settings.json", clears live_controls and reloads.
Result<void> save_dock_controls(SettingsStore& store, const Controls& controls);

// Sets one key of "preferences.json" (any letter case of it replaced), keeping every other key.
Result<void> patch_preferences(SettingsStore& store, std::string_view key, json::Value value);

// Cleans the list, writes "pins.json" and, on success, makes the cleaned list the store's pins.
Result<void> save_pins(SettingsStore& store, std::span<const App> pins);

// Copies a dropped file into the Shortcuts folder under a fresh GUID name with the source's
// extension; returns the copy's path.
Result<std::filesystem::path> import_shortcut(SettingsStore& store,
                                              const std::filesystem::path& source);

// Writes the value as compact JSON to the named file in the data folder by atomic replacement.
Result<void> write_json_atomically(const SettingsStore& store, std::string_view file_name,
                                   const json::Value& value,
                                   json::KeyOrder order = json::KeyOrder::AsStored);

// --- Rules the store applies, exposed for the callers that share them -------------------------

bool appearance_valid(const Appearance& appearance);
bool controls_valid(const Controls& controls);

// Drops nulls and entries with a blank Id, Name or LaunchItem; of two entries for the same app
// an ordinary pin displaces a tray pin, otherwise the first one wins.
std::vector<App> clean_pins(std::span<const std::optional<App>> pins,
                            const ExecutablesMatch& executables_match);
std::vector<App> clean_pins(std::span<const App> pins, const ExecutablesMatch& executables_match);

std::vector<App> default_pins();

// Outcome of reading a settings file: its text, absent (file or folder missing), or an error.
// Bytes that are not valid UTF-8 are an error too, so Ok text is always UTF-8.
struct SettingsFileRead {
    enum class Status { Ok, NotFound, Failed };
    Status status = Status::NotFound;
    std::string text;
    std::optional<Error> error;
};

SettingsFileRead read_settings_file(const std::filesystem::path& path);

// The preferences object a patch writes, given what reading the file gave. A file that is
// missing, or that was read but holds no JSON object, starts from an empty object; a file that
// could not be read at all (or is not UTF-8 text) is an error, so a passing lock or an editor's
// other encoding never costs the user their settings.
Result<json::Value> patched_preferences(const SettingsFileRead& current, std::string_view key,
                                        json::Value value);

}  // namespace vellora::appearance
