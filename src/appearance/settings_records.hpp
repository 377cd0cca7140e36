#pragma once
// The plain records the whole program shares: the user's preferences, the desktop clock, the
// dock style and its user overrides, pinned apps and seen notices. Field names are the JSON
// keys, so readers and writers can be checked against the files at a glance.

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

namespace vellora::appearance {

// Seasonal effect of the dock. Stored as a byte so out-of-range values can travel (they act
// as Auto when written).
enum class SeasonKind : std::uint8_t {
    Auto = 0,
    Spring = 1,
    Summer = 2,
    Autumn = 3,
    Winter = 4,
    Off = 5
};

struct ClockConfig {
    bool Enabled = false;
    std::uint8_t Size = 1;  // preset 0..2; larger values act as 2
    std::uint16_t X = 500;  // 0..1000 across the work area
    std::uint16_t Y = 500;

    friend bool operator==(const ClockConfig&, const ClockConfig&) = default;
};

struct Preferences {
    ClockConfig DesktopClock;
    bool DockEnabled = true;
    bool LightingEnabled = false;
    bool ShowWallpaperEngine = true;
    bool ShowNotificationBell = true;
    std::uint8_t Theme = 0;  // 0 follow Windows, 1 dark, 2 light; others follow Windows
    std::optional<SeasonKind> DockSeason;
    std::optional<bool> ChristmasDecorations;  // older switch; read, never written
    bool HideWindowsTaskbar = true;
    bool AutoHideDock = false;
    bool SmartHideDock = false;
    bool FollowCursorMonitor = false;
    std::uint32_t QuickControls = 203;  // Wi-Fi, Bluetooth, night mode, volume, lighting
    std::uint8_t WaveStyle = 0;
    bool WaveColorFromCover = false;

    friend bool operator==(const Preferences&, const Preferences&) = default;
};

// The season the dock shows: the chosen one, else the older Christmas switch decides between
// Off (explicitly false) and Auto.
SeasonKind effective_season(const Preferences& preferences);

// The user's overrides of three style values ("dock-settings.json").
struct Controls {
    double iconSize = 0;
    double hoverScale = 0;
    double bottomGap = 0;

    friend bool operator==(const Controls&, const Controls&) = default;
};

// The dock style read from the style file. Ranges are checked by the store, not the reader.
struct Appearance {
    double height = 54;
    double cornerRadius = 17;
    double horizontalPadding = 12;
    std::string background = "#C41A1C20";
    double iconSize = 32;
    double hoverScale = 1.10;
    double bottomGap = 10;

    Controls controls() const { return Controls{iconSize, hoverScale, bottomGap}; }
    void set_controls(const Controls& c) {
        iconSize = c.iconSize;
        hoverScale = c.hoverScale;
        bottomGap = c.bottomGap;
    }

    friend bool operator==(const Appearance&, const Appearance&) = default;
};

// The built-in style, read from its built-in JSON text (the same values if that read fails).
Appearance default_appearance();
// The built-in style's JSON text, two-space indented, one key per line.
const char* default_appearance_text();

// One pinned dock item.
struct App {
    std::string Id;
    std::string Name;
    std::string LaunchItem;
    std::optional<std::string> ImagePath;
    bool Background = false;  // stands for a resident (notification-area) app
    bool InTray = false;      // shown in the tray-overflow popup instead of on the dock

    friend bool operator==(const App&, const App&) = default;
};

App new_app_record(std::string id, std::string name, std::string launch_item);

// Element-wise equality of two pin lists (texts as exact bytes).
bool pins_equal(std::span<const App> a, std::span<const App> b);

// One dock notice the user has seen.
struct NoticeKey {
    std::uint32_t id = 0;
    std::uint64_t created = 0;

    friend bool operator==(const NoticeKey&, const NoticeKey&) = default;
    friend auto operator<=>(const NoticeKey& a, const NoticeKey& b) {
        return std::tie(a.id, a.created) <=> std::tie(b.id, b.created);
    }
};

using NoticeKeySet = std::set<NoticeKey>;

}  // namespace vellora::appearance
