#include "desktop_clock/clock_upkeep.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vellora::desktop_clock {
namespace {

using appearance::ClockConfig;
using std::chrono::milliseconds;

constexpr ClockTime kNine{2026, 12, 16, 3, 9, 5};
constexpr ClockConfig kConfig{true, 1, 500, 500};
constexpr PixelRect kRect{815, 460, 1105, 620};

PlacedClock placed(PixelRect rect = kRect, ClockTime time = kNine, ClockConfig config = kConfig) {
    return PlacedClock{rect, time, config};
}

TEST(ClockUpkeep, FullCheckThrottle) {
    const Instant t0 = Instant{} + std::chrono::hours(1);
    const Instant soon = t0 + milliseconds(999);
    struct Case {
        std::string name;
        std::optional<Instant> next_check;
        std::optional<PlacedClock> placed;
        ClockConfig config;
        Instant now;
        bool due;
    };
    const std::vector<Case> cases = {
        {"first call", std::nullopt, std::nullopt, kConfig, t0, true},
        {"placed, before the next check", soon, placed(), kConfig, t0, false},
        {"placed, next check reached", soon, placed(), kConfig, soon, true},
        {"placed, X changed", soon, placed(), ClockConfig{true, 1, 501, 500}, t0, true},
        {"placed, Y changed", soon, placed(), ClockConfig{true, 1, 500, 0}, t0, true},
        {"placed, size changed", soon, placed(), ClockConfig{true, 2, 500, 500}, t0, true},
        // A failed attempt waits out its second even when the settings move meanwhile.
        {"unplaced, before the next check", soon, std::nullopt, ClockConfig{true, 2, 0, 0}, t0,
         false},
        {"unplaced, next check reached", soon, std::nullopt, kConfig, soon + milliseconds(1), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clock_check_due(c.next_check, c.placed, c.config, c.now), c.due) << c.name;
    }
}

TEST(ClockUpkeep, RefreshKind) {
    const PixelRect moved{900, 460, 1190, 620};
    const PixelRect larger{757, 428, 1163, 652};
    struct Case {
        std::string name;
        std::optional<PlacedClock> placed;
        PixelRect rect;
        ClockConfig config;
        ClockTime time;
        ClockRefresh refresh;
    };
    const std::vector<Case> cases = {
        {"never shown", std::nullopt, kRect, kConfig, kNine, ClockRefresh::Paint},
        {"same minute, same place", placed(), kRect, kConfig, kNine, ClockRefresh::None},
        // The weekday is not part of the picture's minute.
        {"X changed: only a move", placed(), moved, ClockConfig{true, 1, 560, 500}, kNine,
         ClockRefresh::Move},
        // The range is pinned: X changes, the box stays; the new setting is still recorded.
        {"X changed, box pinned", placed(), kRect, ClockConfig{true, 1, 0, 500}, kNine,
         ClockRefresh::Move},
        {"parent moved the box", placed(), moved, kConfig, kNine, ClockRefresh::Move},
        {"new minute", placed(), kRect, kConfig, ClockTime{2026, 12, 16, 3, 9, 6},
         ClockRefresh::Paint},
        {"new minute and a move", placed(), moved, ClockConfig{true, 1, 560, 500},
         ClockTime{2026, 12, 16, 3, 9, 6}, ClockRefresh::Paint},
        {"new day", placed(), kRect, kConfig, ClockTime{2026, 12, 17, 4, 9, 5},
         ClockRefresh::Paint},
        {"new size", placed(), larger, ClockConfig{true, 2, 500, 500}, kNine, ClockRefresh::Paint},
        // The monitor's scale changed the box under the same setting.
        {"same setting, other box size", placed(), larger, kConfig, kNine, ClockRefresh::Paint},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clock_refresh(c.placed, c.rect, c.config, c.time), c.refresh) << c.name;
    }
}

// Explorer's desktop windows, as the window search finds them.
constexpr std::uint32_t kExplorer = 4242;
constexpr PixelRect kMonitor{0, 0, 1920, 1080};

DesktopWindow progman(WindowId icon_view, bool worker_child) {
    return DesktopWindow{0x10, kExplorer, icon_view, worker_child, true, kMonitor};
}
DesktopWindow worker(WindowId id, WindowId icon_view = 0, bool visible = true,
                     PixelRect rect = kMonitor, std::uint32_t process = kExplorer) {
    return DesktopWindow{id, process, icon_view, false, visible, rect};
}

TEST(ClockUpkeep, DesktopHostAndParent) {
    struct Case {
        std::string name;
        DesktopWindow shell;
        std::vector<DesktopWindow> workers;    // every top-level WorkerW, in z-order
        std::vector<DesktopWindow> following;  // those after the host
        WindowId asked_shell;
        std::optional<ClockParent> parent;
    };
    const std::vector<Case> cases = {
        // Windows 11 24H2: icons and wallpaper layer both inside Progman.
        {"progman holds icons and wallpaper",
         progman(0x11, true),
         {},
         {},
         0,
         ClockParent{0x10, 0x11, false}},
        // The classic layout after the wallpaper request: icons in one WorkerW, the wallpaper
        // in the full-monitor WorkerW right behind it. Another process's WorkerW is passed over.
        {"icons in a worker, wallpaper worker behind",
         progman(0, false),
         {worker(0x20, 0x21, true, kMonitor, 7), worker(0x30, 0x31), worker(0x40)},
         {worker(0x40)},
         0,
         ClockParent{0x40, 0, false}},
        {"following workers that do not qualify",
         progman(0, false),
         {worker(0x30, 0x31)},
         {worker(0x40, 0, false), worker(0x50, 0, true, PixelRect{0, 0, 1920, 1040}),
          worker(0x60, 0, true, kMonitor, 7), worker(0x70, 0, true, PixelRect{-5, -5, 1925, 1085})},
         0x10,
         ClockParent{0x70, 0, false}},
        // No wallpaper layer yet: below the icons for now, and Explorer is asked for one.
        {"no wallpaper layer: ask",
         progman(0x11, false),
         {},
         {worker(0x40, 0, false)},
         0,
         ClockParent{0x10, 0x11, true}},
        {"no wallpaper layer, this shell asked before",
         progman(0x11, false),
         {},
         {},
         0x10,
         ClockParent{0x10, 0x11, false}},
        // Explorer restarted: a new shell window is asked again.
        {"no wallpaper layer, an older shell asked",
         progman(0x11, false),
         {},
         {},
         0x99,
         ClockParent{0x10, 0x11, true}},
        {"no icon view anywhere",
         progman(0, true),
         {worker(0x20, 0x21, true, kMonitor, 7), worker(0x30)},
         {},
         0,
         std::nullopt},
    };
    for (const auto& c : cases) {
        const auto host = find_icon_host(c.shell, c.workers);
        ASSERT_EQ(host.has_value(), c.parent.has_value()) << c.name;
        if (host) {
            EXPECT_EQ(choose_clock_parent(*host, c.shell, c.following, kMonitor, c.asked_shell),
                      *c.parent)
                << c.name;
        }
    }
}

}  // namespace
}  // namespace vellora::desktop_clock
