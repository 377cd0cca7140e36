#pragma once
// The parsed command line, built once at start and read-only afterwards.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/error.hpp"

namespace vellora::main {

enum class SettingsFeature : std::uint8_t { Home = 0, Dock = 1, Lighting = 2, Widgets = 3 };
enum class LightingCheckMode : std::uint8_t { None, Check, Verify };

struct RunOptions {
    std::optional<std::filesystem::path> report;
    std::optional<std::filesystem::path> data_dir;
    std::optional<std::filesystem::path> style_file;
    std::optional<std::string> popup;
    std::optional<SettingsFeature> settings_page;
    std::optional<std::uint64_t> seconds;
    std::optional<std::int64_t> preview_window;
    std::optional<std::uint32_t> guard_pid;
    std::optional<std::string> guard_ready_event;
    bool appearance_preview = false;
    bool restore_taskbar = false;
    bool login_check = false;
    bool app = false;
    bool background = false;
    bool quit = false;
    bool verify_wifi = false;
    LightingCheckMode lighting_check = LightingCheckMode::None;
};

// The failure texts of the parser; they end the process silently with status 1.
inline constexpr const char* kMissingOptionValue = "Missing option value";
inline constexpr const char* kUnknownOption = "Unknown option";
inline constexpr const char* kUnknownSettingsPage = "Unknown settings page";

// Parses the arguments after the program path. Arguments arrive as native UTF-16 text;
// paths keep their units unchanged.
Result<RunOptions> parse_command_line(const std::vector<std::u16string>& args);

// Number conversions of the value options: optional "+", digits only (a "-" too for the
// signed one); anything else, or overflow, gives nothing.
std::optional<std::uint64_t> parse_decimal_u64(std::u16string_view text);
std::optional<std::int64_t> parse_decimal_i64(std::u16string_view text);
std::optional<std::uint32_t> parse_decimal_u32(std::u16string_view text);

}  // namespace vellora::main
