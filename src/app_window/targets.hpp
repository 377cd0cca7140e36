#pragma once
// Everything the user can click or focus in the settings window is a `MainWindowTarget`: an
// operation and its argument. The views record one `TargetEntry` per clickable rectangle while
// they paint; input hit-tests those entries (the last enabled one containing the point wins)
// and Tab walks them in recording order.

#include <cstdint>
#include <optional>
#include <span>

namespace vellora::app_window {

enum class SettingsFeature : std::uint8_t { Home = 0, Dock = 1, Lighting = 2, Widgets = 3 };
enum class SettingsSection : std::uint8_t { General = 0, Appearance = 1, Pins = 2 };
// The Pins section's category filter.
enum class AppCategory : std::uint8_t { All = 0, UserInstalled = 1, System = 2 };

enum class TargetOp : std::uint8_t {
    ShowPage = 0,
    ShowSection = 1,
    ToggleDock = 2,
    ToggleLighting = 3,
    ToggleDesktopClock = 4,
    ClockSize = 5,
    ClockAnchor = 6,
    ClockPreview = 7,
    ToggleTaskbarHiding = 8,
    ToggleBell = 9,
    ToggleLaunchAtLogin = 10,
    ChooseTheme = 11,
    ChooseSeason = 12,
    ChooseWaveStyle = 13,
    ToggleCoverColors = 14,
    QuitApp = 15,
    CloseWindow = 16,
    MinimizeWindow = 17,
    MaximizeWindow = 18,
    DockSlider = 19,
    RestoreDefaults = 20,
    SelectPin = 21,
    RemovePin = 22,
    CatalogApp = 23,
    ChooseCategory = 24,
    ListScrollBar = 25,
    RemoveSelectedPin = 26,
    MoveSelectedPin = 27,
    ClearSearch = 28,
    RefreshLamps = 29,
    None = 255,
};

// The payload's form follows the op: a byte (ShowPage, ShowSection, ClockSize, ChooseTheme,
// ChooseSeason, ChooseWaveStyle, ChooseCategory), X and Y (ClockAnchor), a number (DockSlider,
// SelectPin, RemovePin, CatalogApp; MoveSelectedPin reads it as a signed step), or nothing.
struct MainWindowTarget {
    TargetOp op = TargetOp::None;
    std::uint8_t byte = 0;
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint64_t number = 0;

    bool none() const noexcept { return op == TargetOp::None; }
    static MainWindowTarget of(TargetOp op) noexcept { return {op}; }
    static MainWindowTarget with_byte(TargetOp op, std::uint8_t b) noexcept { return {op, b}; }
    static MainWindowTarget with_number(TargetOp op, std::uint64_t n) noexcept {
        return {op, 0, 0, 0, n};
    }
    static MainWindowTarget anchor(std::uint16_t x, std::uint16_t y) noexcept {
        return {TargetOp::ClockAnchor, 0, x, y};
    }
    static MainWindowTarget step(std::int64_t s) noexcept {
        return {TargetOp::MoveSelectedPin, 0, 0, 0, static_cast<std::uint64_t>(s)};
    }
    std::int64_t signed_step() const noexcept { return static_cast<std::int64_t>(number); }
};

// Same op and, for ops that carry one, the same payload; ops without a payload compare by op.
bool targets_equal(const MainWindowTarget& a, const MainWindowTarget& b) noexcept;

struct TargetEntry {
    MainWindowTarget target;
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    bool enabled = true;

    bool contains(float x, float y) const noexcept {
        return left <= x && x < right && top <= y && y < bottom;
    }
};

// The last enabled entry in recording order that contains the point.
std::optional<TargetEntry> hit_test_main_window(std::span<const TargetEntry> targets, float x,
                                                float y) noexcept;

}  // namespace vellora::app_window
