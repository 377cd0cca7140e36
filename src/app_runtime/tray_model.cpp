#include "app_runtime/tray_model.hpp"

#include <algorithm>

namespace vellora::app_runtime {

std::array<TrayMenuRow, 4> tray_menu_rows(bool dock_enabled) noexcept {
    return {{
        {.separator = false, .id = kTrayMenuOpen, .text = u"打开 Vellora", .checked = false},
        {.separator = false,
         .id = kTrayMenuToggleDock,
         .text = u"启用 Dock",
         .checked = dock_enabled},
        {.separator = true, .id = 0, .text = {}, .checked = false},
        {.separator = false, .id = kTrayMenuQuit, .text = u"退出 Vellora", .checked = false},
    }};
}

void note_tray_add_attempt(TrayIconSchedule& schedule, bool succeeded, Instant now) noexcept {
    schedule.added = succeeded;
    schedule.next_retry = now + kTrayRetryInterval;
}

bool tray_retry_due(const TrayIconSchedule& schedule, Instant now) noexcept {
    return !schedule.added && now >= schedule.next_retry;
}

std::array<char16_t, 128> tray_tip_field(std::u16string_view tip) noexcept {
    std::array<char16_t, 128> field{};
    std::size_t count = std::min<std::size_t>(tip.size(), field.size() - 1);
    if (count < tip.size() && count > 0 && tip[count - 1] >= 0xD800 && tip[count - 1] <= 0xDBFF) {
        --count;  // the low half did not fit
    }
    std::copy_n(tip.begin(), count, field.begin());
    return field;
}

}  // namespace vellora::app_runtime
