#pragma once
// The notification-area icon as data: its identity, tip, retry schedule and the rows of its
// menu. runtime_window_win turns these into Shell_NotifyIconW calls and a popup menu.

#include <array>
#include <chrono>
#include <cstdint>
#include <string_view>

#include "base/clock.hpp"

namespace vellora::app_runtime {

inline constexpr std::uint32_t kTrayIconId = 1;
inline constexpr std::uint32_t kTrayCallbackMessage = 0x80C9;  // WM_APP + 0xC9
inline constexpr std::u16string_view kTrayTip = u"Vellora · 桌面美化";
inline constexpr std::u16string_view kTaskbarCreatedMessageName = u"TaskbarCreated";
// A failed add is tried again this long after the previous attempt.
inline constexpr std::chrono::seconds kTrayRetryInterval{2};

// The tray menu's command ids.
inline constexpr std::uint32_t kTrayMenuOpen = 1;
inline constexpr std::uint32_t kTrayMenuToggleDock = 2;
inline constexpr std::uint32_t kTrayMenuQuit = 4;

struct TrayMenuRow {
    bool separator = false;
    std::uint32_t id = 0;
    std::u16string_view text;
    bool checked = false;
};

// The rows in their order: open, the dock switch (checked while the dock is on), a separator,
// quit.
std::array<TrayMenuRow, 4> tray_menu_rows(bool dock_enabled) noexcept;

// When the icon is next tried: a failed add is retried every 2 s, counted from each attempt.
struct TrayIconSchedule {
    Instant next_retry{};
    bool added = false;
};

void note_tray_add_attempt(TrayIconSchedule& schedule, bool succeeded, Instant now) noexcept;
bool tray_retry_due(const TrayIconSchedule& schedule, Instant now) noexcept;

// The tip as the fixed 128-unit field of the notify-icon record wants it: at most 127 units,
// NUL-terminated, never ending in half of a surrogate pair.
std::array<char16_t, 128> tray_tip_field(std::u16string_view tip) noexcept;

}  // namespace vellora::app_runtime
