#pragma once
// JSON forms of the settings records. Readers accept the object form (exact keys, unknown keys
// skipped, a field given twice refused) and, except for the style, the positional array form.
// Writers emit compact JSON with fields in declared order.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "appearance/settings_records.hpp"
#include "base/error.hpp"
#include "base/json.hpp"

namespace vellora::appearance {

// Pins as stored: null elements are kept here and dropped by the store's clean-up.
using PinsFile = std::vector<std::optional<App>>;

Result<ClockConfig> clock_config_from_json(const json::Value& v);
Result<SeasonKind> season_from_json(const json::Value& v);
Result<Preferences> preferences_from_json(const json::Value& v);
Result<Appearance> appearance_from_json(const json::Value& v);
Result<Controls> controls_from_json(const json::Value& v);
Result<App> app_from_json(const json::Value& v);
Result<PinsFile> pins_from_json(const json::Value& v);
Result<NoticeKey> notice_key_from_json(const json::Value& v);
Result<NoticeKeySet> notice_keys_from_json(const json::Value& v);

// The same readers over UTF-8 text (leading U+FEFF skipped, only white space after the value).
Result<Preferences> preferences_from_text(std::string_view text);
Result<Appearance> appearance_from_text(std::string_view text);
Result<Controls> controls_from_text(std::string_view text);
Result<PinsFile> pins_from_text(std::string_view text);
Result<NoticeKeySet> notice_keys_from_text(std::string_view text);

// {"Enabled":…,"Size":…,"X":…,"Y":…}: the value of a DesktopClock preference patch.
json::Value clock_config_to_json(const ClockConfig& clock);
// The season's lower-case name; values outside the enumeration are written as "auto".
json::Value season_to_json(SeasonKind season);
// Id, Name, LaunchItem, ImagePath (null when absent), Background, and InTray only when set.
json::Value app_to_json(const App& app);
json::Value pins_to_json(std::span<const App> pins);
json::Value notice_key_to_json(const NoticeKey& key);
json::Value notice_keys_to_json(const NoticeKeySet& keys);

}  // namespace vellora::appearance
